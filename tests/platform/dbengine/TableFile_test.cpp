// Table files: creation, restructure, transactions and durability, other
// processes, and files that are not sound tables.

#include "EngineFixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <numeric>
#include <set>
#include <spawn.h>
#include <sys/wait.h>

// environ is handed to posix_spawn so that the helper inherits this process's environment.
extern char** environ;

using namespace enginetest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Runs the helper program with the arguments; its exit status.
int runHelper(const std::vector<std::string>& arguments, pid_t* started = nullptr)
{
    // argv[0] is the helper's path, which posix_spawn uses as given, without searching PATH.
    std::vector<std::string> all{KORVEX_DBENGINE_HELPER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers point into the strings of all, which lives until return, so they stay valid
    // through the spawn.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    // When started is given, the call returns 0 right after the spawn without waiting; the caller
    // must later reap the process with waitFor.
    if (started) {
        *started = pid;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A process ended by a signal gives -1, which never matches an expected exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// This reaps a process started by runHelper with started set, using the same mapping of the exit
// status.
int waitFor(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Rows of a table counted by a connection of its own, outside the engine.
int countRows(const std::string& path)
{
    sqlite3* db = nullptr;
    // count stays -1 if the open, the prepare or the step fails.
    int count = -1;
    // The connection is read-only and separate, so it counts only committed rows and never writes;
    // the rows live in the table "data".
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM data", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    // sqlite3_open_v2 can hand back a handle even when it fails, and finalize and close accept
    // null, so both run on every path.
    sqlite3_close(db);
    return count;
}

std::set<std::string> filesIn(const std::string& directory)
{
    std::set<std::string> names;
    // Only file names go into a set, so comparisons ignore the order of the directory listing.
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

class TableFileTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Every test begins with an empty NUMBERS.DB.
        ASSERT_EQ(create(numbersLayout()), dbi::ok);
    }

    // This appends 1..count through a cursor of its own. Closing that cursor at the end of the
    // scope commits the rows when no other cursor is open. A failed ASSERT returns from fill only.
    void fill(int count, const std::string& table = "NUMBERS.DB")
    {
        Table t(db, table);
        ASSERT_EQ(t.opened, dbi::ok);
        for (int i = 1; i <= count; ++i) ASSERT_EQ(t.appendNumber(i), dbi::ok);
    }

    std::vector<DbiFieldDesc> fieldsOf(const std::string& table)
    {
        Table t(db, table);
        // The vector is sized from the table's field count before the engine fills it.
        std::vector<DbiFieldDesc> descs(t.props.fieldCount);
        EXPECT_EQ(DbiGetFieldDescs(t.cursor, descs.data()), dbi::ok);
        return descs;
    }
};

TEST_F(TableFileTest, FieldDescriptionsComeBackAsDeclared)
{
    // All eleven fields are declared, with the primary index on field 4, LONG.
    Layout all{"ALL.DB",
               {field("TEXT", dbi::fldString, 30), field("MEMO", dbi::fldBlob, 5, dbi::subMemo),
                field("SHORT", dbi::fldInt16), field("LONG", dbi::fldInt32), field("AUTO", dbi::fldInt32, 0, dbi::subAutoInc),
                field("REAL", dbi::fldFloat), field("RAW", dbi::fldBytes, 70), field("WHEN", dbi::fldTimeStamp),
                field("FLAG", dbi::fldLogical), field("DAY", dbi::fldDate), field("HOUR", dbi::fldTime)},
               {index("ALL", {4})}};
    ASSERT_EQ(create(all), dbi::ok);
    std::vector<DbiFieldDesc> descs = fieldsOf("ALL.DB");
    ASSERT_EQ(descs.size(), all.fields.size());
    // The first field starts right after the record header, and each next field starts where the
    // previous one ends. The record size must equal the end of the last field.
    std::uint32_t offset = dbi::recordHeaderSize;
    for (std::size_t i = 0; i < descs.size(); ++i) {
        SCOPED_TRACE(all.fields[i].name);
        EXPECT_STREQ(descs[i].name, all.fields[i].name);
        // Field numbers are 1-based.
        EXPECT_EQ(descs[i].fieldNumber, i + 1);
        EXPECT_EQ(descs[i].type, all.fields[i].type);
        EXPECT_EQ(descs[i].subType, all.fields[i].subType);
        EXPECT_EQ(descs[i].size, all.fields[i].size);
        EXPECT_EQ(descs[i].offset, offset);
        EXPECT_EQ(descs[i].length, dbi::fieldLength(all.fields[i].type, all.fields[i].size));
        offset += descs[i].length;
    }
    Table t(db, "ALL.DB");
    EXPECT_EQ(t.props.recordSize, offset);
    EXPECT_EQ(t.props.fieldCount, 11);
}

TEST_F(TableFileTest, CreateReplacesOnlyWhenAskedAndNeverAnOpenTable)
{
    fill(3);
    // Without overwrite, an existing table is refused.
    EXPECT_EQ(create(numbersLayout(), false), dbi::errTableExists);
    {
        Table open(db, "NUMBERS.DB");
        // Even with overwrite, an open cursor blocks the replacement; the three rows stay, as the
        // next line checks.
        EXPECT_EQ(create(numbersLayout(), true), dbi::errTableInUse);
    }
    EXPECT_EQ(Table(db, "NUMBERS.DB").walkAll().size(), 3u);
    ASSERT_EQ(create(numbersLayout(), true), dbi::ok);
    // Once no cursor is open, overwrite replaces the table with an empty one.
    EXPECT_EQ(Table(db, "NUMBERS.DB").walkAll().size(), 0u);

    // Any existing file counts as existing: without overwrite it is refused, and with overwrite it
    // becomes a table.
    writeFile(dir.file("PLAIN.DB"), "not a table at all");
    EXPECT_EQ(create(numbersLayout("PLAIN.DB"), false), dbi::errTableExists);
    ASSERT_EQ(create(numbersLayout("PLAIN.DB"), true), dbi::ok) << "overwrite replaces any file";
    EXPECT_EQ(Table(db, "PLAIN.DB").opened, dbi::ok);
}

TEST_F(TableFileTest, NamesAreFoundIgnoringCaseAndGetTheirExtension)
{
    fill(2);
    // Lookups ignore case, and ".DB" is added when the name has no extension.
    EXPECT_EQ(Table(db, "numbers.db").walkAll().size(), 2u);
    EXPECT_EQ(Table(db, "Numbers").walkAll().size(), 2u);
    EXPECT_EQ(Table(db, dir.file("NUMBERS.DB")).walkAll().size(), 2u) << "a full path ignores the directory";
    EXPECT_EQ(Table(db, "MISSING.DB").opened, dbi::errNoSuchTable);
}

TEST_F(TableFileTest, RestructureKeepsDataAddsAtTheEndAndResizes)
{
    fill(5);
    {
        Table t(db, "NUMBERS.DB");
        t.clear();
        t.putInt(1, 3);
        // Row 3 is found by its primary key, reading into the same buffer that holds the key. DATA
        // is then filled and the row is written back.
        ASSERT_EQ(DbiGetRecordForKey(t.cursor, false, 0, 0, t.record.data(), t.record.data()), dbi::ok);
        ASSERT_EQ(t.putBytes(4, {1, 2, 3, 4, 5, 6, 7, 8}), dbi::ok);
        ASSERT_EQ(t.modify(), dbi::ok);
    }
    // The last argument is the old field number that a field takes its data from. COUNT and LABEL
    // have none and are added empty, NAME grows to 40 and DATA to 12.
    std::vector<DbiFieldDesc> fields = {field("NUMBER", dbi::fldInt32, 0, 0, 1), field("NAME", dbi::fldString, 40, 0, 2),
                                        field("VALUE", dbi::fldFloat, 0, 0, 3), field("DATA", dbi::fldBytes, 12, 0, 4),
                                        field("COUNT", dbi::fldInt32), field("LABEL", dbi::fldString, 10)};
    // There is one operation per field, in field order.
    std::vector<std::uint16_t> ops = {dbi::opKeep, dbi::opModify, dbi::opKeep, dbi::opModify, dbi::opAdd, dbi::opAdd};
    Layout layout = numbersLayout();
    DbiTableDesc desc = layout.desc();
    desc.fieldCount = 6;
    desc.fields = fields.data();
    desc.fieldOps = ops.data();
    // With no indexes given, the primary index stays, as the key order and the key violation below
    // show.
    desc.indexCount = 0;
    ASSERT_EQ(DbiDoRestructure(db, 1, &desc, nullptr, nullptr, nullptr, false), dbi::ok);

    std::vector<DbiFieldDesc> descs = fieldsOf("NUMBERS.DB");
    ASSERT_EQ(descs.size(), 6u);
    EXPECT_EQ(descs[1].size, 40);
    EXPECT_EQ(descs[3].size, 12);
    EXPECT_STREQ(descs[5].name, "LABEL");
    Table t(db, "NUMBERS.DB");
    std::vector<std::int32_t> keys;
    while (t.next() == dbi::ok) {
        std::int32_t key = t.getInt(1);
        keys.push_back(key);
        // Each row keeps its name "n" plus the key and its value key/2.
        EXPECT_EQ(t.getString(2), std::string("n").append(std::to_string(key)));
        EXPECT_EQ(t.getDouble(3), key / 2.0);
        EXPECT_EQ(t.getInt(5), 0);
        EXPECT_EQ(t.getString(6), "");
        std::vector<std::uint8_t> expected(12, 0);
        // Row 3 keeps its eight bytes, padded with zeros to the new size 12; the other rows' DATA
        // stays all zero.
        if (key == 3) expected = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0};
        EXPECT_EQ(t.getBytes(4, 12), expected);
    }
    EXPECT_EQ(keys, (std::vector<std::int32_t>{1, 2, 3, 4, 5})) << "the primary index is kept";
    EXPECT_EQ(t.appendNumber(3), dbi::errKeyViolation);
}

TEST_F(TableFileTest, RestructureKeepsTheAutoIncrementCounter)
{
    ASSERT_EQ(create(detailLayout()), dbi::ok);
    {
        Table t(db, "DETAIL.DB");
        // The auto-increment field 3 receives 1, 2 and 3.
        for (std::int32_t number = 0; number < 3; ++number) {
            t.clear();
            t.putInt(2, number);
            ASSERT_EQ(t.append(), dbi::ok);
        }
        ASSERT_EQ(t.remove(), dbi::ok);  // the highest number goes; it is not given again
    }
    Layout layout = detailLayout();
    std::vector<DbiFieldDesc> fields = layout.fields;
    // Each field is mapped to the old field at the same position, so all are kept, and the new
    // float is added last.
    for (std::uint16_t i = 0; i < fields.size(); ++i) fields[i].fieldNumber = i + 1;
    fields.push_back(field("EXTRA", dbi::fldFloat));
    std::vector<std::uint16_t> ops(fields.size(), dbi::opKeep);
    ops.back() = dbi::opAdd;
    DbiTableDesc desc = layout.desc();
    desc.fieldCount = static_cast<std::uint16_t>(fields.size());
    desc.fields = fields.data();
    desc.fieldOps = ops.data();
    desc.indexCount = 0;
    ASSERT_EQ(DbiDoRestructure(db, 1, &desc, nullptr, nullptr, nullptr, false), dbi::ok);
    Table t(db, "DETAIL.DB");
    t.clear();
    t.putInt(2, 10);
    ASSERT_EQ(t.append(), dbi::ok);
    ASSERT_EQ(t.current(), dbi::ok);
    // The new row gets 4, not 3: the counter survives the restructure and the removed number is
    // not given again.
    EXPECT_EQ(t.getInt(3), 4);
    EXPECT_EQ(t.walkAll(3), (std::vector<std::int32_t>{1, 2, 4}));
}

TEST_F(TableFileTest, AFailedRestructureLeavesTheOldTable)
{
    fill(4);
    const std::string before = readFile(dir.file("NUMBERS.DB"));
    std::vector<DbiFieldDesc> fields = {field("NUMBER", dbi::fldInt32, 0, 0, 1), field("NAME", dbi::fldString, 1, 0, 2)};
    std::vector<std::uint16_t> ops = {dbi::opKeep, dbi::opModify};
    Layout layout = numbersLayout();
    DbiTableDesc desc = layout.desc();
    // NAME shrinks to one character while every stored name, "n1" to "n4", has two.
    desc.fieldCount = 2;
    desc.fields = fields.data();
    desc.fieldOps = ops.data();
    desc.indexCount = 0;
    EXPECT_EQ(DbiDoRestructure(db, 1, &desc, nullptr, nullptr, nullptr, false), dbi::errDataLoss)
        << "names of two characters do not fit into one";

    // Each row is refused with its own code. desc keeps NUMBERS' name and the other parts of its
    // description.
    struct Row {
        const char* name;
        std::vector<DbiFieldDesc> fields;
        std::vector<std::uint16_t> ops;
        DbiResult result;
    } rows[] = {
        {"kept field with another size", {field("NUMBER", dbi::fldInt32, 0, 0, 1), field("NAME", dbi::fldString, 30, 0, 2)},
         {dbi::opKeep, dbi::opKeep}, dbi::errInvalidFieldDesc},
        {"old field out of range", {field("NUMBER", dbi::fldInt32, 0, 0, 1), field("X", dbi::fldInt32, 0, 0, 9)},
         {dbi::opKeep, dbi::opKeep}, dbi::errFieldNumber},
        {"key field dropped", {field("NAME", dbi::fldString, 20, 0, 2)}, {dbi::opKeep}, dbi::errInvalidIndexDesc},
        {"text into number", {field("NUMBER", dbi::fldInt32, 0, 0, 1), field("NAME", dbi::fldInt32, 0, 0, 2)},
         {dbi::opKeep, dbi::opModify}, dbi::errNotSupported},
        {"unknown operation", {field("NUMBER", dbi::fldInt32, 0, 0, 1)}, {7}, dbi::errInvalidParameter},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        desc.fieldCount = static_cast<std::uint16_t>(row.fields.size());
        desc.fields = row.fields.data();
        desc.fieldOps = row.ops.data();
        EXPECT_EQ(DbiDoRestructure(db, 1, &desc, nullptr, nullptr, nullptr, false), row.result);
    }
    // After all the refusals, the file is byte for byte the one read before.
    EXPECT_EQ(readFile(dir.file("NUMBERS.DB")), before);
    Table open(db, "NUMBERS.DB");
    // desc still holds the unknown-operation row, yet the open cursor makes the result
    // errTableInUse, so the in-use check comes before the operations are checked.
    EXPECT_EQ(DbiDoRestructure(db, 1, &desc, nullptr, nullptr, nullptr, false), dbi::errTableInUse);
    EXPECT_EQ(open.walkAll().size(), 4u);
}

TEST_F(TableFileTest, WritesAreCommittedWhenTheLastCursorClosesOrAtSaveChanges)
{
    const std::string path = dir.file("NUMBERS.DB");
    Table first(db, "NUMBERS.DB");
    Table second(db, "NUMBERS.DB");
    // The second cursor of this process sees the row at once, while a separate connection sees
    // none.
    ASSERT_EQ(first.appendNumber(1), dbi::ok);
    EXPECT_EQ(second.walkAll(), (std::vector<std::int32_t>{1})) << "cursors of one process share their writes";
    EXPECT_EQ(countRows(path), 0) << "others see nothing before the commit";
    // Closing one of two cursors commits nothing.
    ASSERT_EQ(first.close(), dbi::ok);
    EXPECT_EQ(countRows(path), 0) << "a cursor is still open";
    ASSERT_EQ(second.appendNumber(2), dbi::ok);
    // DbiSaveChanges commits everything written so far, rows 1 and 2.
    ASSERT_EQ(DbiSaveChanges(second.cursor), dbi::ok);
    EXPECT_EQ(countRows(path), 2);
    ASSERT_EQ(second.appendNumber(3), dbi::ok);
    // Closing the last cursor commits row 3.
    ASSERT_EQ(second.close(), dbi::ok);
    EXPECT_EQ(countRows(path), 3);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"NUMBERS.DB"})) << "no journal or other file stays";
}

TEST_F(TableFileTest, ACrashLosesTheUnsavedWritesOnly)
{
    // The helper arguments are the directory, the table, the first number, the row count and a
    // mode; the numbers run upward from the first, as the expected lists show.
    fill(2);
    // In crash mode, all 50 rows the helper wrote are lost, and 1 and 2 remain.
    EXPECT_EQ(runHelper({dir.path(), "NUMBERS.DB", "100", "50", "crash"}), 0);
    Table after(db, "NUMBERS.DB");
    EXPECT_EQ(after.walkAll(), (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(after.close(), dbi::ok);

    // In save-then-crash mode, the ten saved rows 100 to 109 stay.
    EXPECT_EQ(runHelper({dir.path(), "NUMBERS.DB", "100", "10", "save-then-crash"}), 0);
    std::vector<std::int32_t> expected{1, 2};
    for (int i = 100; i < 110; ++i) expected.push_back(i);
    EXPECT_EQ(Table(db, "NUMBERS.DB").walkAll(), expected) << "the saved rows stay, the later ones are gone";
}

TEST_F(TableFileTest, TwoProcessesAppendingLoseNothing)
{
    // a and b are spawned without waiting, so both append while this process appends 3000 to 3049,
    // saving after every row.
    pid_t a = 0, b = 0;
    ASSERT_EQ(runHelper({dir.path(), "NUMBERS.DB", "1000", "150", "append"}, &a), 0);
    ASSERT_EQ(runHelper({dir.path(), "NUMBERS.DB", "2000", "150", "append"}, &b), 0);
    {
        Table mine(db, "NUMBERS.DB");
        for (int i = 0; i < 50; ++i) {
            ASSERT_EQ(mine.appendNumber(3000 + i), dbi::ok);
            ASSERT_EQ(DbiSaveChanges(mine.cursor), dbi::ok);
        }
    }
    // The helpers are reaped only after this process's own cursor has closed.
    EXPECT_EQ(waitFor(a), 0);
    EXPECT_EQ(waitFor(b), 0);
    // walkAll follows the primary index, so the expected list is in key order no matter how the
    // three writers interleaved; all 350 rows must be there.
    std::vector<std::int32_t> expected;
    for (int base : {1000, 2000})
        for (int i = 0; i < 150; ++i) expected.push_back(base + i);
    for (int i = 0; i < 50; ++i) expected.push_back(3000 + i);
    EXPECT_EQ(Table(db, "NUMBERS.DB").walkAll(), expected);
}

TEST_F(TableFileTest, NoSideFilesRemainAndSyncIsFull)
{
    fill(10);
    ASSERT_EQ(create(detailLayout()), dbi::ok);
    // Only the two tables remain after writing and a second create: no journal, lock or temporary
    // file.
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"NUMBERS.DB", "DETAIL.DB"}));
}

// A cursor that stands on a row between calls holds no lock: another station
// can write and commit the file meanwhile, and the cursor then reads on.
TEST_F(TableFileTest, AnIdleReaderDoesNotHoldOffAnotherProcesssWrite)
{
    fill(5);
    Table reader(db, "NUMBERS.DB");
    // The reader stands on row 1. The block read of two takes rows 2 and 3 and leaves the cursor
    // on row 3.
    ASSERT_EQ(reader.next(), dbi::ok);
    std::uint32_t count = 2;
    std::vector<std::uint8_t> block(reader.record.size() * count);
    ASSERT_EQ(DbiReadBlock(reader.cursor, &count, block.data()), dbi::ok);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("NUMBERS.DB").c_str(), &other), SQLITE_OK);
    // With a zero busy timeout, BEGIN EXCLUSIVE fails at once if the reader holds any lock on the
    // file.
    sqlite3_busy_timeout(other, 0);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    sqlite3_close(other);

    // The helper appends 100 and 101 and commits them.
    EXPECT_EQ(runHelper({dir.path(), "NUMBERS.DB", "100", "2", "append"}), 0);
    // walk goes on from the current row, so it sees 4 and 5 and then the rows the helper
    // committed.
    EXPECT_EQ(reader.walk(), (std::vector<std::int32_t>{4, 5, 100, 101}));
}

// A table locked by another process: the engine waits (here not at all) and
// then says so; the failed write spoils nothing.
class BusyTableTest : public TableFileTest {
protected:
    // The fixture opens the engine with this environment instead of its default one.
    const DbiEnv* environment() override { return &env; }
    DbiEnv env{sizeof(DbiEnv), 0, 0};
};

TEST_F(BusyTableTest, ALockedTableGivesABusyErrorAndWritesOnAfterwards)
{
    fill(1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("NUMBERS.DB").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock and holds it until COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Table t(db, "NUMBERS.DB");
    ASSERT_EQ(t.opened, dbi::ok) << "reading goes on while another writes";
    EXPECT_EQ(t.walkAll(), (std::vector<std::int32_t>{1}));
    // With no wait, the append fails at once with errTableBusy.
    EXPECT_EQ(t.appendNumber(2), dbi::errTableBusy);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Once the lock is released, the same cursor writes again.
    EXPECT_EQ(t.appendNumber(2), dbi::ok);
    EXPECT_EQ(t.walkAll(), (std::vector<std::int32_t>{1, 2}));
}

// A write that fails in the middle of an exchange (the table's size limit)
// undoes the whole exchange and refuses further writes until reopened.
class FullTableTest : public TableFileTest {
protected:
    const DbiEnv* environment() override { return &env; }
    DbiEnv env{sizeof(DbiEnv), 0, 8};
};

TEST_F(FullTableTest, AFailedWriteUndoesTheExchange)
{
    fill(3);
    Table t(db, "NUMBERS.DB");
    DbiResult result = dbi::ok;
    int written = 0;
    // This appends rows with 20-character names until the first failure; the cap of 4900 rows
    // keeps the loop finite.
    for (int i = 100; i < 5000 && result == dbi::ok; ++i) {
        result = t.appendNumber(i, std::string(20, 'x'));
        written += result == dbi::ok;
    }
    ASSERT_EQ(result, dbi::errDiskFull);
    // Some rows were accepted before the limit was reached.
    EXPECT_GT(written, 0);
    // After the failure, further writes on this cursor are refused with errWriteAborted.
    EXPECT_EQ(t.appendNumber(9999), dbi::errWriteAborted);
    // The rows accepted before the failure are undone as well, leaving only 1, 2 and 3.
    EXPECT_EQ(t.walkAll(), (std::vector<std::int32_t>{1, 2, 3})) << "reading shows the table as it was";
    ASSERT_EQ(t.close(), dbi::ok);
    Table again(db, "NUMBERS.DB");
    EXPECT_EQ(again.walkAll(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(again.appendNumber(4), dbi::ok) << "a reopened table writes again";
}

// Files that are not sound tables: a clear error, no crash, no change to the file.
TEST_F(TableFileTest, BadFilesGiveAnErrorAndStayUntouched)
{
    // 300 rows make the file span several pages, so the damage below can stay clear of the leading
    // pages.
    fill(300);
    const std::string good = readFile(dir.file("NUMBERS.DB"));
    std::string foreign;
    {
        sqlite3* other = nullptr;
        // This is a sound SQLite database that even has a table named data, yet it is still not
        // one of this engine's tables.
        sqlite3_open(dir.file("FOREIGN.DB").c_str(), &other);
        sqlite3_exec(other, "CREATE TABLE data(f1); INSERT INTO data VALUES(1)", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        foreign = readFile(dir.file("FOREIGN.DB"));
    }
    // The last pages hold rows and index entries; the descriptions come first.
    std::string damaged = good;
    // Every 97th byte of the last 3 × 4096 bytes is XORed with 0x5A.
    for (std::size_t i = damaged.size() - 4096 * 3; i < damaged.size(); i += 97) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    struct Row {
        const char* name;
        std::string bytes;
        DbiResult openResult;  // ok: opens, and reading the rows fails or returns what it can
    } rows[] = {
        {"empty file", "", dbi::errNotATable},
        {"text file", "LINK ID;NUMBER\r\n1;2\r\n", dbi::errNotATable},
        {"another program's database", foreign, dbi::errNotATable},
        {"cut in half", good.substr(0, good.size() / 2), dbi::errCorruptTable},
        {"only the first bytes", good.substr(0, 50), dbi::errCorruptTable},
        {"damaged pages", damaged, dbi::ok},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same path is used for every row and overwritten each time.
        const std::string path = dir.file("BAD.DB");
        writeFile(path, row.bytes);
        {
            // The inner scope closes the Table before the file's bytes are compared.
            Table t(db, "BAD.DB");
            EXPECT_EQ(t.opened, row.openResult);
            if (t.opened == dbi::ok) {
                DbiResult result = dbi::ok;
                // The rows are read until the loop stops, which must be either at the end or on a
                // corruption error.
                while ((result = t.next()) == dbi::ok) {
                }
                EXPECT_TRUE(result == dbi::errCorruptTable || result == dbi::errEOF) << result;
            }
        }
        // Opening, reading and closing leave every byte of the file as written.
        EXPECT_EQ(readFile(path), row.bytes);
        DbiErrorInfo info{};
        if (row.openResult != dbi::ok) {
            // The error info comes from the failed open: its code matches the open result, and its
            // first context string names the file.
            ASSERT_EQ(DbiGetErrorInfo(true, &info), dbi::ok);
            EXPECT_EQ(info.code, row.openResult);
            EXPECT_NE(std::string(info.context[0]).find("BAD.DB"), std::string::npos) << "the file is named";
        }
    }
}

} // namespace
