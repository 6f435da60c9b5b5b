/*
 * Checks how CPatchValueRecord keeps each measurement: it rounds the value to its decimals with
 * halves going up, multiplies by the slot's scale, and clamps the result into one signed 16-bit
 * slot. Readers divide by that scale again, and GetValue picks one slot for each computation type.
 * Copies carry the key fields, the slots and the dud flag. Rows are written to and read back from
 * PATCHVAL.DB and TARGETPV.DB through CPatchValueTable, and the raw VALUES bytes are checked, nine
 * little-endian slots with slot 0 first.
 */
#include "colour/PatchValueRecord.h"

#include "DbTestSession.h"

#include "data/PatchValueTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// --- Scales, rounding and clamping --------------------------------------------------

struct ScaleCase {
    // name labels the trace; set writes through one setter; slot is the only slot expected to
    // change; stored is its expected raw 16-bit value.
    const char* name;
    std::function<void(CPatchValueRecord&, double)> set;
    int slot;
    double input;
    std::int16_t stored;
};

// Density is kept to three decimals times 1000: 1.4567 rounds to 1.457 and is stored as 1457.
const auto kDensity = [](CPatchValueRecord& r, double x) { r.SetDensity(x); };
const auto kPercent = [](CPatchValueRecord& r, double x) { r.SetPercentage(x); };
const auto kContrast = [](CPatchValueRecord& r, double x) { r.SetPrintContrast(x); };
const auto kValue4 = [](CPatchValueRecord& r, double x) { r.SetValue4(x); };
const auto kGrayness = [](CPatchValueRecord& r, double x) { r.SetGrayness(x); };
// The Lab setters pass 0 for the other two components, so only one of slots 6 to 8 becomes
// non-zero.
const auto kLightness = [](CPatchValueRecord& r, double x) { r.SetLab(x, 0, 0); };
const auto kA = [](CPatchValueRecord& r, double x) { r.SetLab(0, x, 0); };
const auto kB = [](CPatchValueRecord& r, double x) { r.SetLab(0, 0, x); };
// SetDensities writes slots 1 to 3, the same slots that hold percentage and print contrast, with a
// scale of 1000.
const auto kCyanDensity = [](CPatchValueRecord& r, double x) { r.SetDensities(x, 0, 0); };
const auto kYellowDensity = [](CPatchValueRecord& r, double x) { r.SetDensities(0, 0, x); };

// Stored values worked out by hand: the value rounded to its decimals (halves
// up), times the scale.
const ScaleCase kScales[] = {
    {"density 1.4567", kDensity, 0, 1.4567, 1457},
    {"L* 95.126", kLightness, 6, 95.126, 9513},
    {"a* -1.234", kA, 7, -1.234, -123},
    {"b* 0.125 rounds up", kB, 8, 0.125, 13},
    {"b* -0.125 rounds up", kB, 8, -0.125, -12},
    {"dot gain 12.344", kPercent, 1, 12.344, 1234},
    {"print contrast 38.5", kContrast, 2, 38.5, 3850},
    {"hue error 4.125 rounds up", kValue4, 4, 4.125, 413},
    {"grayness 7.77", kGrayness, 5, 7.77, 777},
    {"cyan density 0.6", kCyanDensity, 1, 0.6, 600},
    {"yellow density 1.0", kYellowDensity, 3, 1.0, 1000},
    // Two-decimal values whose product with the scale lies just below the
    // integer: truncation would lose one unit.
    {"dot gain 0.29", kPercent, 1, 0.29, 29},
    {"dot gain 0.57", kPercent, 1, 0.57, 57},
    {"grayness 1.15", kGrayness, 5, 1.15, 115},
    {"a* -0.29", kA, 7, -0.29, -29},
    {"density 1.005", kDensity, 0, 1.005, 1005},
    {"density 1.015", kDensity, 0, 1.015, 1015},
    // The ends of the 16-bit range, and beyond them the nearest end.
    {"density 32.767 fits", kDensity, 0, 32.767, 32767},
    {"density 32.768", kDensity, 0, 32.768, 32767},
    {"density 40", kDensity, 0, 40.0, 32767},
    {"density -32.768 fits", kDensity, 0, -32.768, -32768},
    {"density -50", kDensity, 0, -50.0, -32768},
    {"dot gain 327.67 fits", kPercent, 1, 327.67, 32767},
    {"dot gain 1000", kPercent, 1, 1000.0, 32767},
    {"b* -327.68 fits", kB, 8, -327.68, -32768},
    {"b* -400", kB, 8, -400.0, -32768},
    {"density +infinity", kDensity, 0, std::numeric_limits<double>::infinity(), 32767},
    {"density -infinity", kDensity, 0, -std::numeric_limits<double>::infinity(), -32768},
    {"density NaN", kDensity, 0, std::numeric_limits<double>::quiet_NaN(), 0},
};

TEST(PatchValueRecord, ValuesAreStoredScaledRoundedAndClamped)
{
    for (const ScaleCase& c : kScales) {
        SCOPED_TRACE(c.name);
        CPatchValueRecord record;
        c.set(record, c.input);
        // GetStored returns the raw scaled 16-bit number, with no division.
        EXPECT_EQ(c.stored, record.GetStored(c.slot));
        // Every other slot must stay 0, so a setter that touched a neighbour would show here.
        for (int i = 0; i < CPatchValueRecord::kValueCount; ++i) {
            if (i != c.slot) {
                EXPECT_EQ(0, record.GetStored(i)) << "slot " << i;
            }
        }
    }
}

TEST(PatchValueRecord, ReadingDividesByTheScale)
{
    CPatchValueRecord record;
    record.SetDensity(1.4567);
    record.SetLab(95.126, -1.234, 0.29);
    // Reading back gives the rounded value: 1457 / 1000 = 1.457, and 9513 / 100 = 95.13.
    EXPECT_NEAR(1.457, record.GetValue(0), 1e-12);
    const std::array<double, 3> lab = record.GetLab();
    EXPECT_NEAR(95.13, lab[0], 1e-12);
    EXPECT_NEAR(-1.23, lab[1], 1e-12);
    EXPECT_NEAR(0.29, lab[2], 1e-12);

    // The densities share the 1000 scale: 0.655 is stored as 655 and reads back exactly.
    record.SetDensities(0.61, 0.655, 1.2);
    const std::array<double, 3> densities = record.GetDensities();
    EXPECT_NEAR(0.61, densities[0], 1e-12);
    EXPECT_NEAR(0.655, densities[1], 1e-12);
    EXPECT_NEAR(1.2, densities[2], 1e-12);
}

// Each computation type reads its own slot; grey balance (5), L*a*b* (6) and
// unknown types give 0 even with every slot filled.
TEST(PatchValueRecord, ValueOfEachComputationType)
{
    CPatchValueRecord record;
    record.SetDensity(1.234);
    record.SetPercentage(12.34);
    record.SetPrintContrast(23.45);
    record.SetValue4(4.56);
    record.SetGrayness(5.67);
    record.SetLab(50.0, -1.0, 2.0);
    // Slot 3 is checked empty first, so the 3300 it holds next can only come from SetDensities.
    ASSERT_EQ(0, record.GetStored(3));
    record.SetDensities(1.1, 2.2, 3.3); // slots 1 to 3: 1100, 2200, 3300

    struct Read {
        int type;
        double value;
    };
    // Type 0 reads slot 0 / 1000; types 1 and 2 read slot 1 / 100 = 11.0; type 3 reads slot 2 /
    // 100 = 22.0, because SetDensities replaced the print contrast; types 4 and 8 read slot 4;
    // type 7 reads slot 5.
    const Read reads[] = {{0, 1.234}, {1, 11.0}, {2, 11.0}, {3, 22.0}, {4, 4.56}, {5, 0.0},
                          {6, 0.0},   {7, 5.67}, {8, 4.56}, {9, 0.0},  {-1, 0.0}};
    for (const Read& r : reads) {
        SCOPED_TRACE("computation type " + std::to_string(r.type));
        EXPECT_NEAR(r.value, record.GetValue(r.type), 1e-12);
    }
}

TEST(PatchValueRecord, NewRecordIsADudWithZeroValues)
{
    CPatchValueRecord record;
    // A new record starts with dud 1 and all slots zero, so every type reads 0.
    EXPECT_EQ(1, record.GetDud());
    for (int i = 0; i < CPatchValueRecord::kValueCount; ++i)
        EXPECT_EQ(0, record.GetStored(i));
    for (int type = 0; type <= 8; ++type)
        EXPECT_EQ(0.0, record.GetValue(type));
}

TEST(PatchValueRecord, CopiesTakeKeysValuesAndDud)
{
    CPatchValueRecord source;
    source.SetLinkId(4);
    source.SetUniqueId(44);
    source.SetNumber(7);
    source.SetDensity(1.5);
    source.SetGrayness(3.25);
    source.SetLab(60.0, 10.0, -20.0);
    source.SetDud(0);

    CPatchValueRecord copy;
    copy.SetMode(DbMode::Write);
    copy.SetFlags(DbFlag::Update);
    // After the assignment the copy has Read mode and no flags; the Write mode and Update flag set
    // on it beforehand do not survive.
    copy = source;
    EXPECT_EQ(4, copy.GetLinkId());
    EXPECT_EQ(44, copy.GetUniqueId());
    EXPECT_EQ(7, copy.GetNumber());
    EXPECT_EQ(DbMode::Read, copy.GetMode());
    EXPECT_EQ(0u, copy.GetFlags());
    EXPECT_EQ(0, copy.GetDud());
    for (int i = 0; i < CPatchValueRecord::kValueCount; ++i)
        EXPECT_EQ(source.GetStored(i), copy.GetStored(i));

    CPatchValueRecord target;
    target.SetLab(1.0, 2.0, 3.0);
    // CopyWithoutLab takes slots 0 to 5 and the dud from the source but keeps the target's own
    // L*a*b* slots: 1, 2, 3 times 100.
    target.CopyWithoutLab(source);
    EXPECT_EQ(1500, target.GetStored(0));
    EXPECT_EQ(325, target.GetStored(5));
    EXPECT_EQ(0, target.GetDud());
    EXPECT_EQ(100, target.GetStored(6));
    EXPECT_EQ(200, target.GetStored(7));
    EXPECT_EQ(300, target.GetStored(8));

    // The copy constructor carries the same values and keys as the assignment.
    const CPatchValueRecord constructed(source);
    EXPECT_EQ(source.GetStored(8), constructed.GetStored(8));
    EXPECT_EQ(7, constructed.GetNumber());
}

// --- Through PATCHVAL.DB -------------------------------------------------------------

class PatchValueTableTest : public ::testing::Test {
protected:
    // Each test opens a database session and creates both tables empty in its own temporary
    // directory, so no rows carry over between tests.
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::OpenDbSession());
        for (const char* file : {"PATCHVAL.DB", "TARGETPV.DB"}) {
            CPatchValueTable table;
            table.SetDirectory(m_dir.path());
            table.SetFileName(file);
            ASSERT_TRUE(table.Create());
        }
    }
    testsupport::TempDir m_dir;
};

TEST_F(PatchValueTableTest, RowsRoundTripInBothFiles)
{
    for (const char* file : {"PATCHVAL.DB", "TARGETPV.DB"}) {
        SCOPED_TRACE(file);
        for (int patch = 0; patch < 3; ++patch) {
            CPatchValueRecord row;
            row.SetLinkId(12); // sheet
            row.SetNumber(patch);
            row.SetDensity(0.1 * (patch + 1));
            row.SetPercentage(-2.5 * patch);
            // 327.67 is the largest b* that still fits a slot (32767), and -32.5 checks a negative
            // value in storage.
            row.SetLab(90.0 - patch, -32.5, 327.67);
            row.SetDud(patch == 2 ? 1 : 0);
            // Opening in Write mode stores the row under its link id and number.
            ASSERT_TRUE(row.Open(DbMode::Write, 0, m_dir.path(), file));
        }
        for (int patch = 0; patch < 3; ++patch) {
            SCOPED_TRACE(patch);
            CPatchValueRecord row;
            // The dud is set to 7 before reading, so the 0 or 1 seen afterwards must come from the
            // file.
            row.SetDud(7);
            // The link id and number together pick the row that is read back.
            row.SetLinkId(12);
            row.SetNumber(patch);
            ASSERT_TRUE(row.Open(DbMode::Read, 0, m_dir.path(), file));
            EXPECT_NEAR(0.1 * (patch + 1), row.GetValue(0), 1e-12);
            EXPECT_NEAR(-2.5 * patch, row.GetValue(1), 1e-12);
            const std::array<double, 3> lab = row.GetLab();
            EXPECT_NEAR(90.0 - patch, lab[0], 1e-12);
            EXPECT_NEAR(-32.5, lab[1], 1e-12);
            EXPECT_NEAR(327.67, lab[2], 1e-12);
            EXPECT_EQ(patch == 2 ? 1 : 0, row.GetDud());
        }
    }
}

// VALUES holds value 0 first, each a little-endian signed 16-bit number.
TEST_F(PatchValueTableTest, ValuesFieldLayout)
{
    CPatchValueRecord row;
    row.SetLinkId(1);
    row.SetDensity(1.4567);        // 1457 = 0x05B1
    row.SetLab(95.126, -1.234, 0); // 9513 = 0x2529, -123 = 0xFF85
    // Both this write and the table opened below name only the directory, so both use the table's
    // default file.
    ASSERT_TRUE(row.Open(DbMode::Write, 0, m_dir.path()));

    CPatchValueTable table;
    table.SetDirectory(m_dir.path());
    ASSERT_TRUE(table.Open());
    bool atEnd = false;
    ASSERT_TRUE(table.SetToBegin());
    ASSERT_TRUE(table.NextRow(atEnd));
    std::array<std::uint8_t, 18> bytes{};
    // Field 2 is VALUES: 18 bytes, nine slots of two bytes each, low byte first.
    ASSERT_TRUE(table.GetBytesField(2, bytes));
    const std::array<std::uint8_t, 18> expected = {0xB1, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0x29, 0x25, 0x85, 0xFF, 0, 0};
    EXPECT_EQ(expected, bytes);

    // And a row written by hand reads back into the slots.
    std::array<std::uint8_t, 18> handMade{};
    handMade[2] = 0x39; // slot 1: 0x3039 = 12345
    handMade[3] = 0x30;
    handMade[16] = 0x00; // slot 8: 0x8000 = -32768
    handMade[17] = 0x80;
    // The buffer is zeroed so that any field not written here holds zeros.
    std::memset(table.GetRecordBuffer(), 0, table.GetRecordSize());
    const std::int32_t link = 2, number = 0, dud = 0;
    // Field 0 holds the link id, field 1 the number and field 3 the dud; all are 32-bit.
    ASSERT_TRUE(table.PutLongField(0, &link));
    ASSERT_TRUE(table.PutLongField(1, &number));
    ASSERT_TRUE(table.PutBytesField(2, handMade));
    ASSERT_TRUE(table.PutLongField(3, &dud));
    ASSERT_TRUE(table.AppendOrUpdate());
    ASSERT_TRUE(table.Close());

    CPatchValueRecord read;
    read.SetLinkId(2);
    ASSERT_TRUE(read.Open(DbMode::Read, 0, m_dir.path()));
    EXPECT_EQ(12345, read.GetStored(1));
    EXPECT_EQ(-32768, read.GetStored(8));
    // Type 1 reads slot 1 divided by 100: 12345 / 100 = 123.45.
    EXPECT_NEAR(123.45, read.GetValue(1), 1e-12);
    EXPECT_EQ(0, read.GetDud());
}

} // namespace
