// Cursor behaviour of the engine through its public functions: positions, key
// order, searches, block reads, bookmarks, writes, ranges, filters, links,
// index switches and memos.

#include "EngineFixture.h"

#include <algorithm>
#include <numeric>

using namespace enginetest;

namespace {

// Every test here starts with NUMBERS.DB freshly created from numbersLayout on the fixture's
// database.
class CursorTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base setup must run first so that db exists before create uses it.
        EngineTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running on a missing table.
        ASSERT_EQ(create(numbersLayout()), dbi::ok);
    }

    // NUMBERS.DB holding the given keys, appended in the given order.
    void fill(const std::vector<std::int32_t>& keys)
    {
        // fill opens its own Table, so the test's cursors are opened after the rows exist.
        Table table(db, "NUMBERS.DB");
        ASSERT_EQ(table.opened, dbi::ok);
        // The key is streamed into the message, so a failure names the row that was refused.
        for (std::int32_t key : keys) ASSERT_EQ(table.appendNumber(key), dbi::ok) << key;
    }

    std::vector<std::int32_t> oneToTen() const
    {
        std::vector<std::int32_t> keys(10);
        // Keys 1 to 10.
        std::iota(keys.begin(), keys.end(), 1);
        return keys;
    }
};

TEST_F(CursorTest, EmptyTableHasNoRowAtEitherEnd)
{
    Table table(db, "NUMBERS.DB");
    ASSERT_EQ(table.opened, dbi::ok);
    // A fresh cursor on an empty table is before the first row. Repeated next calls keep reporting
    // errEOF without moving anywhere.
    EXPECT_EQ(table.current(), dbi::errBOF);
    EXPECT_EQ(table.next(), dbi::errEOF);
    EXPECT_EQ(table.next(), dbi::errEOF);
    EXPECT_EQ(table.prior(), dbi::errBOF);
    EXPECT_EQ(DbiSetToEnd(table.cursor), dbi::ok);
    EXPECT_EQ(table.current(), dbi::errEOF);
    EXPECT_EQ(table.prior(), dbi::errBOF);
    // count is in and out: 5 rows asked for, 0 read, and errEOF reported.
    std::uint32_t count = 5;
    EXPECT_EQ(DbiReadBlock(table.cursor, &count, table.record.data()), dbi::errEOF);
    EXPECT_EQ(count, 0u);
}

TEST_F(CursorTest, PositionsAtBothEnds)
{
    // Appended out of order, so each read shows key order rather than insertion order.
    fill({20, 10, 30});
    Table table(db, "NUMBERS.DB");
    EXPECT_EQ(table.prior(), dbi::errBOF) << "a fresh cursor is before the first row";
    ASSERT_EQ(table.next(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 10);
    // A prior from the first row puts the cursor back before the first row, and current then
    // reports errBOF too.
    EXPECT_EQ(table.prior(), dbi::errBOF);
    EXPECT_EQ(table.current(), dbi::errBOF);
    ASSERT_EQ(table.next(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 10) << "next from before-first is the first row again";

    // After SetToEnd the cursor is past the last row. The first prior reads 30, not 20.
    EXPECT_EQ(DbiSetToEnd(table.cursor), dbi::ok);
    EXPECT_EQ(table.next(), dbi::errEOF);
    ASSERT_EQ(table.prior(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 30);
    ASSERT_EQ(table.prior(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 20);
    ASSERT_EQ(table.next(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 30);
    EXPECT_EQ(table.next(), dbi::errEOF);
    EXPECT_EQ(table.current(), dbi::errEOF);
    ASSERT_EQ(table.prior(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 30) << "prior from after-last is the last row";
}

TEST_F(CursorTest, RowsComeInAscendingKeyOrder)
{
    // Includes a large negative key, so the order must be signed and numeric.
    fill({5, -3, 100, 0, 42, -2000000000, 7});
    Table table(db, "NUMBERS.DB");
    EXPECT_EQ(table.walk(), (std::vector<std::int32_t>{-2000000000, -3, 0, 5, 7, 42, 100}));
}

TEST_F(CursorTest, StringKeysCompareByteByByteSoCaseMatters)
{
    // A second table whose primary index is the 10-character NAME string.
    Layout names{"NAMES.DB", {field("NAME", dbi::fldString, 10), field("N", dbi::fldInt32)}, {index("NAMES", {1})}};
    ASSERT_EQ(create(names), dbi::ok);
    Table table(db, "NAMES.DB");
    int n = 0;
    // The last non-empty name is two UTF-8 bytes above 0x7F, so a byte comparison must put it
    // after every ASCII name. The empty string must sort first.
    for (const char* name : {"b", "B", "a", "\xC3\xA4" /* a umlaut */, "A", "ab", "Ab", ""}) {
        // clear resets the record buffer so no field from the previous row carries over.
        table.clear();
        ASSERT_EQ(table.putString(1, name), dbi::ok);
        table.putInt(2, n++);
        ASSERT_EQ(table.append(), dbi::ok) << name;
    }
    // Code-point order: "" < "A" < "Ab" < "B" < "a" < "ab" < "b" < U+00E4.
    std::vector<std::string> order;
    ASSERT_EQ(DbiSetToBegin(table.cursor), dbi::ok);
    while (table.next() == dbi::ok) order.push_back(table.getString(1));
    EXPECT_EQ(order, (std::vector<std::string>{"", "A", "Ab", "B", "a", "ab", "b", "\xC3\xA4"}));
    table.clear();
    table.putString(1, "a");
    // "a" is already stored, so a second "a" is a key violation.
    EXPECT_EQ(table.append(), dbi::errKeyViolation);
    table.clear();
    table.putString(1, "AB");
    // "AB" differs from the stored "Ab" only in case, and it is accepted.
    EXPECT_EQ(table.append(), dbi::ok) << "keys differing only in case are different keys";
}

// DETAIL.DB has a two-field key (link, number). Nine rows are stored, with links 1-3 and numbers
// 0-2, appended out of order.
TEST_F(CursorTest, SetToKeyOnWholeAndPartialKeys)
{
    ASSERT_EQ(create(detailLayout()), dbi::ok);
    Table table(db, "DETAIL.DB");
    for (std::int32_t link : {3, 1, 2})
        for (std::int32_t number : {2, 0, 1}) {
            table.clear();
            table.putInt(1, link);
            table.putInt(2, number);
            ASSERT_EQ(table.append(), dbi::ok);
        }

    struct Row {
        const char* name;
        std::uint16_t condition;
        // 0 compares the whole key, and 1 compares only the link field.
        std::uint16_t fields;
        std::int32_t link, number;
        DbiResult result;
        std::int32_t nextLink, nextNumber;  // the row the following next reads; -1: end
    } rows[] = {
        {"whole key, present", dbi::searchEq, 0, 2, 1, dbi::ok, 2, 1},
        {"whole key, absent", dbi::searchEq, 0, 2, 7, dbi::errRecordNotFound, 3, 0},
        {"first field, present", dbi::searchEq, 1, 2, 99, dbi::ok, 2, 0},
        {"first field, absent", dbi::searchEq, 1, 0, 0, dbi::errRecordNotFound, 1, 0},
        {"first field, past the end", dbi::searchEq, 1, 4, 0, dbi::errRecordNotFound, -1, -1},
        {"greater, first field", dbi::searchGt, 1, 2, 0, dbi::ok, 3, 0},
        {"greater or equal, whole key", dbi::searchGeq, 0, 1, 2, dbi::ok, 1, 2},
        {"greater, whole key", dbi::searchGt, 0, 1, 2, dbi::ok, 2, 0},
    };
    std::vector<std::uint8_t> key(table.record.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The key buffer is zeroed for every row, so a field not set for this case cannot keep a
        // value from an earlier one.
        std::fill(key.begin(), key.end(), 0);
        // The key buffer is laid out as a record, so DbiPutField writes each key field into it.
        DbiPutField(table.cursor, 1, key.data(), &row.link);
        DbiPutField(table.cursor, 2, key.data(), &row.number);
        EXPECT_EQ(DbiSetToKey(table.cursor, row.condition, false, row.fields, 0, key.data()), row.result);
        if (row.nextLink < 0) {
            EXPECT_EQ(table.next(), dbi::errEOF);
            continue;
        }
        ASSERT_EQ(table.next(), dbi::ok);
        EXPECT_EQ(table.getInt(1), row.nextLink);
        EXPECT_EQ(table.getInt(2), row.nextNumber);
    }
    // Prior from a key position reads the row before the key.
    std::fill(key.begin(), key.end(), 0);
    std::int32_t link = 2;
    DbiPutField(table.cursor, 1, key.data(), &link);
    // Positioned at link 2 on the first field, prior reads the last row before it, (1, 2).
    ASSERT_EQ(DbiSetToKey(table.cursor, dbi::searchEq, false, 1, 0, key.data()), dbi::ok);
    ASSERT_EQ(table.prior(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 1);
    EXPECT_EQ(table.getInt(2), 2);
}

TEST_F(CursorTest, RecordForKeyReadsIntoTheKeyBuffer)
{
    fill({1, 2, 3});
    Table table(db, "NUMBERS.DB");
    table.clear();
    table.putInt(1, 2);
    // The key buffer and the output buffer are the same here. On success the found row overwrites
    // the key.
    ASSERT_EQ(DbiGetRecordForKey(table.cursor, false, 0, 0, table.record.data(), table.record.data()), dbi::ok);
    EXPECT_EQ(table.getString(2), "n2");
    // The lookup also moves the cursor, so next reads 3.
    ASSERT_EQ(table.next(), dbi::ok) << "the row found is the current one";
    EXPECT_EQ(table.getInt(1), 3);

    table.clear();
    table.putInt(1, 9);
    // Copied so the test can prove that a failed lookup writes nothing.
    std::vector<std::uint8_t> before = table.record;
    EXPECT_EQ(DbiGetRecordForKey(table.cursor, false, 0, 0, table.record.data(), table.record.data()),
              dbi::errRecordNotFound);
    EXPECT_EQ(table.record, before) << "a missing key leaves the buffer alone";
    // The cursor is still on 3 from the earlier next, so prior reads 2.
    ASSERT_EQ(table.prior(), dbi::ok) << "and the position";
    EXPECT_EQ(table.getInt(1), 2);
}

TEST_F(CursorTest, ReadBlockReadsConsecutiveRows)
{
    fill(oneToTen());
    Table table(db, "NUMBERS.DB");
    std::uint32_t size = table.props.recordSize;
    // Rows are written back to back, each recordSize bytes long.
    std::vector<std::uint8_t> block(size * 4);
    ASSERT_EQ(table.next(), dbi::ok);
    std::uint32_t count = 4;
    // The block read starts after the current row 1, so it reads 2, 3, 4 and 5.
    ASSERT_EQ(DbiReadBlock(table.cursor, &count, block.data()), dbi::ok);
    ASSERT_EQ(count, 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        std::int32_t number = 0;
        // DbiGetField reads from any buffer with this layout, here the i-th row of the block.
        DbiGetField(table.cursor, 1, block.data() + i * size, &number, nullptr);
        EXPECT_EQ(number, static_cast<std::int32_t>(i + 2));
    }
    ASSERT_EQ(table.current(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 5) << "the last row read is current";

    // The second read gets 6 to 9. The third finds only row 10, sets count to 1 and returns
    // errEOF.
    count = 4;
    EXPECT_EQ(DbiReadBlock(table.cursor, &count, block.data()), dbi::ok);
    count = 4;
    EXPECT_EQ(DbiReadBlock(table.cursor, &count, block.data()), dbi::errEOF);
    EXPECT_EQ(count, 1u) << "only row 10 was left";
    EXPECT_EQ(table.next(), dbi::errEOF);
}

TEST_F(CursorTest, RelativeMovesAndStaysAtTheEnds)
{
    fill(oneToTen());
    Table table(db, "NUMBERS.DB");
    // Moves count from the current position. From before the first row, +3 reads row 3, +4 reads
    // row 7, and -6 reads row 1.
    ASSERT_EQ(DbiGetRelativeRecord(table.cursor, 3, dbi::lockNone, table.record.data(), nullptr), dbi::ok);
    EXPECT_EQ(table.getInt(1), 3);
    ASSERT_EQ(DbiGetRelativeRecord(table.cursor, 4, dbi::lockNone, table.record.data(), nullptr), dbi::ok);
    EXPECT_EQ(table.getInt(1), 7);
    ASSERT_EQ(DbiGetRelativeRecord(table.cursor, -6, dbi::lockNone, table.record.data(), nullptr), dbi::ok);
    EXPECT_EQ(table.getInt(1), 1);
    EXPECT_EQ(DbiGetRelativeRecord(table.cursor, -1, dbi::lockNone, table.record.data(), nullptr), dbi::errBOF);
    // From row 1, +10 would be row 11, so the move fails with errEOF and the cursor stays on row
    // 1.
    EXPECT_EQ(DbiGetRelativeRecord(table.cursor, 10, dbi::lockNone, table.record.data(), nullptr), dbi::errEOF);
    // A move of 0 rereads the current row and shows where the failed move left the cursor.
    ASSERT_EQ(DbiGetRelativeRecord(table.cursor, 0, dbi::lockNone, table.record.data(), nullptr), dbi::ok);
    EXPECT_EQ(table.getInt(1), 1) << "a move past the end keeps the position";
}

TEST_F(CursorTest, BookmarksReturnToTheirRow)
{
    fill(oneToTen());
    // A second table of the same layout, to check that a bookmark is refused by another table's
    // cursor.
    ASSERT_EQ(create(numbersLayout("OTHER.DB")), dbi::ok);
    Table table(db, "NUMBERS.DB");
    std::vector<std::uint8_t> mark(table.props.bookmarkSize);
    EXPECT_EQ(table.props.bookmarkSize, dbi::bookmarkSize);
    // A fresh cursor has no current row to mark.
    EXPECT_EQ(DbiGetBookMark(table.cursor, mark.data()), dbi::errNoCurrentRecord);
    // Four nexts from before the first row land on row 4.
    for (int i = 0; i < 4; ++i) table.next();
    ASSERT_EQ(DbiGetBookMark(table.cursor, mark.data()), dbi::ok);
    // The walk moves the cursor away to the end before the bookmark returns it.
    table.walk();
    ASSERT_EQ(DbiSetToBookMark(table.cursor, mark.data()), dbi::ok);
    ASSERT_EQ(table.current(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 4);
    ASSERT_EQ(table.next(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 5);

    Table other(db, "OTHER.DB");
    EXPECT_EQ(DbiSetToBookMark(other.cursor, mark.data()), dbi::errInvalidBookmark);
    // A buffer of filler bytes is rejected as a bookmark, not read as a position.
    std::vector<std::uint8_t> garbage(mark.size(), 0x5A);
    EXPECT_EQ(DbiSetToBookMark(table.cursor, garbage.data()), dbi::errInvalidBookmark);

    ASSERT_EQ(DbiSetToBookMark(table.cursor, mark.data()), dbi::ok);
    ASSERT_EQ(table.remove(), dbi::ok);
    // Once the marked row is deleted, its bookmark reports errRecordNotFound rather than landing
    // on a neighbour.
    EXPECT_EQ(DbiSetToBookMark(table.cursor, mark.data()), dbi::errRecordNotFound);
}

TEST_F(CursorTest, AppendOfAnExistingKeyIsAKeyViolationAndChangesNothing)
{
    fill({1, 2, 3});
    Table table(db, "NUMBERS.DB");
    // Key 2 with a new name collides with the stored row.
    EXPECT_EQ(table.appendNumber(2, "changed"), dbi::errKeyViolation);
    // Pins the error's numeric value.
    EXPECT_EQ(dbi::errKeyViolation, 0x2601);
    EXPECT_EQ(table.walkAll(), (std::vector<std::int32_t>{1, 2, 3}));
    table.clear();
    table.putInt(1, 2);
    // The stored row still has "n2", so the refused append did not overwrite it.
    ASSERT_EQ(DbiGetRecordForKey(table.cursor, false, 0, 0, table.record.data(), table.record.data()), dbi::ok);
    EXPECT_EQ(table.getString(2), "n2");
    EXPECT_EQ(table.appendNumber(4), dbi::ok) << "the cursor writes on after a refused append";
}

TEST_F(CursorTest, ModifyAndDeleteTheCurrentRow)
{
    fill({1, 2, 3, 4});
    Table table(db, "NUMBERS.DB");
    // Before the first next there is no current row to modify or delete.
    EXPECT_EQ(table.modify(), dbi::errNoCurrentRecord);
    EXPECT_EQ(table.remove(), dbi::errNoCurrentRecord);
    // Two nexts land on row 2.
    table.next();
    table.next();
    ASSERT_EQ(table.putString(2, "two"), dbi::ok);
    ASSERT_EQ(table.modify(), dbi::ok);
    ASSERT_EQ(table.current(), dbi::ok);
    EXPECT_EQ(table.getString(2), "two");

    table.next();  // 3
    ASSERT_EQ(table.remove(), dbi::ok);
    // After a delete the cursor is between rows 2 and 4, with no current row.
    EXPECT_EQ(table.current(), dbi::errNoCurrentRecord);
    ASSERT_EQ(table.next(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 4) << "next after a delete is the following row";
    ASSERT_EQ(table.prior(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 2);
    ASSERT_EQ(table.remove(), dbi::ok);
    ASSERT_EQ(table.prior(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 1) << "prior after a delete is the preceding row";
    EXPECT_EQ(table.walkAll(), (std::vector<std::int32_t>{1, 4}));

    // A key change into an existing key is refused and keeps the row.
    table.clear();
    table.putInt(1, 4);
    ASSERT_EQ(DbiGetRecordForKey(table.cursor, false, 0, 0, table.record.data(), table.record.data()), dbi::ok);
    table.putInt(1, 1);
    EXPECT_EQ(table.modify(), dbi::errKeyViolation);
    table.putInt(1, 9);
    ASSERT_EQ(table.modify(), dbi::ok) << "a key change moves the row";
    EXPECT_EQ(table.walkAll(), (std::vector<std::int32_t>{1, 9}));
}

TEST_F(CursorTest, RangeWithBothEndsExcludedHoldsTheRowsBetween)
{
    fill(oneToTen());
    Table table(db, "NUMBERS.DB");
    // Each bound is a record-sized buffer whose key field holds the limit.
    std::vector<std::uint8_t> low(table.record.size()), high(table.record.size());
    struct Row {
        const char* name;
        std::int32_t low, high;
        bool includeLow, includeHigh;
        std::vector<std::int32_t> expected;
    } rows[] = {
        {"5 to 7 excluded", 5, 7, false, false, {6}},
        {"5 to 7 included", 5, 7, true, true, {5, 6, 7}},
        {"low included", 5, 7, true, false, {5, 6}},
        {"nothing between", 5, 6, false, false, {}},
        {"beyond the rows", 20, 30, false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DbiPutField(table.cursor, 1, low.data(), &row.low);
        DbiPutField(table.cursor, 1, high.data(), &row.high);
        // One key field per bound, each with its own include flag.
        ASSERT_EQ(DbiSetRange(table.cursor, false, 1, 0, low.data(), row.includeLow, 1, 0, high.data(), row.includeHigh),
                  dbi::ok);
        EXPECT_EQ(table.walk(), row.expected);
        // The same range walked from its end with prior must give the same rows.
        EXPECT_EQ(DbiSetToEnd(table.cursor), dbi::ok);
        std::vector<std::int32_t> backwards;
        while (table.prior() == dbi::ok) backwards.push_back(table.getInt(1));
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(backwards, row.expected);
    }
    // Resetting the range brings back all ten rows.
    ASSERT_EQ(DbiResetRange(table.cursor), dbi::ok);
    EXPECT_EQ(table.walkAll().size(), 10u);
    // An open end.
    std::int32_t from = 8;
    DbiPutField(table.cursor, 1, low.data(), &from);
    // A null high bound with 0 fields leaves the top open: everything above 8, so 9 and 10.
    ASSERT_EQ(DbiSetRange(table.cursor, false, 1, 0, low.data(), false, 0, 0, nullptr, false), dbi::ok);
    EXPECT_EQ(table.walk(), (std::vector<std::int32_t>{9, 10}));
}

TEST_F(CursorTest, AutoIncrementNumbersAreReadableAtOnceAndNeverReused)
{
    ASSERT_EQ(create(detailLayout()), dbi::ok);
    Table table(db, "DETAIL.DB");
    // add appends one detail row and returns field 3 as the engine fills it in. A given value of 0
    // asks for the counter.
    auto add = [&](std::int32_t number, std::int32_t given) {
        table.clear();
        table.putInt(1, 1);
        table.putInt(2, number);
        table.putInt(3, given);
        EXPECT_EQ(table.append(), dbi::ok);
        EXPECT_EQ(table.current(), dbi::ok);
        return table.getInt(3);
    };
    // Counting starts at 1, and the second row gets 2.
    EXPECT_EQ(add(0, 0), 1);
    EXPECT_EQ(add(1, 0), 2);
    EXPECT_EQ(add(2, 100), 100) << "a given number is kept";
    EXPECT_EQ(add(3, 0), 101) << "and the counter moves past it";
    // Removes the current row, the one that got 101.
    ASSERT_EQ(table.remove(), dbi::ok);
    EXPECT_EQ(add(4, 0), 102) << "a deleted row's number is not given again";
    // The cursor is closed before the table is emptied.
    ASSERT_EQ(table.close(), dbi::ok);
    ASSERT_EQ(DbiEmptyTable(db, nullptr, "DETAIL.DB", "PARADOX"), dbi::ok);
    Table again(db, "DETAIL.DB");
    again.clear();
    again.putInt(1, 1);
    ASSERT_EQ(again.append(), dbi::ok);
    ASSERT_EQ(again.current(), dbi::ok);
    // The counter is kept through DbiEmptyTable: 102 was the last number given, so the next is
    // 103.
    EXPECT_EQ(again.getInt(3), 103) << "nor after the table was emptied";
}

TEST_F(CursorTest, AWalkSeesEveryRowOnceWhileAnotherCursorRewritesThem)
{
    // Keys 0 to 199.
    std::vector<std::int32_t> keys(200);
    std::iota(keys.begin(), keys.end(), 0);
    fill(keys);
    Table walker(db, "NUMBERS.DB");
    // Two cursors on one table. The writer changes the rows around the walker's position while the
    // walker goes on reading.
    Table writer(db, "NUMBERS.DB");
    std::vector<std::int32_t> seen;
    while (walker.next() == dbi::ok) {
        std::int32_t key = walker.getInt(1);
        seen.push_back(key);
        // Rows hold key / 2 in field 3. The writer rewrites the row ahead with (key + 1) / 2 -
        // 0.5, which is the same key / 2, so the read must see that value.
        ASSERT_DOUBLE_EQ(walker.getDouble(3), key / 2.0) << "rows ahead are read after their rewrite";
        // Rewrite this row and the next one; remove the one after that.
        for (std::int32_t target : {key, key + 1}) {
            writer.clear();
            writer.putInt(1, target);
            // The target is skipped when it does not exist, as for key 199 + 1 or a row already
            // removed.
            if (DbiGetRecordForKey(writer.cursor, false, 0, 0, writer.record.data(), writer.record.data()) != dbi::ok)
                continue;
            // The walker's own row gets -1, so by the end every row it visited must hold -1.
            writer.putDouble(3, target == key ? -1.0 : (target + 1) / 2.0 - 0.5);
            ASSERT_EQ(writer.modify(), dbi::ok);
        }
        // Every tenth key removes the row two ahead. Key 0 removes 2, key 10 removes 12, and so on
        // up to key 190 removing 192.
        if (key % 10 == 0) {
            writer.clear();
            writer.putInt(1, key + 2);
            if (DbiGetRecordForKey(writer.cursor, false, 0, 0, writer.record.data(), writer.record.data()) == dbi::ok) {
                ASSERT_EQ(writer.remove(), dbi::ok);
            }
        }
    }
    std::vector<std::int32_t> expected;
    for (std::int32_t key : keys)
        if (key < 2 || (key - 2) % 10 != 0) expected.push_back(key);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(writer.walkAll(), expected);
    ASSERT_EQ(DbiSetToBegin(writer.cursor), dbi::ok);
    while (writer.next() == dbi::ok) EXPECT_EQ(writer.getDouble(3), -1.0) << writer.getInt(1);
}

TEST_F(CursorTest, FiltersLimitTheRowsAndKeepThePosition)
{
    fill(oneToTen());
    Table table(db, "NUMBERS.DB");
    DbiFilterHandle big = nullptr, notSeven = nullptr;
    // Adding a filter does not apply it. Until DbiActivateFilter is called, all ten rows show.
    ASSERT_EQ(DbiAddFilter(table.cursor, 0, 1, false, "NUMBER > 4", nullptr, &big), dbi::ok);
    EXPECT_EQ(table.walkAll().size(), 10u) << "a filter works once activated";
    ASSERT_EQ(DbiActivateFilter(table.cursor, big), dbi::ok);
    EXPECT_EQ(table.walkAll(), (std::vector<std::int32_t>{5, 6, 7, 8, 9, 10}));
    // Field 3 holds key / 2, so VALUE >= 4.5 means keys 9 and up. Together with NUMBER > 4 and not
    // 'n7', this leaves 5, 6 and 8.
    ASSERT_EQ(DbiAddFilter(table.cursor, 0, 1, false, "NOT (NAME = 'n7' OR \"VALUE\" >= 4.5)", nullptr, &notSeven),
              dbi::ok);
    ASSERT_EQ(DbiActivateFilter(table.cursor, notSeven), dbi::ok);
    EXPECT_EQ(table.walkAll(), (std::vector<std::int32_t>{5, 6, 8}));
    // With big off, notSeven alone leaves 1 to 6 and 8.
    ASSERT_EQ(DbiDeactivateFilter(table.cursor, big), dbi::ok);
    // Two nexts put the cursor on row 2 under notSeven.
    ASSERT_EQ(DbiSetToBegin(table.cursor), dbi::ok);
    table.next();
    table.next();
    ASSERT_EQ(DbiDropFilter(table.cursor, notSeven), dbi::ok);
    // Dropping the active filter keeps the cursor on row 2, so the walk continues with 3.
    EXPECT_EQ(table.walk(), (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8, 9, 10})) << "from the position held";
    EXPECT_EQ(DbiDropFilter(table.cursor, notSeven), dbi::errNoSuchFilter);
    DbiFilterHandle callbackFilter = nullptr;
    // Any callback is refused with errNotSupported, even when the expression alone would be
    // accepted.
    EXPECT_EQ(DbiAddFilter(table.cursor, 0, 1, false, "NUMBER > 1", [](std::uint32_t, const std::uint8_t*, std::int32_t) { return 1; },
                           &callbackFilter),
              dbi::errNotSupported);
}

TEST_F(CursorTest, LinkedDetailShowsTheMastersRowsOnly)
{
    fill({1, 2, 3});
    ASSERT_EQ(create(detailLayout()), dbi::ok);
    {
        Table details(db, "DETAIL.DB");
        // Link 1 gets number 0, and the first link 3 gets 0, 1 and 2. The later link-3 passes
        // collide on (3, 0) and break at once, so four detail rows exist.
        for (std::int32_t link : {1, 3, 3, 3})
            for (std::int32_t number = 0; number < link; ++number) {
                details.clear();
                details.putInt(1, link);
                details.putInt(2, number);
                if (details.append() != dbi::ok) break;
            }
    }
    Table master(db, "NUMBERS.DB");
    Table detail(db, "DETAIL.DB");
    std::uint16_t masterField = 1, detailField = 1;
    // Linking before both cursors are in link mode is refused.
    EXPECT_EQ(DbiLinkDetail(master.cursor, detail.cursor, 1, &masterField, &detailField), dbi::errNotInLinkMode);
    ASSERT_EQ(DbiBeginLinkMode(&master.cursor), dbi::ok);
    ASSERT_EQ(DbiBeginLinkMode(&detail.cursor), dbi::ok);
    // A cursor cannot be its own master.
    EXPECT_EQ(DbiLinkDetail(detail.cursor, detail.cursor, 1, &masterField, &detailField), dbi::errInvalidLink);
    ASSERT_EQ(DbiLinkDetail(master.cursor, detail.cursor, 1, &masterField, &detailField), dbi::ok);

    // While the master has no current row, the detail shows no rows.
    EXPECT_EQ(detail.walkAll(2), (std::vector<std::int32_t>{})) << "the master is before its first row";
    master.next();
    EXPECT_EQ(detail.walkAll(2), (std::vector<std::int32_t>{0}));
    master.next();
    // Master row 2 has no details.
    EXPECT_EQ(detail.walkAll(2), (std::vector<std::int32_t>{}));
    master.next();
    // Master row 3: two nexts reach number 1.
    ASSERT_EQ(detail.next(), dbi::ok);
    ASSERT_EQ(detail.next(), dbi::ok);
    EXPECT_EQ(detail.getInt(2), 1);
    // Moving the master away and back resets the detail to before its first row, even though the
    // master row is the same.
    master.prior();
    master.next();
    ASSERT_EQ(detail.next(), dbi::ok) << "a master move puts the detail before its first row";
    EXPECT_EQ(detail.getInt(2), 0);
    EXPECT_EQ(detail.walk(2), (std::vector<std::int32_t>{1, 2}));

    ASSERT_EQ(DbiUnlinkDetail(detail.cursor), dbi::ok);
    EXPECT_EQ(DbiUnlinkDetail(detail.cursor), dbi::errInvalidLink);
    ASSERT_EQ(DbiEndLinkMode(&detail.cursor), dbi::ok);
    ASSERT_EQ(DbiEndLinkMode(&master.cursor), dbi::ok);
    // Unlinked and out of link mode, the detail shows all four rows again.
    EXPECT_EQ(detail.walkAll(2).size(), 4u);
}

TEST_F(CursorTest, IndexesAddSwitchAndDelete)
{
    fill({1, 2, 3, 4});
    Table table(db, "NUMBERS.DB");
    // Names d, b, c and b, so "b" appears twice.
    for (auto [key, name] : {std::pair{1, "d"}, {2, "b"}, {3, "c"}, {4, "b"}}) {
        table.clear();
        table.putInt(1, key);
        ASSERT_EQ(DbiGetRecordForKey(table.cursor, false, 0, 0, table.record.data(), table.record.data()), dbi::ok);
        table.putString(2, name);
        ASSERT_EQ(table.modify(), dbi::ok);
    }
    DbiIndexDesc unique = index("UNIQUE NAME", {2}, false, true);
    // A unique index on NAME fails on the two "b" rows.
    EXPECT_EQ(DbiAddIndex(db, table.cursor, nullptr, nullptr, &unique, nullptr), dbi::errKeyViolation);
    DbiIndexDesc byName = index("BYNAME", {2}, false, false);
    ASSERT_EQ(DbiAddIndex(db, table.cursor, nullptr, nullptr, &byName, nullptr), dbi::ok);
    EXPECT_EQ(DbiAddIndex(db, table.cursor, nullptr, nullptr, &byName, nullptr), dbi::errIndexExists);

    table.clear();
    table.putInt(1, 3);
    ASSERT_EQ(DbiGetRecordForKey(table.cursor, false, 0, 0, table.record.data(), table.record.data()), dbi::ok);
    // The last argument true keeps the current row, key 3, through the switch.
    ASSERT_EQ(DbiSwitchToIndex(&table.cursor, "BYNAME", nullptr, 0, true), dbi::ok);
    ASSERT_EQ(table.current(), dbi::ok);
    EXPECT_EQ(table.getInt(1), 3) << "the current row is kept";
    // By name, only "d" (key 1) follows "c".
    EXPECT_EQ(table.walk(), (std::vector<std::int32_t>{1}));
    // b(2) and b(4) keep the order they were added, then c(3) and d(1).
    EXPECT_EQ(table.walkAll(), (std::vector<std::int32_t>{2, 4, 3, 1})) << "equal names in the order added";
    // An index the cursor is using cannot be deleted, and neither can the primary one.
    EXPECT_EQ(DbiDeleteIndex(db, nullptr, "NUMBERS.DB", nullptr, "BYNAME", nullptr, 0), dbi::errIndexInUse);
    EXPECT_EQ(DbiDeleteIndex(db, nullptr, "NUMBERS.DB", nullptr, "NUMBERS", nullptr, 0), dbi::errPrimaryIndex);
    // A null name switches back to the primary index.
    ASSERT_EQ(DbiSwitchToIndex(&table.cursor, nullptr, nullptr, 0, false), dbi::ok);
    EXPECT_EQ(table.walk(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    ASSERT_EQ(DbiDeleteIndex(db, nullptr, "NUMBERS.DB", nullptr, "BYNAME", nullptr, 0), dbi::ok);
    EXPECT_EQ(DbiSwitchToIndex(&table.cursor, "BYNAME", nullptr, 0, false), dbi::errNoSuchIndex);
    ASSERT_EQ(table.close(), dbi::ok);
    Table reopened(db, "NUMBERS.DB");
    // Only the primary index is left after reopening.
    EXPECT_EQ(reopened.props.indexCount, 1);
}

TEST_F(CursorTest, DescendingAndCaseInsensitiveIndexesOrderAndSearchTheirWay)
{
    // The primary index is on N. NOCASE is on NAME and DOWN is on N, and the two flags are set
    // below before create.
    Layout names{"NAMES.DB",
                 {field("NAME", dbi::fldString, 10), field("N", dbi::fldInt32)},
                 {index("BYN", {2}), index("NOCASE", {1}, false, false), index("DOWN", {2}, false, false)}};
    names.indexes[1].caseInsensitive = true;
    names.indexes[2].descending = true;
    ASSERT_EQ(create(names), dbi::ok);
    Table table(db, "NAMES.DB");
    std::int32_t n = 0;
    // N runs 0 to 4 in this order.
    for (const char* name : {"beta", "Alpha", "alpha", "Beta", "gamma"}) {
        table.clear();
        table.putString(1, name);
        table.putInt(2, n++);
        ASSERT_EQ(table.append(), dbi::ok);
    }
    ASSERT_EQ(DbiSwitchToIndex(&table.cursor, "DOWN", nullptr, 0, false), dbi::ok);
    EXPECT_EQ(table.walk(2), (std::vector<std::int32_t>{4, 3, 2, 1, 0}));
    std::vector<std::uint8_t> key(table.record.size());
    std::int32_t two = 2;
    DbiPutField(table.cursor, 2, key.data(), &two);
    // On the descending index, the search for N = 2 places the cursor so that the walk reads 2 and
    // then moves downward.
    ASSERT_EQ(DbiSetToKey(table.cursor, dbi::searchEq, false, 0, 0, key.data()), dbi::ok);
    EXPECT_EQ(table.walk(2), (std::vector<std::int32_t>{2, 1, 0})) << "a descending walk goes down from the key";

    ASSERT_EQ(DbiSwitchToIndex(&table.cursor, "NOCASE", nullptr, 0, false), dbi::ok);
    std::vector<std::string> order;
    while (table.next() == dbi::ok) order.push_back(table.getString(1));
    // Names that differ only in case keep the order they were added: Alpha (1) before alpha (2),
    // and beta (0) before Beta (3).
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alpha", "beta", "Beta", "gamma"}))
        << "equal ignoring case, in the order added";
    std::fill(key.begin(), key.end(), 0);
    // "BETA" matches the first of beta and Beta under this index, which is beta.
    DbiPutField(table.cursor, 1, key.data(), "BETA");
    ASSERT_EQ(DbiGetRecordForKey(table.cursor, false, 0, 0, key.data(), table.record.data()), dbi::ok);
    EXPECT_EQ(table.getString(1), "beta");
}

TEST_F(CursorTest, TheCurrentRowIsReadAgainAfterAnotherCursorChangedIt)
{
    fill({1, 2});
    Table reader(db, "NUMBERS.DB");
    Table writer(db, "NUMBERS.DB");
    ASSERT_EQ(reader.next(), dbi::ok);
    ASSERT_EQ(writer.next(), dbi::ok);
    writer.putString(2, "changed");
    ASSERT_EQ(writer.modify(), dbi::ok);
    // current rereads the row, so the writer's modify shows.
    ASSERT_EQ(reader.current(), dbi::ok);
    EXPECT_EQ(reader.getString(2), "changed");
    ASSERT_EQ(writer.remove(), dbi::ok);
    // After the other cursor deletes the row, the reader has no current row, and next moves on to
    // 2.
    EXPECT_EQ(reader.current(), dbi::errNoCurrentRecord);
    ASSERT_EQ(reader.next(), dbi::ok);
    EXPECT_EQ(reader.getInt(1), 2);
    reader.clear();
    reader.putInt(1, 0);
    // Key 0 is inserted from where the reader stands, and it goes first in key order.
    ASSERT_EQ(DbiInsertRecord(reader.cursor, dbi::lockNone, reader.record.data()), dbi::ok);
    EXPECT_EQ(reader.walkAll(), (std::vector<std::int32_t>{0, 2})) << "an inserted row takes its place by key";
}

// Memo tests on DETAIL.DB, whose field 4 is the memo.
class MemoTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(create(detailLayout()), dbi::ok);
    }

    // Stores a memo the way a record write does: append, read back, open, put, modify, free.
    void store(Table& table, std::int32_t number, const std::string& text)
    {
        // Key (1, number), with the new row read back by current before its memo is opened.
        table.clear();
        table.putInt(1, 1);
        table.putInt(2, number);
        ASSERT_EQ(table.append(), dbi::ok);
        ASSERT_EQ(table.current(), dbi::ok);
        ASSERT_EQ(DbiOpenBlob(table.cursor, table.record.data(), 4, dbi::openReadWrite), dbi::ok);
        ASSERT_EQ(DbiPutBlob(table.cursor, table.record.data(), 4, 0, static_cast<std::uint32_t>(text.size()),
                             reinterpret_cast<const std::uint8_t*>(text.data())),
                  dbi::ok);
        // The blob's contents are stored with this modify. Freeing the blob without it drops them,
        // as the last test shows.
        ASSERT_EQ(table.modify(), dbi::ok);
        ASSERT_EQ(DbiFreeBlob(table.cursor, table.record.data(), 4), dbi::ok);
    }

    std::string read(Table& table, std::int32_t number)
    {
        table.clear();
        table.putInt(1, 1);
        table.putInt(2, number);
        EXPECT_EQ(DbiGetRecordForKey(table.cursor, false, 0, 0, table.record.data(), table.record.data()), dbi::ok);
        EXPECT_EQ(DbiOpenBlob(table.cursor, table.record.data(), 4, dbi::openReadWrite), dbi::ok);
        // The size is preset to a nonzero value, so a read that did not set it would not compare
        // equal to an empty memo.
        std::uint32_t size = 0xFFFF;
        EXPECT_EQ(DbiGetBlobSize(table.cursor, table.record.data(), 4, &size), dbi::ok);
        std::string text(size, '\0');
        std::uint32_t got = 0;
        EXPECT_EQ(DbiGetBlob(table.cursor, table.record.data(), 4, 0, size, reinterpret_cast<std::uint8_t*>(text.data()), &got),
                  dbi::ok);
        // One read must return the whole memo.
        EXPECT_EQ(got, size);
        EXPECT_EQ(DbiFreeBlob(table.cursor, table.record.data(), 4), dbi::ok);
        return text;
    }
};

TEST_F(MemoTest, MemosOfAnySizeComeBackWhole)
{
    std::string big(70000, '\0');
    // Bytes follow a pattern of letters, so a shifted or truncated chunk would not compare equal.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i * 7 % 26);
    struct Row {
        const char* name;
        std::string text;
    } rows[] = {{"empty", ""}, {"short, with its terminator", std::string("note", 5)}, {"above 65536 bytes", big}};
    Table table(db, "DETAIL.DB");
    std::int32_t number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store(table, number, row.text);
        EXPECT_EQ(read(table, number), row.text);
        ++number;
    }
    ASSERT_EQ(table.close(), dbi::ok);
    // Reading after a reopen shows that the memo was written to the table, not only kept in the
    // cursor.
    Table reopened(db, "DETAIL.DB");
    EXPECT_EQ(read(reopened, 2), big);
    std::uint32_t size = 0;
    // The four bytes at offset 20 of the record buffer must equal 70000.
    std::memcpy(&size, reopened.record.data() + 8 + 12, sizeof size);
    EXPECT_EQ(size, big.size()) << "the record buffer holds the memo's size";
}

TEST_F(MemoTest, ANewTextReplacesTheWholeMemoAndUnsavedChangesAreDropped)
{
    Table table(db, "DETAIL.DB");
    store(table, 0, "a long first text");
    store(table, 1, "other");
    table.clear();
    table.putInt(1, 1);
    table.putInt(2, 0);
    ASSERT_EQ(DbiGetRecordForKey(table.cursor, false, 0, 0, table.record.data(), table.record.data()), dbi::ok);
    ASSERT_EQ(DbiOpenBlob(table.cursor, table.record.data(), 4, dbi::openReadWrite), dbi::ok);
    // A second open of the same field while it is open is refused.
    EXPECT_EQ(DbiOpenBlob(table.cursor, table.record.data(), 4, dbi::openReadWrite), dbi::errBlobAlreadyOpen);
    const std::string shorter = "short";
    // Five bytes at offset 0 of the 17-byte memo. After the modify the memo is just "short", with
    // no tail left from the old text.
    ASSERT_EQ(DbiPutBlob(table.cursor, table.record.data(), 4, 0, 5, reinterpret_cast<const std::uint8_t*>(shorter.data())),
              dbi::ok);
    ASSERT_EQ(table.modify(), dbi::ok);
    ASSERT_EQ(DbiFreeBlob(table.cursor, table.record.data(), 4), dbi::ok);
    EXPECT_EQ(read(table, 0), "short");

    table.clear();
    table.putInt(1, 1);
    table.putInt(2, 1);
    ASSERT_EQ(DbiGetRecordForKey(table.cursor, false, 0, 0, table.record.data(), table.record.data()), dbi::ok);
    // Opened read-only, the memo refuses writes.
    ASSERT_EQ(DbiOpenBlob(table.cursor, table.record.data(), 4, dbi::openReadOnly), dbi::ok);
    EXPECT_EQ(DbiPutBlob(table.cursor, table.record.data(), 4, 0, 5, reinterpret_cast<const std::uint8_t*>(shorter.data())),
              dbi::errBlobReadOnly);
    std::uint8_t byte = 0;
    // "other" is 5 bytes long, so offset 6 is beyond it.
    EXPECT_EQ(DbiGetBlob(table.cursor, table.record.data(), 4, 6, 1, &byte, nullptr), dbi::errInvalidBlobOffset);
    ASSERT_EQ(DbiFreeBlob(table.cursor, table.record.data(), 4), dbi::ok);
    // Freeing twice reports that the memo is not open.
    EXPECT_EQ(DbiFreeBlob(table.cursor, table.record.data(), 4), dbi::errBlobNotOpen);
    ASSERT_EQ(DbiOpenBlob(table.cursor, table.record.data(), 4, dbi::openReadWrite), dbi::ok);
    ASSERT_EQ(DbiPutBlob(table.cursor, table.record.data(), 4, 0, 5, reinterpret_cast<const std::uint8_t*>(shorter.data())),
              dbi::ok);
    ASSERT_EQ(DbiFreeBlob(table.cursor, table.record.data(), 4), dbi::ok);
    EXPECT_EQ(read(table, 1), "other") << "a memo freed without a modify is not stored";
    // Field 1 is not a memo field, so opening it as a blob is refused.
    EXPECT_EQ(DbiOpenBlob(table.cursor, table.record.data(), 1, dbi::openReadWrite), dbi::errFieldType);
}

} // namespace
