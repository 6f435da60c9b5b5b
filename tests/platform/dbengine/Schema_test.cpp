// Field descriptions and the typed get and put of record-buffer fields.

#include "EngineFixture.h"

#include <cmath>
#include <filesystem>
#include <limits>

using namespace enginetest;

namespace {

// The fixture has no setup of its own, so each test makes its tables through create.
class SchemaTest : public EngineTest {};

TEST_F(SchemaTest, InvalidLayoutsAreRefusedAndNoFileIsMade)
{
    // Each row pairs a layout with the code DbiCreateTable must give. The codes tell field, index,
    // table-name and driver errors apart.
    struct Row {
        const char* name;
        Layout layout;
        DbiResult result;
    } rows[] = {
        {"no fields", {"T.DB", {}, {}}, dbi::errInvalidFieldDesc},
        {"string of size 0", {"T.DB", {field("A", dbi::fldString, 0)}, {}}, dbi::errInvalidFieldDesc},
        {"string of 256 characters", {"T.DB", {field("A", dbi::fldString, 256)}, {}}, dbi::errInvalidFieldDesc},
        {"bytes of size 0", {"T.DB", {field("A", dbi::fldBytes, 0)}, {}}, dbi::errInvalidFieldDesc},
        {"unknown type", {"T.DB", {field("A", 8)}, {}}, dbi::errInvalidFieldDesc},
        {"auto-increment text", {"T.DB", {field("A", dbi::fldString, 5, dbi::subAutoInc)}, {}}, dbi::errInvalidFieldDesc},
        {"empty name", {"T.DB", {field("", dbi::fldInt32)}, {}}, dbi::errInvalidFieldDesc},
        {"names equal ignoring case", {"T.DB", {field("Name", dbi::fldInt32), field("NAME", dbi::fldInt32)}, {}},
         dbi::errInvalidFieldDesc},
        {"index on a missing field", {"T.DB", {field("A", dbi::fldInt32)}, {index("I", {2})}}, dbi::errInvalidIndexDesc},
        {"index on a memo", {"T.DB", {field("A", dbi::fldBlob, 5, dbi::subMemo)}, {index("I", {1})}},
         dbi::errInvalidIndexDesc},
        {"two primary indexes", {"T.DB", {field("A", dbi::fldInt32)}, {index("I", {1}), index("J", {1})}},
         dbi::errIndexExists},
        {"no name", {"", {field("A", dbi::fldInt32)}, {}}, dbi::errInvalidTableName},
        {"unknown driver", {"T.DB", {field("A", dbi::fldInt32)}, {}}, dbi::errUnknownDriver},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        DbiTableDesc desc = row.layout.desc();
        // The layout carries no driver type, so this row overwrites the driver string in the built
        // description instead.
        if (std::string(row.name) == "unknown driver") std::strcpy(desc.driverType, "DBASE");
        EXPECT_EQ(DbiCreateTable(db, true, &desc), row.result);
        // This is checked after every row: a refused layout leaves no T.DB behind, neither partial
        // nor empty.
        EXPECT_FALSE(std::filesystem::exists(dir.file("T.DB")));
    }
    EXPECT_EQ(DbiCreateTable(db, true, nullptr), dbi::errInvalidParameter);
}

TEST_F(SchemaTest, FieldsConvertBetweenBufferAndStorage)
{
    // There is one field of each fixed type, plus a 4-byte bytes field and a string of size 3,
    // with the primary index on KEY.
    Layout layout{"TYPES.DB",
                  {field("KEY", dbi::fldInt32), field("SHORT", dbi::fldInt16), field("FLAG", dbi::fldLogical),
                   field("REAL", dbi::fldFloat), field("RAW", dbi::fldBytes, 4), field("TEXT", dbi::fldString, 3),
                   field("DAY", dbi::fldDate), field("HOUR", dbi::fldTime), field("WHEN", dbi::fldTimeStamp)},
                  {index("TYPES", {1})}};
    ASSERT_EQ(create(layout), dbi::ok);
    Table t(db, "TYPES.DB");
    std::int32_t key = 7;
    // flag is 5, and it comes back as 1 at the read-back below.
    std::int16_t shortValue = -12345, flag = 5;
    double real = -0.1;
    std::uint8_t raw[4] = {0, 0xFF, 0x10, 0};
    DbiDate day = 730179;
    DbiTime hour = 45296789;  // 12:34:56.789
    // The day count times 86400000 ms per day, plus the time of day, is about 6.3e13. That is far
    // below 2^53, so the double holds it exactly and the exact compare at the end is meaningful.
    DbiTimeStamp when = 730179 * 86400000.0 + 45296789;
    ASSERT_EQ(DbiPutField(t.cursor, 1, t.record.data(), &key), dbi::ok);
    ASSERT_EQ(DbiPutField(t.cursor, 2, t.record.data(), &shortValue), dbi::ok);
    ASSERT_EQ(DbiPutField(t.cursor, 3, t.record.data(), &flag), dbi::ok);
    ASSERT_EQ(DbiPutField(t.cursor, 4, t.record.data(), &real), dbi::ok);
    ASSERT_EQ(DbiPutField(t.cursor, 5, t.record.data(), raw), dbi::ok);
    // A string size counts characters, not bytes: three two-byte UTF-8 characters fit into size 3,
    // while four ASCII characters do not.
    ASSERT_EQ(t.putString(6, "\xC3\xA4\xC3\xB6\xC3\xBC"), dbi::ok) << "three characters in six bytes fit";
    // The refused put leaves the earlier value in place, as the read-back of field 6 shows.
    EXPECT_EQ(t.putString(6, "abcd"), dbi::errFieldTooLong);
    ASSERT_EQ(DbiPutField(t.cursor, 7, t.record.data(), &day), dbi::ok);
    ASSERT_EQ(DbiPutField(t.cursor, 8, t.record.data(), &hour), dbi::ok);
    ASSERT_EQ(DbiPutField(t.cursor, 9, t.record.data(), &when), dbi::ok);
    ASSERT_EQ(t.append(), dbi::ok);
    // Closing commits the row, so the second cursor reads it back from the file.
    ASSERT_EQ(t.close(), dbi::ok);

    Table back(db, "TYPES.DB");
    ASSERT_EQ(back.next(), dbi::ok);
    std::int16_t s = 0, f = 0;
    double r = 0;
    std::uint8_t bytes[4] = {};
    DbiDate d = 0;
    DbiTime h = 0;
    DbiTimeStamp w = 0;
    // blank starts as true, so reading false afterwards proves the call writes the blank flag.
    bool blank = true;
    EXPECT_EQ(DbiGetField(back.cursor, 2, back.record.data(), &s, &blank), dbi::ok);
    EXPECT_EQ(s, shortValue);
    EXPECT_FALSE(blank);
    // A null blank pointer is accepted.
    EXPECT_EQ(DbiGetField(back.cursor, 3, back.record.data(), &f, nullptr), dbi::ok);
    EXPECT_EQ(f, 1) << "a logical field holds 0 or 1";
    EXPECT_EQ(DbiGetField(back.cursor, 4, back.record.data(), &r, nullptr), dbi::ok);
    EXPECT_EQ(r, real) << "doubles are kept bit for bit";
    EXPECT_EQ(DbiGetField(back.cursor, 5, back.record.data(), bytes, nullptr), dbi::ok);
    EXPECT_EQ(std::memcmp(bytes, raw, 4), 0);
    EXPECT_EQ(back.getString(6), "\xC3\xA4\xC3\xB6\xC3\xBC");
    EXPECT_EQ(DbiGetField(back.cursor, 7, back.record.data(), &d, nullptr), dbi::ok);
    EXPECT_EQ(d, day);
    EXPECT_EQ(DbiGetField(back.cursor, 8, back.record.data(), &h, nullptr), dbi::ok);
    EXPECT_EQ(h, hour);
    EXPECT_EQ(DbiGetField(back.cursor, 9, back.record.data(), &w, nullptr), dbi::ok);
    EXPECT_EQ(w, when);

    // This is a zero-filled buffer the size of a record, with no row behind it.
    std::vector<std::uint8_t> empty(back.record.size(), 0);
    EXPECT_EQ(DbiGetField(back.cursor, 2, empty.data(), &s, &blank), dbi::ok);
    EXPECT_TRUE(blank) << "a zeroed field is blank";
}

TEST_F(SchemaTest, NotANumberAndInfinitiesAreKept)
{
    // K carries the primary index, so the rows come back in the order 0 to 4 in which they were
    // appended.
    ASSERT_EQ(create({"R.DB", {field("K", dbi::fldInt32), field("V", dbi::fldFloat)}, {index("R", {1})}}), dbi::ok);
    Table t(db, "R.DB");
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), -0.0, 1e-300};
    for (std::int32_t k = 0; k < 5; ++k) {
        t.clear();
        t.putInt(1, k);
        t.putDouble(2, values[k]);
        ASSERT_EQ(t.append(), dbi::ok);
    }
    // The cursor is rewound after the appends before the rows are read back.
    ASSERT_EQ(DbiSetToBegin(t.cursor), dbi::ok);
    for (std::int32_t k = 0; k < 5; ++k) {
        ASSERT_EQ(t.next(), dbi::ok);
        double v = t.getDouble(2);
        // NaN never equals itself, so it is checked with isnan; every other value must compare
        // equal.
        if (std::isnan(values[k])) EXPECT_TRUE(std::isnan(v));
        else EXPECT_EQ(v, values[k]) << k;
    }
}

// Every call below runs while the rows array is built, in the listed order and before any check.
// Each row keeps the call's actual result next to the expected one.
TEST_F(SchemaTest, FieldAccessChecksItsArguments)
{
    ASSERT_EQ(create(detailLayout()), dbi::ok);
    Table t(db, "DETAIL.DB");
    std::int32_t value = 1;
    char text[16] = {};
    // In this layout field 6 lies past the last field and field 4 is a memo. Three key fields are
    // more than the search accepts, and 9 is not a search condition.
    struct Row {
        const char* name;
        DbiResult result;
        DbiResult expected;
    } rows[] = {
        {"get field 0", DbiGetField(t.cursor, 0, t.record.data(), &value, nullptr), dbi::errFieldNumber},
        {"get past the last field", DbiGetField(t.cursor, 6, t.record.data(), &value, nullptr), dbi::errFieldNumber},
        {"put past the last field", DbiPutField(t.cursor, 6, t.record.data(), &value), dbi::errFieldNumber},
        {"get without a record", DbiGetField(t.cursor, 1, nullptr, &value, nullptr), dbi::errInvalidParameter},
        {"get without a value", DbiGetField(t.cursor, 1, t.record.data(), nullptr, nullptr), dbi::errInvalidParameter},
        {"put without a record", DbiPutField(t.cursor, 1, nullptr, &value), dbi::errInvalidParameter},
        {"put without a value", DbiPutField(t.cursor, 1, t.record.data(), nullptr), dbi::errInvalidParameter},
        {"get a memo as a field", DbiGetField(t.cursor, 4, t.record.data(), text, nullptr), dbi::errFieldType},
        {"put a memo as a field", DbiPutField(t.cursor, 4, t.record.data(), text), dbi::errFieldType},
        {"append without a record", DbiAppendRecord(t.cursor, nullptr), dbi::errInvalidParameter},
        {"modify without a record", DbiModifyRecord(t.cursor, nullptr, true), dbi::errInvalidParameter},
        {"search without a key", DbiSetToKey(t.cursor, dbi::searchEq, false, 0, 0, nullptr), dbi::errInvalidParameter},
        {"search with too many fields", DbiSetToKey(t.cursor, dbi::searchEq, false, 3, 0, t.record.data()),
         dbi::errInvalidParameter},
        {"search with a direct key", DbiSetToKey(t.cursor, dbi::searchEq, true, 0, 0, t.record.data()),
         dbi::errNotSupported},
        {"unknown search condition", DbiSetToKey(t.cursor, 9, false, 0, 0, t.record.data()), dbi::errInvalidParameter},
        {"block without a count", DbiReadBlock(t.cursor, nullptr, t.record.data()), dbi::errInvalidParameter},
        {"bookmark without a buffer", DbiGetBookMark(t.cursor, nullptr), dbi::errInvalidParameter},
        {"memo without a record", DbiOpenBlob(t.cursor, nullptr, 4, dbi::openReadWrite), dbi::errInvalidParameter},
        {"record lock", DbiGetNextRecord(t.cursor, 1, t.record.data(), nullptr), dbi::errNotSupported},
        {"properties without a record", DbiGetCursorProps(t.cursor, nullptr), dbi::errInvalidParameter},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result, row.expected);
    }
    // A second cursor on the same table finds no rows, so none of the calls above appended or
    // modified anything.
    EXPECT_EQ(Table(db, "DETAIL.DB").walkAll().size(), 0u) << "nothing was written";
}

} // namespace
