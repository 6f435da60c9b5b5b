/*
 * Exercises the table wrapper built on engine cursors: typed reads and writes between C++ values
 * and a record buffer, memo blobs, repair of stored time stamps, writes that handle existing keys,
 * moving through rows, ranges, filters, linked detail tables, indexes, creating and upgrading
 * files, and write groups. The fixture supplies the temporary directory through Dir(), the field
 * index constants and helpers that write or list MASTER.DB and the detail table directly. The
 * wrapper's field indexes count from 0, but engine field numbers count from 1, which is why every
 * direct Dbi call and every index or link description adds 1. The small table classes here supply
 * their own layouts by overriding Open, Create and Upgrade, which is how a table class plugs into
 * CDbTable.
 */
#include "data/DbTable.h"

#include "DbTestTables.h"

#include "colour/Reflectances.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using namespace dbtest;

namespace {

// A third table for the raw byte forms: 16-bit members on a 2-byte BYTES
// field and a double on an 8-byte one.
const CDbFieldSpec kRawFields[] = {
    {"ID", dbi::fldInt32, dbi::subNone, 0},
    {"WORD", dbi::fldBytes, dbi::subNone, 2},
    {"REAL", dbi::fldBytes, dbi::subNone, 8},
    {"NAME", dbi::fldString, dbi::subNone, 10},
};

// Its BYTES fields have exactly 2 and 8 bytes, so 16-bit members and a double can be stored
// without conversion and their bytes read back one by one; the primary index is on field 0, ID.
class RawTable : public CDbTable {
public:
    RawTable() { SetFileName("RAW.DB"); }
    bool Open() override { return OpenTable(); }
    bool Create() override { return CreateTable(kRawFields, CDbIndexSpec{"RAW", {0}}); }
};

// An older layout of MASTER.DB: its first five fields, NAME two characters shorter.
const CDbFieldSpec kOldMasterFields[] = {
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"NAME", dbi::fldString, dbi::subNone, 19},
    {"COUNT", dbi::fldInt32, dbi::subNone, 0},
    {"NOTE", dbi::fldBlob, dbi::subMemo, 5},
    {"WIDTH", dbi::fldFloat, dbi::subNone, 0},
};

// Writes MASTER.DB in the older layout so the upgrade test has a real older file to convert.
class OldMasterTable : public CDbTable {
public:
    OldMasterTable() { SetFileName("MASTER.DB"); }
    bool Open() override { return OpenTable(); }
    bool Create() override { return CreateTable(kOldMasterFields, CDbIndexSpec{"MASTER", {0}}); }
};

// MASTER.DB's current layout, converting from the old one as a table class does.
class UpgradingMasterTable : public MasterTable {
public:
    // The versions are compared as strings, character by character: "2.10" sorts before "2.52", so
    // a table reported as 2.10 is restructured, while "2.52" and later are left as they are.
    bool Upgrade(const std::string& version) override
    {
        if (version >= "2.52")
            return true;
        return RestructureTo(kMasterFields, 5);
    }
};

class DbTableTest : public TablesFixture {
protected:
    // The buffer is zeroed after opening, so every field a test does not write holds zero and not
    // whatever the buffer held before. An ASSERT failure inside this helper only leaves the
    // helper, not the test.
    void OpenMaster(MasterTable& table)
    {
        table.SetDirectory(Dir());
        ASSERT_TRUE(table.Open());
        std::memset(table.GetRecordBuffer(), 0, table.GetRecordSize());
    }
    void OpenDetail(DetailTable& table)
    {
        table.SetDirectory(Dir());
        ASSERT_TRUE(table.Open());
        std::memset(table.GetRecordBuffer(), 0, table.GetRecordSize());
    }
    // Puts (link, number, value) into the detail table's buffer.
    static void PutDetail(DetailTable& table, std::int32_t link, std::int32_t number, std::int32_t value)
    {
        ASSERT_TRUE(table.PutLongField(dLinkId, &link));
        ASSERT_TRUE(table.PutLongField(dNumber, &number));
        ASSERT_TRUE(table.PutLongField(dValue, &value));
    }
    // A refused read records a failure and returns -1, so it also shows up as a mismatch in the
    // comparison that uses the value.
    static std::int32_t Int(CDbTable& table, int field)
    {
        std::int32_t value = -1;
        EXPECT_TRUE(table.GetLongField(field, &value));
        return value;
    }
};

// --- Typed access and its refusals --------------------------------------------------------

// Each accessor with the MASTER.DB fields whose type it takes; every other
// field is refused and the value left alone.
TEST_F(DbTableTest, EveryTypedAccessorTakesOnlyItsFieldTypes)
{
    MasterTable table;
    OpenMaster(table);
    // All three integer fields are accepted by every integer accessor, whatever the accessor's
    // width.
    const std::set<int> ints{fUniqueId, fCount, fSmall};
    // For each accessor, fields lists the field indexes on which call must succeed; on every other
    // index it must fail.
    struct Accessor {
        const char* name;
        std::set<int> fields;
        std::function<bool(CDbTable&, int)> call;
    };
    // Each getter starts from a sentinel value and checks that a refusal leaves it unchanged. The
    // raw float forms also accept fTags, the eight-byte BYTES field, just as RawTable stores a
    // double in 8 bytes. The memo lambdas free the blob after a successful call, as the memo test
    // does after each memo read or write.
    const std::vector<Accessor> accessors = {
        {"GetStringField", {fName}, [](CDbTable& t, int f) { std::string v = "keep"; bool ok = t.GetStringField(f, &v); return ok || v != "keep" ? ok : false; }},
        {"GetIntField", ints, [](CDbTable& t, int f) { std::int32_t v = 77; bool ok = t.GetIntField(f, &v); EXPECT_TRUE(ok || v == 77); return ok; }},
        {"GetLongField", ints, [](CDbTable& t, int f) { std::int32_t v = 77; bool ok = t.GetLongField(f, &v); EXPECT_TRUE(ok || v == 77); return ok; }},
        {"GetRawIntField", ints, [](CDbTable& t, int f) { std::int32_t v = 77; bool ok = t.GetRawIntField(f, &v); EXPECT_TRUE(ok || v == 77); return ok; }},
        {"GetShortField signed", ints, [](CDbTable& t, int f) { std::int16_t v = 7; bool ok = t.GetShortField(f, &v); EXPECT_TRUE(ok || v == 7); return ok; }},
        {"GetShortField unsigned", ints, [](CDbTable& t, int f) { std::uint16_t v = 7; bool ok = t.GetShortField(f, &v); EXPECT_TRUE(ok || v == 7); return ok; }},
        {"GetRawFloatField", {fWidth, fRatio, fTags}, [](CDbTable& t, int f) { double v = 7; bool ok = t.GetRawFloatField(f, &v); EXPECT_TRUE(ok || v == 7); return ok; }},
        {"GetFloatField", {fWidth, fRatio}, [](CDbTable& t, int f) { float v = 7; bool ok = t.GetFloatField(f, &v); EXPECT_TRUE(ok || v == 7); return ok; }},
        {"GetTimeStampField", {fStamp}, [](CDbTable& t, int f) { std::time_t v = 7; bool ok = t.GetTimeStampField(f, &v); EXPECT_TRUE(ok || v == 7); return ok; }},
        {"GetReflectancesField", {fRefl}, [](CDbTable& t, int f) { Reflectances v; v.values[0] = 7; bool ok = t.GetReflectancesField(f, &v); EXPECT_TRUE(ok || v.values[0] == 7); return ok; }},
        {"GetColorValueField", {fColor}, [](CDbTable& t, int f) { ColorValue v{"keep"}; bool ok = t.GetColorValueField(f, &v); EXPECT_TRUE(ok || v.name == "keep"); return ok; }},
        {"GetBytesField", {fTags}, [](CDbTable& t, int f) { std::array<std::uint8_t, 8> v{}; return t.GetBytesField(f, v); }},
        {"GetMemoField", {fNote}, [](CDbTable& t, int f) { std::string v = "keep"; bool ok = t.GetMemoField(f, &v); EXPECT_TRUE(ok || v == "keep"); if (ok) t.FreeBlob(f); return ok; }},
        {"PutStringField", {fName}, [](CDbTable& t, int f) { std::string v = "x"; return t.PutStringField(f, &v); }},
        {"PutLongField", ints, [](CDbTable& t, int f) { std::int32_t v = 1; return t.PutLongField(f, &v); }},
        {"PutRawIntField", ints, [](CDbTable& t, int f) { std::int32_t v = 1; return t.PutRawIntField(f, &v); }},
        {"PutShortField", ints, [](CDbTable& t, int f) { std::int16_t v = 1; return t.PutShortField(f, &v); }},
        {"PutUShortField", ints, [](CDbTable& t, int f) { std::uint16_t v = 1; return t.PutUShortField(f, &v); }},
        {"PutRawFloatField", {fWidth, fRatio, fTags}, [](CDbTable& t, int f) { double v = 1; return t.PutRawFloatField(f, &v); }},
        {"PutFloatField", {fWidth, fRatio}, [](CDbTable& t, int f) { float v = 1; return t.PutFloatField(f, &v); }},
        {"PutTimeStampField", {fStamp}, [](CDbTable& t, int f) { std::time_t v = LocalTime(2020, 1, 2, 3, 4, 5); return t.PutTimeStampField(f, &v); }},
        {"PutReflectancesField", {fRefl}, [](CDbTable& t, int f) { Reflectances v; return t.PutReflectancesField(f, &v); }},
        {"PutColorValueField", {fColor}, [](CDbTable& t, int f) { ColorValue v{"c"}; return t.PutColorValueField(f, &v); }},
        {"PutBytesField", {fTags}, [](CDbTable& t, int f) { std::array<std::uint8_t, 8> v{}; return t.PutBytesField(f, std::span<const std::uint8_t>(v)); }},
        {"PutMemoField", {fNote}, [](CDbTable& t, int f) { std::string v = "m"; bool ok = t.PutMemoField(f, &v); if (ok) t.FreeBlob(f); return ok; }},
    };
    for (const Accessor& accessor : accessors) {
        // The loop runs from -1 to one past fRatio, so indexes just outside that span are checked
        // as well and must be refused.
        for (int field = -1; field <= fRatio + 1; ++field) {
            SCOPED_TRACE(std::string(accessor.name) + " on field " + std::to_string(field));
            EXPECT_EQ(accessor.call(table, field), accessor.fields.count(field) == 1);
        }
    }

    // A table that was never opened has no cursor, so each accessor fails even on the first field
    // it would otherwise accept.
    MasterTable closed;
    for (const Accessor& accessor : accessors) {
        SCOPED_TRACE(std::string(accessor.name) + " on a closed table");
        EXPECT_FALSE(accessor.call(closed, *accessor.fields.begin()));
    }
}

TEST_F(DbTableTest, ANullValueIsRefused)
{
    MasterTable table;
    OpenMaster(table);
    EXPECT_FALSE(table.GetStringField(fName, nullptr));
    EXPECT_FALSE(table.PutStringField(fName, nullptr));
    EXPECT_FALSE(table.GetLongField(fCount, nullptr));
    EXPECT_FALSE(table.PutLongField(fCount, nullptr));
    EXPECT_FALSE(table.GetTimeStampField(fStamp, nullptr));
    EXPECT_FALSE(table.GetMemoField(fNote, nullptr));
    // The template argument has to be given here because a bare nullptr leaves no type to deduce.
    EXPECT_FALSE(table.GetReflectancesField<Reflectances>(fRefl, nullptr));
    EXPECT_FALSE(table.PutColorValueField<ColorValue>(fColor, nullptr));
}

TEST_F(DbTableTest, SixteenBitMembersKeepTheLowBitsAndWidenBySign)
{
    MasterTable table;
    OpenMaster(table);
    // The signed put sign-extends -2 into the field, while the unsigned put below zero-extends
    // 65535; the 32-bit getter shows both values unchanged.
    const std::int16_t minusTwo = -2;
    ASSERT_TRUE(table.PutShortField(fSmall, &minusTwo));
    EXPECT_EQ(Int(table, fSmall), -2);
    const std::uint16_t top = 65535;
    ASSERT_TRUE(table.PutUShortField(fSmall, &top));
    EXPECT_EQ(Int(table, fSmall), 65535);

    // 0x12345 does not fit in 16 bits; both 16-bit getters keep the low bits 0x2345 and drop the
    // 0x1.
    const std::int32_t wide = 0x12345;
    ASSERT_TRUE(table.PutLongField(fSmall, &wide));
    std::int16_t asSigned = 0;
    std::uint16_t asUnsigned = 0;
    ASSERT_TRUE(table.GetShortField(fSmall, &asSigned));
    ASSERT_TRUE(table.GetShortField(fSmall, &asUnsigned));
    EXPECT_EQ(asSigned, 0x2345);
    EXPECT_EQ(asUnsigned, 0x2345);
}

TEST_F(DbTableTest, RawByteFieldsHoldLittleEndianValues)
{
    RawTable table;
    table.SetDirectory(Dir());
    ASSERT_TRUE(table.Create());
    ASSERT_TRUE(table.Open());

    // Stored low byte first: 0xA1B2 becomes the bytes B2, A1.
    const std::uint16_t word = 0xA1B2;
    ASSERT_TRUE(table.PutUShortField(1, &word));
    std::array<std::uint8_t, 2> wordBytes{};
    ASSERT_TRUE(table.GetBytesField(1, wordBytes));
    EXPECT_EQ(wordBytes, (std::array<std::uint8_t, 2>{0xB2, 0xA1}));
    std::int16_t back = 0;
    ASSERT_TRUE(table.GetShortField(1, &back));
    // Read as signed, 0xA1B2 is negative; casting it back to unsigned recovers the bit pattern.
    EXPECT_EQ(static_cast<std::uint16_t>(back), 0xA1B2);

    const double one = 1.0; // IEEE 754: 0x3FF0000000000000
    ASSERT_TRUE(table.PutRawFloatField(2, &one));
    std::array<std::uint8_t, 8> realBytes{};
    ASSERT_TRUE(table.GetBytesField(2, realBytes));
    EXPECT_EQ(realBytes, (std::array<std::uint8_t, 8>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    double real = 0;
    ASSERT_TRUE(table.GetRawFloatField(2, &real));
    EXPECT_EQ(real, 1.0);

    EXPECT_FALSE(table.PutUShortField(2, &word)) << "an 8-byte field does not fit a 16-bit member";
    // GetBytesField needs a buffer exactly as large as the field, so 3 bytes against the 2-byte
    // field is refused.
    std::array<std::uint8_t, 3> wrongSize{};
    EXPECT_FALSE(table.GetBytesField(1, wrongSize));
}

// The 35 values are each stored as two bytes holding hundredths, low byte first, so value i sits
// at bytes 2i and 2i+1: index 30 at 60 and 61, index 34 at 68 and 69.
TEST_F(DbTableTest, TheReflectanceFormIsThirtyFiveLittleEndianHundredths)
{
    MasterTable table;
    OpenMaster(table);
    Reflectances refl;
    refl.values[0] = 12.5;  // 1250 = 0x04E2
    refl.values[30] = 100;  // 10000 = 0x2710
    refl.values[34] = 0.07; // 7
    ASSERT_TRUE(table.PutReflectancesField(fRefl, &refl));
    std::array<std::uint8_t, 70> bytes{};
    ASSERT_TRUE(table.GetBytesField(fRefl, bytes));
    EXPECT_EQ(bytes[0], 0xE2);
    EXPECT_EQ(bytes[1], 0x04);
    EXPECT_EQ(bytes[60], 0x10);
    EXPECT_EQ(bytes[61], 0x27);
    EXPECT_EQ(bytes[68], 7);
    EXPECT_EQ(bytes[69], 0);

    Reflectances back;
    ASSERT_TRUE(table.GetReflectancesField(fRefl, &back));
    EXPECT_DOUBLE_EQ(back.values[0], 12.5);
    EXPECT_DOUBLE_EQ(back.values[30], 100);
    EXPECT_DOUBLE_EQ(back.values[34], 0.07);
}

// The same field works with CReflectances, and the bytes in the table equal what CReflectances
// produces by itself, so the two forms agree.
TEST_F(DbTableTest, ReflectancesBindInTheirSeventyByteTableForm)
{
    MasterTable table;
    OpenMaster(table);
    CReflectances refl;
    refl.SetAt(0, 87.234);  // stored as 8723, read back 87.23
    refl.SetAt(1, 87.235);  // 8724: 87.24
    refl.SetAt(30, 100.0);  // 10000
    ASSERT_TRUE(table.PutReflectancesField(fRefl, &refl));
    std::array<std::uint8_t, 70> bytes{};
    ASSERT_TRUE(table.GetBytesField(fRefl, bytes));
    EXPECT_EQ(bytes[0], 8723 & 0xFF);
    EXPECT_EQ(bytes[1], 8723 >> 8);
    EXPECT_EQ(bytes, refl.GetAllAsTableBytes());

    CReflectances back;
    ASSERT_TRUE(table.GetReflectancesField(fRefl, &back));
    EXPECT_DOUBLE_EQ(back.GetAt(0), 87.23);
    EXPECT_DOUBLE_EQ(back.GetAt(1), 87.24);
    EXPECT_DOUBLE_EQ(back.GetAt(30), 100.0);
}

TEST_F(DbTableTest, TheTagMaskIsEightLittleEndianBytes)
{
    // The row is written through MasterRecord in write mode, so the bytes checked are the ones
    // that class puts into the table.
    MasterRecord record;
    record.tags = 0x0102030405060708ull;
    ASSERT_TRUE(record.Open(DbMode::Write, 0, Dir()));
    MasterTable table;
    OpenMaster(table);
    ASSERT_TRUE(table.MoveFirst());
    std::array<std::uint8_t, 8> bytes{};
    ASSERT_TRUE(table.GetBytesField(fTags, bytes));
    // 0x0102030405060708 is stored least significant byte first, so the bytes read 8 down to 1.
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(DbTableTest, AColourValueThatCannotPackItselfIsNotPut)
{
    MasterTable table;
    OpenMaster(table);
    // The limit lies between 49 and 50 characters: the 50-character name cannot be packed and
    // nothing is written.
    ColorValue tooLong{std::string(50, 'x')};
    EXPECT_FALSE(table.PutColorValueField(fColor, &tooLong));
    ColorValue fits{std::string(49, 'x')};
    ASSERT_TRUE(table.PutColorValueField(fColor, &fits));
    ColorValue back;
    ASSERT_TRUE(table.GetColorValueField(fColor, &back));
    EXPECT_EQ(back.name, fits.name);
}

TEST_F(DbTableTest, TextsKeepTheirCharactersUpToTheFieldSize)
{
    MasterTable table;
    OpenMaster(table);
    // NAME holds 21 characters. The umlauts take two bytes each in UTF-8, yet the text still fits,
    // because the limit counts characters and not bytes; 22 plain characters are refused.
    const std::string name = "Grün ÄÖÜ 21 Zeichen!!"; // 21 characters, more bytes
    ASSERT_TRUE(table.PutStringField(fName, &name));
    std::string back;
    ASSERT_TRUE(table.GetStringField(fName, &back));
    EXPECT_EQ(back, name);
    const std::string tooLong(22, 'x');
    EXPECT_FALSE(table.PutStringField(fName, &tooLong));
}

// --- Memos ----------------------------------------------------------------------------------

TEST_F(DbTableTest, MemoSizesZeroToTheLimitAndBeyond)
{
    MasterTable table;
    OpenMaster(table);
    const std::string empty;
    const std::string largest(kMaxMemoSize - 1, 'm'); // with its zero: 65536 bytes
    const std::string tooLarge(kMaxMemoSize, 'm');

    // The empty memo is written with AppendOrUpdate, and the blob is freed before it is read back.
    ASSERT_TRUE(table.PutMemoField(fNote, &empty));
    ASSERT_TRUE(table.AppendOrUpdate());
    ASSERT_TRUE(table.FreeBlob(fNote));
    std::string text = "not read";
    ASSERT_TRUE(table.GetMemoField(fNote, &text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(table.FreeBlob(fNote));

    ASSERT_TRUE(table.PutMemoField(fNote, &largest));
    // ModifyRecord writes over the current row. GetRecord then reloads that row, so the memo that
    // follows is read from the table and not from the buffer.
    ASSERT_TRUE(table.ModifyRecord());
    ASSERT_TRUE(table.FreeBlob(fNote));
    ASSERT_TRUE(table.GetRecord());
    ASSERT_TRUE(table.GetMemoField(fNote, &text));
    EXPECT_EQ(text, largest);
    ASSERT_TRUE(table.FreeBlob(fNote));

    EXPECT_FALSE(table.PutMemoField(fNote, &tooLarge)) << "a memo that could not be read back is not written";

    // A memo above 65536 bytes stored by other means is refused on reading.
    std::vector<std::uint8_t> bytes(kMaxMemoSize + 1, 'b');
    std::uint8_t* record = table.GetRecordBuffer();
    // Direct engine calls need the 1-based field number.
    const auto field = static_cast<std::uint16_t>(fNote + 1);
    // Writing the blob through the engine bypasses PutMemoField's size check, so a stored memo one
    // byte above the limit can exist.
    ASSERT_EQ(DbiOpenBlob(table.GetCursorHandle(), record, field, dbi::openReadWrite), dbi::ok);
    ASSERT_EQ(DbiPutBlob(table.GetCursorHandle(), record, field, 0, static_cast<std::uint32_t>(bytes.size()),
                         bytes.data()),
              dbi::ok);
    ASSERT_EQ(DbiModifyRecord(table.GetCursorHandle(), record, true), dbi::ok);
    ASSERT_EQ(DbiFreeBlob(table.GetCursorHandle(), record, field), dbi::ok);
    ASSERT_TRUE(table.GetRecord());
    text = "untouched";
    // The read is refused and the string keeps its earlier content.
    EXPECT_FALSE(table.GetMemoField(fNote, &text));
    EXPECT_EQ(text, "untouched");
}

// --- Time stamps --------------------------------------------------------------------------------

TEST_F(DbTableTest, ATimeStampWithAYearBefore1990ReadsBackAs1990)
{
    MasterTable table;
    OpenMaster(table);
    // Only the year is repaired: 1985 becomes 1990, and month, day and time are kept.
    const std::time_t stored = LocalTime(1985, 6, 15, 12, 30, 45);
    ASSERT_TRUE(table.PutTimeStampField(fStamp, &stored));
    std::time_t read = 0;
    ASSERT_TRUE(table.GetTimeStampField(fStamp, &read));
    EXPECT_EQ(read, LocalTime(1990, 6, 15, 12, 30, 45));
}

TEST_F(DbTableTest, SecondsTravelInTheEnginesMillisecondPart)
{
    MasterTable table;
    OpenMaster(table);
    // The engine's time holds milliseconds, but the table puts the seconds into that part, so 45 s
    // is stored as 45.
    const std::time_t stored = LocalTime(2021, 11, 3, 8, 9, 45);
    ASSERT_TRUE(table.PutTimeStampField(fStamp, &stored));
    DbiTimeStamp stamp = 0;
    ASSERT_EQ(DbiGetField(table.GetCursorHandle(), fStamp + 1, table.GetRecordBuffer(), &stamp, nullptr), dbi::ok);
    DbiDate date = 0;
    DbiTime time = 0;
    std::uint16_t hour = 0, minute = 0, milliseconds = 0;
    ASSERT_EQ(DbiTimeStampDecode(stamp, &date, &time), dbi::ok);
    ASSERT_EQ(DbiTimeDecode(time, &hour, &minute, &milliseconds), dbi::ok);
    EXPECT_EQ(hour, 8);
    EXPECT_EQ(minute, 9);
    EXPECT_EQ(milliseconds, 45);

    // A time written with real milliseconds (45000 for 45 s) is out of range as
    // seconds and is repaired.
    ASSERT_EQ(DbiTimeEncode(8, 9, 45000, &time), dbi::ok);
    ASSERT_EQ(DbiTimeStampEncode(date, time, &stamp), dbi::ok);
    ASSERT_EQ(DbiPutField(table.GetCursorHandle(), fStamp + 1, table.GetRecordBuffer(), &stamp), dbi::ok);
    std::time_t read = 0;
    ASSERT_TRUE(table.GetTimeStampField(fStamp, &read));
    // 45000 is out of range as seconds and becomes 1, following the rule in the repair table
    // below.
    EXPECT_EQ(read, LocalTime(2021, 11, 3, 8, 9, 1));
}

// The rules traced by these cases: a day outside 1 to 31 becomes 1, a month outside 1 to 12
// becomes 1, a year below 1990 becomes 1990, an hour of 24 or more becomes 0, and a minute or
// second of 60 or more becomes 1. For example, minute 61 gives 1, not 0.
TEST(DbTimeRepair, EveryOutOfRangePartIsRepaired)
{
    struct Case {
        const char* name;
        DbTimeParts stored, repaired;
    } cases[] = {
        {"valid", {2001, 12, 31, 23, 59, 59}, {2001, 12, 31, 23, 59, 59}},
        {"day 0", {2001, 5, 0, 1, 2, 3}, {2001, 5, 1, 1, 2, 3}},
        {"day 32", {2001, 5, 32, 1, 2, 3}, {2001, 5, 1, 1, 2, 3}},
        {"month 0", {2001, 0, 9, 1, 2, 3}, {2001, 1, 9, 1, 2, 3}},
        {"month 13", {2001, 13, 9, 1, 2, 3}, {2001, 1, 9, 1, 2, 3}},
        {"year 1989", {1989, 4, 9, 1, 2, 3}, {1990, 4, 9, 1, 2, 3}},
        {"year 0", {0, 0, 0, 0, 0, 0}, {1990, 1, 1, 0, 0, 0}},
        {"hour 24", {2001, 4, 9, 24, 2, 3}, {2001, 4, 9, 0, 2, 3}},
        {"hour 25", {2001, 4, 9, 25, 2, 3}, {2001, 4, 9, 0, 2, 3}},
        {"minute 60", {2001, 4, 9, 1, 60, 3}, {2001, 4, 9, 1, 1, 3}},
        {"minute 61", {2001, 4, 9, 1, 61, 3}, {2001, 4, 9, 1, 1, 3}},
        {"second 60", {2001, 4, 9, 1, 2, 60}, {2001, 4, 9, 1, 2, 1}},
        {"second 45000", {2001, 4, 9, 1, 2, 45000}, {2001, 4, 9, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DbTimeParts r = RepairTimeStampParts(c.stored);
        EXPECT_EQ(r.year, c.repaired.year);
        EXPECT_EQ(r.month, c.repaired.month);
        EXPECT_EQ(r.day, c.repaired.day);
        EXPECT_EQ(r.hour, c.repaired.hour);
        EXPECT_EQ(r.minute, c.repaired.minute);
        EXPECT_EQ(r.second, c.repaired.second);
    }
}

// --- Writes with key handling ----------------------------------------------------------------

TEST_F(DbTableTest, AppendingAnExistingKeyReplacesTheRow)
{
    // The rows' key is made of link and number: the second (4, 0) write replaces value 10 with 11,
    // while (4, 1) is a different key and is added.
    DetailTable table;
    OpenDetail(table);
    PutDetail(table, 4, 0, 10);
    ASSERT_TRUE(table.AppendOrUpdate());
    PutDetail(table, 4, 0, 11);
    ASSERT_TRUE(table.AppendOrUpdate());
    PutDetail(table, 4, 1, 12);
    ASSERT_TRUE(table.AppendOrUpdate());
    EXPECT_EQ(DetailRows(), (std::vector<std::tuple<int, int, int>>{{4, 0, 11}, {4, 1, 12}}));
}

TEST_F(DbTableTest, UpdateOrAppendModifiesAnExistingRowOrAppends)
{
    DetailTable table;
    OpenDetail(table);
    // The first call finds no row and appends one; the second finds (1, 0) and changes its value
    // to 6.
    PutDetail(table, 1, 0, 5);
    ASSERT_TRUE(table.UpdateOrAppend());
    PutDetail(table, 1, 0, 6);
    ASSERT_TRUE(table.UpdateOrAppend());
    EXPECT_EQ(DetailRows(), (std::vector<std::tuple<int, int, int>>{{1, 0, 6}}));
}

TEST_F(DbTableTest, AnAppendedRowShowsItsAutoIncrementNumber)
{
    MasterTable table;
    OpenMaster(table);
    // After appending, the buffer shows the number the engine assigned.
    ASSERT_TRUE(table.AppendOrUpdate());
    const std::int32_t first = Int(table, fUniqueId);
    EXPECT_NE(first, 0);
    // The id is set back to zero so the engine assigns the next number, rather than the write
    // meeting the existing key and replacing that row.
    std::int32_t zero = 0;
    ASSERT_TRUE(table.PutLongField(fUniqueId, &zero));
    ASSERT_TRUE(table.AppendOrUpdate());
    EXPECT_EQ(Int(table, fUniqueId), first + 1);
}

// --- Moving, blocks, bookmarks -----------------------------------------------------------------

TEST_F(DbTableTest, MovingAndReadingBlocks)
{
    // The values are link times ten: 10 to 50.
    for (int link = 1; link <= 5; ++link)
        AppendDetailRow(link, 0, link * 10);
    DetailTable table;
    OpenDetail(table);
    ASSERT_TRUE(table.MoveFirst());
    EXPECT_EQ(Int(table, dValue), 10);
    ASSERT_TRUE(table.MoveLast());
    EXPECT_EQ(Int(table, dValue), 50);
    // Starting from the last row (50), two steps back reaches 30, and one more step back reaches
    // 20.
    ASSERT_TRUE(table.GetRelativeRecord(-2));
    EXPECT_EQ(Int(table, dValue), 30);
    ASSERT_TRUE(table.GetPriorRecord());
    EXPECT_EQ(Int(table, dValue), 20);

    // The bookmark is filled at row 20; moving to the first row and then going to the bookmark
    // brings row 20 back.
    std::vector<std::uint8_t> bookmark = table.AllocBookmark();
    ASSERT_FALSE(bookmark.empty());
    ASSERT_TRUE(table.GetBookmark(bookmark));
    ASSERT_TRUE(table.MoveFirst());
    ASSERT_TRUE(table.GotoBookmark(bookmark));
    EXPECT_EQ(Int(table, dValue), 20);

    std::int32_t link = 2;
    ASSERT_TRUE(table.PutLongField(dLinkId, &link));
    // This positions at link 2, taken from the buffer, so the block of three holds links 2, 3 and
    // 4.
    ASSERT_TRUE(table.SetToKey(1));
    std::vector<std::uint8_t> block(3 * table.GetRecordSize());
    std::uint32_t count = 3;
    ASSERT_TRUE(table.ReadBlock(count, block.data()));
    EXPECT_EQ(count, 3u);
    // Copying the third record into the record buffer lets the normal getters read it: link 4,
    // value 40.
    std::memcpy(table.GetRecordBuffer(), block.data() + 2 * table.GetRecordSize(), table.GetRecordSize());
    EXPECT_EQ(Int(table, dValue), 40);

    // Only link 5 is left after 2, 3 and 4. ReadBlock reports false and sets count to the one row
    // it did read.
    count = 3;
    EXPECT_FALSE(table.ReadBlock(count, block.data())) << "only one row is left";
    EXPECT_EQ(count, 1u);
}

// There are two rows per link. The bounds 5 and 7 on field 1 exclude both ends, so only the two
// link 6 rows are found.
TEST_F(DbTableTest, SetRangeOneFiveSevenYieldsExactlyTheRowsWhoseFirstFieldIsSix)
{
    for (int link = 1; link <= 9; ++link) {
        AppendDetailRow(link, 0, link);
        AppendDetailRow(link, 1, link);
    }
    DetailTable table;
    OpenDetail(table);
    ASSERT_TRUE(table.SetRange(1, 5, 7));
    std::vector<int> links;
    bool atEnd = false;
    // NextRow returns false at the end and then sets atEnd.
    while (table.NextRow(atEnd))
        links.push_back(Int(table, dLinkId));
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(links, (std::vector<int>{6, 6}));
    ASSERT_TRUE(table.ResetRange());
    EXPECT_FALSE(table.SetRange(0, 5, 7)) << "range field numbers count from 1";
}

TEST_F(DbTableTest, AFilterLimitsTheRowsUntilCleared)
{
    for (int link = 1; link <= 6; ++link)
        AppendDetailRow(link, 0, link);
    DetailTable table;
    OpenDetail(table);
    ASSERT_TRUE(table.SetFilter("VALUE >= 5"));
    std::vector<int> values;
    bool atEnd = false;
    while (table.NextRow(atEnd))
        values.push_back(Int(table, dValue));
    EXPECT_EQ(values, (std::vector<int>{5, 6}));
    // A new filter replaces the old one instead of narrowing it: only value 1 passes, so there is
    // no next row after the first.
    ASSERT_TRUE(table.SetFilter("VALUE < 2"));
    ASSERT_TRUE(table.MoveFirst());
    EXPECT_EQ(Int(table, dValue), 1);
    EXPECT_FALSE(table.GetNextRecord());
    ASSERT_TRUE(table.ClearFilter());
    // After the filter is cleared, the cursor is set back to the beginning so that all six rows
    // are counted again.
    ASSERT_TRUE(table.SetToBegin());
    int rows = 0;
    while (table.NextRow(atEnd))
        ++rows;
    EXPECT_EQ(rows, 6);
    EXPECT_FALSE(table.SetFilter("VALUE >>> 1"));
}

TEST_F(DbTableTest, ALinkedDetailShowsTheRowsOfTheMastersCurrentRow)
{
    MasterRecord a, b;
    // b gets three detail rows with values counting up from 20 (20, 21, 22) and a gets two, five
    // detail rows in all.
    a.SetDetails(2, 10);
    b.SetDetails(3, 20);
    ASSERT_TRUE(a.Open(DbMode::Write, 0, Dir()));
    ASSERT_TRUE(b.Open(DbMode::Write, 0, Dir()));

    MasterTable master;
    OpenMaster(master);
    DetailTable detail;
    OpenDetail(detail);
    // A table cannot be linked to itself as its own detail.
    EXPECT_FALSE(master.LinkDetail(&master, 1, 1));
    // The link uses 1-based field numbers: the master's unique id against the detail's link field.
    ASSERT_TRUE(master.LinkDetail(&detail, fUniqueId + 1, dLinkId + 1));
    // The last master row is b, so the detail shows only b's three rows.
    ASSERT_TRUE(master.MoveLast());
    std::vector<int> values;
    bool atEnd = false;
    while (detail.NextRow(atEnd))
        values.push_back(Int(detail, dValue));
    EXPECT_EQ(values, (std::vector<int>{20, 21, 22}));
    // Once unlinked and set back to the beginning, the detail shows all five rows.
    ASSERT_TRUE(master.UnlinkDetail(&detail));
    ASSERT_TRUE(detail.SetToBegin());
    int rows = 0;
    while (detail.NextRow(atEnd))
        ++rows;
    EXPECT_EQ(rows, 5);
}

TEST_F(DbTableTest, AnIndexIsAddedSwitchedToAndDeleted)
{
    AppendDetailRow(1, 0, 30);
    AppendDetailRow(2, 0, 10);
    AppendDetailRow(3, 0, 20);
    DetailTable table;
    OpenDetail(table);
    DbiIndexDesc byValue{};
    std::strcpy(byValue.name, "BYVALUE");
    byValue.fieldCount = 1;
    // Field numbers in index descriptions count from 1, so dValue + 1 names VALUE.
    byValue.fields[0] = dValue + 1;
    byValue.maintained = true;
    ASSERT_TRUE(table.AddIndex(byValue));
    // Under the value index the first row is value 10, although it was appended second.
    ASSERT_TRUE(table.SwitchToIndex("BYVALUE", 0));
    ASSERT_TRUE(table.MoveFirst());
    EXPECT_EQ(Int(table, dValue), 10);
    // The empty name switches back to the primary index before the value index is deleted.
    ASSERT_TRUE(table.SwitchToIndex("", 0));
    ASSERT_TRUE(table.DeleteIndex("BYVALUE"));
    EXPECT_FALSE(table.SwitchToIndex("BYVALUE", 0));
}

// --- Opening, creating, upgrading ---------------------------------------------------------------

TEST_F(DbTableTest, OpeningAndClosing)
{
    // The base class has no layout: Open and Create fail, the directory defaults to ".", and
    // Upgrade accepts any version.
    CDbTable base;
    EXPECT_FALSE(base.Open());
    EXPECT_FALSE(base.Create());
    EXPECT_EQ(base.GetDirectory(), ".");
    EXPECT_TRUE(base.Upgrade("1.00"));

    DetailTable table;
    table.OpenIn(Dir(), {}, 0x1);
    EXPECT_FALSE(table.IsOpen()) << "flag bit 0 only sets the names";
    EXPECT_EQ(table.GetDirectory(), Dir());
    // Empty arguments keep the directory and name already set by the call before.
    table.OpenIn({}, {}, 0);
    EXPECT_TRUE(table.IsOpen());
    EXPECT_EQ(table.GetFieldCount(), 4);
    EXPECT_TRUE(table.Close());
    EXPECT_FALSE(table.IsOpen());
    // Closing a table that is already closed still reports success.
    EXPECT_TRUE(table.Close());

    // A missing file leaves the table closed instead of creating it.
    table.OpenIn(Dir(), "MISSING.DB", 0);
    EXPECT_FALSE(table.IsOpen());
}

TEST_F(DbTableTest, CreatingOverAnExistingFileLeavesAnEmptyTable)
{
    AppendDetailRow(1, 0, 1);
    DetailTable table;
    table.SetDirectory(Dir());
    // Create replaces the existing file, so the row appended before is gone.
    ASSERT_TRUE(table.Create());
    EXPECT_TRUE(DetailRows().empty());
}

TEST_F(DbTableTest, AnUpgradeKeepsTheRowsAddsTheNewFieldsAndResizes)
{
    OldMasterTable old;
    old.SetDirectory(Dir());
    // The old layout is written first, so the upgrade below has a nineteen-character NAME and five
    // fields to convert.
    ASSERT_TRUE(old.Create());
    ASSERT_TRUE(old.Open());
    std::memset(old.GetRecordBuffer(), 0, old.GetRecordSize());
    const std::string name = "nineteen characters";
    const std::int32_t count = 0;
    const double width = 7.5;
    ASSERT_TRUE(old.PutStringField(fName, &name));
    ASSERT_TRUE(old.PutLongField(fCount, &count));
    ASSERT_TRUE(old.PutRawFloatField(fWidth, &width));
    ASSERT_TRUE(old.AppendOrUpdate());
    ASSERT_TRUE(old.Close());

    UpgradingMasterTable table;
    table.SetDirectory(Dir());
    ASSERT_TRUE(table.Upgrade("2.10"));
    ASSERT_TRUE(table.Open());
    // After restructuring there are 11 fields, and NAME has grown from 19 to 21 characters.
    EXPECT_EQ(table.GetFieldCount(), 11);
    EXPECT_EQ(table.GetFieldDesc(fName)->size, 21);
    ASSERT_TRUE(table.MoveFirst());
    std::string readName;
    double readWidth = 0;
    std::int32_t small = -1;
    ASSERT_TRUE(table.GetStringField(fName, &readName));
    ASSERT_TRUE(table.GetRawFloatField(fWidth, &readWidth));
    // fSmall did not exist in the old layout; the restructure fills it with 0, while the old
    // values are kept.
    ASSERT_TRUE(table.GetLongField(fSmall, &small));
    EXPECT_EQ(readName, name);
    EXPECT_EQ(readWidth, 7.5);
    EXPECT_EQ(small, 0);
    ASSERT_TRUE(table.Close());

    // A table with the current layout is left as it is.
    ASSERT_TRUE(table.Upgrade("2.10"));
    // Reading the row by unique id 1 through MasterRecord shows that it survived the second
    // Upgrade call.
    MasterRecord loaded;
    loaded.SetUniqueId(1);
    ASSERT_TRUE(loaded.Open(DbMode::Read, 0, Dir()));
    EXPECT_EQ(loaded.name, name);
}

// --- Write groups -----------------------------------------------------------------------------

TEST_F(DbTableTest, ADroppedWriteGroupPutsEveryRowBackAsItWas)
{
    MasterRecord keep, change, remove;
    keep.name = "keep";
    change.name = "change";
    change.note = "old note";
    remove.name = "remove";
    remove.note = "removed note";
    // Three rows are written up front: one stays untouched, one is changed and one is deleted
    // inside the group.
    for (MasterRecord* r : {&keep, &change, &remove})
        ASSERT_TRUE(r->Open(DbMode::Write, 0, Dir()));
    const auto before = MasterRows();

    // The group is first dropped, which must restore the starting rows, so the second run, which
    // keeps its writes, starts from the same state.
    for (bool keepWrites : {false, true}) {
        SCOPED_TRACE(keepWrites ? "kept" : "dropped");
        MasterTable table;
        OpenMaster(table);
        ASSERT_TRUE(table.BeginWriteGroup());
        // The buffer was zeroed by OpenMaster, so this appends a fresh row with a new
        // auto-increment number.
        ASSERT_TRUE(table.AppendOrUpdate()); // a new row
        std::int32_t id = change.GetUniqueId();
        ASSERT_TRUE(table.PutLongField(fUniqueId, &id));
        // SeekKey finds the row by the unique id in the buffer, and GetRecord loads it so that
        // only the name changes.
        ASSERT_TRUE(table.SeekKey());
        ASSERT_TRUE(table.GetRecord());
        const std::string newName = "changed";
        const std::string newNote = "new note";
        ASSERT_TRUE(table.PutStringField(fName, &newName));
        ASSERT_TRUE(table.ModifyRecord());
        // The memo is written as a second modification of the same row, and its blob is freed
        // afterwards.
        ASSERT_TRUE(table.PutMemoField(fNote, &newNote));
        ASSERT_TRUE(table.ModifyRecord());
        ASSERT_TRUE(table.FreeBlob(fNote));
        id = remove.GetUniqueId();
        ASSERT_TRUE(table.PutLongField(fUniqueId, &id));
        ASSERT_TRUE(table.SeekKey());
        ASSERT_TRUE(table.DeleteRecord());
        // The inner Begin and End only raise and lower the nesting count; the outer EndWriteGroup
        // alone decides whether the writes stay.
        ASSERT_TRUE(table.BeginWriteGroup()); // nested groups only count
        ASSERT_TRUE(table.EndWriteGroup(true));
        // EndWriteGroup reports true both when the writes are dropped and when they are kept.
        EXPECT_EQ(table.EndWriteGroup(keepWrites), true);
        ASSERT_TRUE(table.Close());

        const auto after = MasterRows();
        if (!keepWrites) {
            EXPECT_EQ(after, before);
        } else {
            // One row is added and one deleted, so three rows remain, and the changed row is the
            // second one, holding the new name and note.
            ASSERT_EQ(after.size(), 3u);
            EXPECT_EQ(std::get<1>(after[1]), "changed");
            EXPECT_EQ(std::get<2>(after[1]), "new note");
        }
    }
}

} // namespace
