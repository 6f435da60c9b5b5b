/*
 * Checks a reflectance record on its own and through the database: a new record's defaults,
 * copying a spectrum into it, and writing rows then reading them back by key. Before each table
 * test, the fixture opens the shared database session and creates an empty table in a fresh
 * temporary folder, so rows from one test never meet another's. The layout test then reads the
 * stored field raw through the table to pin down its byte order.
 */
#include "colour/ReflRecord.h"

#include "DbTestSession.h"

#include "data/ReflTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

TEST(ReflRecord, NewRecordIsADudWithZeroReflectances)
{
    CReflRecord record;
    EXPECT_EQ(1, record.GetDud());
    for (int i = 0; i < CReflectances::kCount; ++i)
        EXPECT_EQ(0.0, record.GetReflectances().GetAt(i));
}

TEST(ReflRecord, SetReflectancesCopiesAllValues)
{
    double values[31];
    for (int i = 0; i < 31; ++i)
        values[i] = 10.0 + i;
    CReflectances source(values);
    const float further[4] = {1.5f, 2.5f, 3.5f, 4.5f};
    source.SetExtrasFromFloats(further);

    CReflRecord record;
    // SetReflectances returns the record's own copy, not the source it was given.
    CReflectances& own = record.SetReflectances(source);
    EXPECT_EQ(&own, &record.GetReflectances());
    std::uint16_t words[35];
    record.GetReflectances().GetAllAsWords(words);
    // Words are hundredths: 10.0 gives 1000, the last reflectance 40.0 gives 4000, and the four
    // further values follow at words 31 to 34.
    EXPECT_EQ(1000, words[0]);
    EXPECT_EQ(4000, words[30]);
    EXPECT_EQ(150, words[31]);
    EXPECT_EQ(450, words[34]);
}

class ReflTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::OpenDbSession());
        CReflTable table;
        table.SetDirectory(m_dir.path());
        ASSERT_TRUE(table.Create());
    }
    testsupport::TempDir m_dir;
};

// A spectrum goes through its 16-bit form: two decimals kept (halves up), a
// negative reading from instrument noise stored as 0 and one beyond the form
// as its largest value, 655.35.
TEST_F(ReflTableTest, RowsRoundTripThroughTheSixteenBitForm)
{
    struct Value {
        double written;
        double read;
    };
    const Value values[] = {{87.234, 87.23}, {87.235, 87.24}, {0.0, 0.0},      {100.0, 100.0},
                            {-0.4, 0.0},     {-12.0, 0.0},    {655.35, 655.35}, {700.0, 655.35}};
    const std::size_t count = std::size(values);

    CReflectances spectrum;
    for (int i = 0; i < 31; ++i)
        spectrum.SetAt(i, values[static_cast<std::size_t>(i) % count].written);
    const float further[4] = {1.25f, -3.0f, 0.0f, 99.99f};
    spectrum.SetExtrasFromFloats(further);

    for (int patch = 0; patch < 2; ++patch) {
        CReflRecord row;
        row.SetLinkId(5); // sheet
        row.SetNumber(patch);
        row.SetReflectances(spectrum);
        // The patch number doubles as the dud flag, so the reads below can tell the two rows
        // apart.
        row.SetDud(patch);
        ASSERT_TRUE(row.Open(DbMode::Write, 0, m_dir.path()));
    }

    for (int patch = 0; patch < 2; ++patch) {
        SCOPED_TRACE(patch);
        CReflRecord row;
        row.SetLinkId(5);
        row.SetNumber(patch);
        // A dud of 7 is set before reading, so the check proves the value came from the stored
        // row.
        row.SetDud(7);
        ASSERT_TRUE(row.Open(DbMode::Read, 0, m_dir.path()));
        EXPECT_EQ(patch, row.GetDud());
        for (int i = 0; i < 31; ++i)
            EXPECT_NEAR(values[static_cast<std::size_t>(i) % count].read, row.GetReflectances().GetAt(i), 1e-9)
                << "reflectance " << i;
        const double* extra = row.GetReflectances().Further();
        EXPECT_NEAR(1.25, extra[0], 1e-9);
        // The further value -3.0 is stored as 0, like a negative reflectance.
        EXPECT_NEAR(0.0, extra[1], 1e-9);
        EXPECT_NEAR(99.99, extra[3], 1e-9);
    }
}

// REFLECTANCES holds 35 little-endian words of hundredths, the 31
// reflectances first.
TEST_F(ReflTableTest, ReflectancesFieldLayout)
{
    CReflectances spectrum;
    spectrum.SetAt(0, 87.23);  // 8723 = 0x2213
    spectrum.SetAt(30, 2.56);  // 256 = 0x0100
    const float further[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // 100 = 0x0064
    spectrum.SetExtrasFromFloats(further);
    CReflRecord row;
    row.SetLinkId(1);
    row.SetReflectances(spectrum);
    ASSERT_TRUE(row.Open(DbMode::Write, 0, m_dir.path()));

    CReflTable table;
    table.SetDirectory(m_dir.path());
    ASSERT_TRUE(table.Open());
    bool atEnd = false;
    ASSERT_TRUE(table.SetToBegin());
    ASSERT_TRUE(table.NextRow(atEnd));
    std::array<std::uint8_t, 70> bytes{};
    // Reads field index 2 of the row as 70 raw bytes, two per word.
    ASSERT_TRUE(table.GetBytesField(2, bytes));
    std::array<std::uint8_t, 70> expected{};
    expected[0] = 0x13;
    expected[1] = 0x22;
    // Word 30 starts at byte 60 and word 34 at byte 68; 256 is 0x0100, so its low byte 0x00 comes
    // first.
    expected[60] = 0x00;
    expected[61] = 0x01;
    expected[68] = 0x64;
    expected[69] = 0x00;
    EXPECT_EQ(expected, bytes);
}

} // namespace
