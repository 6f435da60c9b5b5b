// A sheet-sized exchange: 1,001 rows of a four-field table (LINK ID, NUMBER,
// a 70-byte BYTES field of reflectances, IS DUD), keyed on LINK ID and NUMBER.
//
//   Store: the (empty) table opened, every row put field by field, appended
//          and read back (as the table class does for each detail element),
//          closed, which commits.
//   Walk:  the table opened, placed on the link's first row and read row by
//          row (or in one block), every field taken out, closed.
//
// The Raw cases do the same with SQLite's own API in one transaction (same
// journal and sync settings), the yardstick the engine is held to (within 3x).

#include "platform/dbengine/Dbi.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Rows per exchange; NUMBER runs from 0 to 1000.
constexpr int kRows = 1001;
// Every row carries this LINK ID, so seeking on it alone reaches the first of all 1,001 rows.
constexpr std::int32_t kLink = 7;

std::string benchDirectory()
{
    // The lambda runs once. mkdtemp replaces the XXXXXX with a unique suffix, and without a
    // directory no case can run, hence the abort.
    static const std::string directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvex-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return directory;
}

void reflectances(int row, std::uint8_t* bytes)
{
    // The bytes depend on the row and wrap at 256; for example, row 1 gives 31, 32, 33 and so on.
    for (int i = 0; i < 70; ++i) bytes[i] = static_cast<std::uint8_t>(row * 31 + i);
}

void check(DbiResult result, benchmark::State& state, const char* step)
{
    // Any result other than ok marks the case failed and is labelled with the step name.
    if (result != dbi::ok) state.SkipWithError(step);
}

// Brings the engine up once: it initialises the interface, starts a session in the bench
// directory, opens a read-write shared database and points it at that same directory. DbiExit runs
// at destruction.
struct Engine {
    DbiSessionHandle session = nullptr;
    DbiDatabaseHandle db = nullptr;
    Engine()
    {
        DbiInitFn(dbi::interfaceVersion, nullptr);
        DbiStartSession(nullptr, &session, benchDirectory().c_str());
        DbiOpenDatabase(nullptr, nullptr, dbi::openReadWrite, dbi::shareShared, nullptr, 0, nullptr, nullptr, &db);
        DbiSetDirectory(db, benchDirectory().c_str());
    }
    ~Engine() { DbiExit(); }
};

Engine& engine()
{
    // The static makes setup happen once per process, on the first call from any case.
    static Engine instance;
    return instance;
}

DbiResult createTable(const char* name)
{
    // All four fields start as 32-bit integers; the third is then switched to a 70-byte bytes
    // field.
    DbiFieldDesc fields[4] = {};
    const char* names[4] = {"LINK ID", "NUMBER", "REFLECTANCES", "IS DUD"};
    for (int i = 0; i < 4; ++i) {
        std::strcpy(fields[i].name, names[i]);
        fields[i].type = dbi::fldInt32;
    }
    fields[2].type = dbi::fldBytes;
    fields[2].size = 70;
    // A primary index over field numbers 1 and 2 (LINK ID, NUMBER). Field numbers are 1-based, the
    // same numbering DbiPutField and DbiGetField use below.
    DbiIndexDesc index{};
    std::strcpy(index.name, "REFLECTANCES");
    index.fieldCount = 2;
    index.fields[0] = 1;
    index.fields[1] = 2;
    index.primary = true;
    DbiTableDesc desc{};
    std::strcpy(desc.tableName, name);
    std::strcpy(desc.driverType, "PARADOX");
    desc.fieldCount = 4;
    desc.fields = fields;
    desc.indexCount = 1;
    desc.indexes = &index;
    return DbiCreateTable(engine().db, true, &desc);
}

// The table class's open: cursor, properties, field descriptions, record buffer.
struct OpenTable {
    DbiCursorHandle cursor = nullptr;
    DbiCursorProps props{};
    std::vector<DbiFieldDesc> fields;
    std::vector<std::uint8_t> record;
    DbiResult result;
    // If the open fails, the constructor returns early: cursor, props, fields and record stay
    // empty, and callers must check result.
    explicit OpenTable(const char* name)
    {
        result = DbiOpenTable(engine().db, name, "PARADOX", nullptr, nullptr, 0, dbi::openReadWrite, dbi::shareShared,
                              dbi::xltField, false, nullptr, &cursor);
        if (result != dbi::ok) return;
        DbiGetCursorProps(cursor, &props);
        fields.resize(props.fieldCount);
        DbiGetFieldDescs(cursor, fields.data());
        // One record buffer of the table's record size, zero-filled and reused for every row.
        record.assign(props.recordSize, 0);
    }
    DbiResult close() { return DbiCloseCursor(&cursor); }
};

void storeThroughEngine(benchmark::State& state, const char* name)
{
    OpenTable table(name);
    check(table.result, state, "open");
    std::uint8_t bytes[70];
    for (std::int32_t number = 0; number < kRows; ++number) {
        // The buffer is cleared before each row, so every row is built from zero bytes.
        std::fill(table.record.begin(), table.record.end(), 0);
        // dud is 1 for NUMBER 0, 17, 34, …, 986, which makes 59 of the 1,001 rows.
        std::int32_t link = kLink, dud = number % 17 == 0;
        reflectances(number, bytes);
        DbiPutField(table.cursor, 1, table.record.data(), &link);
        DbiPutField(table.cursor, 2, table.record.data(), &number);
        DbiPutField(table.cursor, 3, table.record.data(), bytes);
        DbiPutField(table.cursor, 4, table.record.data(), &dud);
        check(DbiAppendRecord(table.cursor, table.record.data()), state, "append");
        // Reads the appended row back into the same buffer, as the header describes for each
        // detail element.
        check(DbiGetRecord(table.cursor, dbi::lockNone, table.record.data(), nullptr), state, "read back");
    }
    // Per the header, closing the cursor is what commits the rows.
    check(table.close(), state, "close");
}

void BM_StoreEngine(benchmark::State& state)
{
    // The table is created once, before the loop; each iteration starts from it emptied.
    check(createTable("REFLSTORE.DB"), state, "create");
    for (auto _ : state) {
        // Emptying happens with timing paused, so each iteration times only the store into an
        // empty table.
        state.PauseTiming();
        check(DbiEmptyTable(engine().db, nullptr, "REFLSTORE.DB", "PARADOX"), state, "empty");
        state.ResumeTiming();
        storeThroughEngine(state, "REFLSTORE.DB");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StoreEngine)->Unit(benchmark::kMillisecond);

sqlite3* openRaw(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // Every raw connection gets the same sync and journal settings, so both sides pay for the same
    // durability.
    sqlite3_exec(db, "PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    return db;
}

void createRaw(const std::string& path)
{
    // Deleting the file first means the schema is always created from nothing. The unique index on
    // (link, number) mirrors the engine's primary index.
    std::filesystem::remove(path);
    sqlite3* db = openRaw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_exec(db,
                 "CREATE TABLE refl(link INTEGER NOT NULL, number INTEGER NOT NULL, refl BLOB NOT NULL,"
                 " dud INTEGER NOT NULL); CREATE UNIQUE INDEX refl_key ON refl(link, number)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void storeRaw(benchmark::State& state, const std::string& path)
{
    std::uint8_t bytes[70];
    sqlite3* db = openRaw(path, SQLITE_OPEN_READWRITE);
    // All 1,001 inserts run in this one transaction and are committed after the loop.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO refl VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    for (int number = 0; number < kRows; ++number) {
        reflectances(number, bytes);
        sqlite3_bind_int(insert, 1, kLink);
        sqlite3_bind_int(insert, 2, number);
        // SQLITE_STATIC means SQLite does not copy bytes at bind time. bytes is refilled only
        // after sqlite3_step and sqlite3_reset have run for the current row.
        sqlite3_bind_blob(insert, 3, bytes, 70, SQLITE_STATIC);
        sqlite3_bind_int(insert, 4, number % 17 == 0);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit");
    sqlite3_close(db);
}

void BM_StoreRaw(benchmark::State& state)
{
    const std::string path = benchDirectory() + "/RAWSTORE.DB";
    createRaw(path);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = openRaw(path, SQLITE_OPEN_READWRITE);
        // The rows are deleted with timing paused, so only storeRaw is measured.
        sqlite3_exec(db, "DELETE FROM refl", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        state.ResumeTiming();
        storeRaw(state, path);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StoreRaw)->Unit(benchmark::kMillisecond);

// Takes all four fields out of a record buffer and folds them into sum, so the reads cannot be
// optimised away.
void takeFields(const OpenTable& table, const std::uint8_t* record, std::int64_t& sum)
{
    std::int32_t link = 0, number = 0, dud = 0;
    std::uint8_t bytes[70];
    DbiGetField(table.cursor, 1, record, &link, nullptr);
    DbiGetField(table.cursor, 2, record, &number, nullptr);
    DbiGetField(table.cursor, 3, record, bytes, nullptr);
    DbiGetField(table.cursor, 4, record, &dud, nullptr);
    // bytes[69] is the last reflectance byte, which checks that the whole 70-byte field was
    // copied.
    sum += link + number + bytes[69] + dud;
}

std::vector<std::uint8_t> linkKey(const OpenTable& table)
{
    // The key has the layout of a full record with only LINK ID set.
    std::vector<std::uint8_t> key(table.props.recordSize, 0);
    std::int32_t link = kLink;
    DbiPutField(table.cursor, 1, key.data(), &link);
    return key;
}

void BM_WalkEngine(benchmark::State& state)
{
    check(createTable("REFLWALK.DB"), state, "create");
    // The table is filled once, before the loop, and that store is not timed.
    storeThroughEngine(state, "REFLWALK.DB");
    std::int64_t sum = 0;
    for (auto _ : state) {
        OpenTable table("REFLWALK.DB");
        std::vector<std::uint8_t> key = linkKey(table);
        // Seeks with the LINK ID-only key built above, so the cursor lands before the link's first
        // row.
        check(DbiSetToKey(table.cursor, dbi::searchEq, false, 1, 0, key.data()), state, "seek");
        int rows = 0;
        // Reads forward until the engine returns anything but ok. Exactly kRows rows must have
        // been seen.
        while (DbiGetNextRecord(table.cursor, dbi::lockNone, table.record.data(), nullptr) == dbi::ok) {
            takeFields(table, table.record.data(), sum);
            ++rows;
        }
        if (rows != kRows) state.SkipWithError("rows missing");
        table.close();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WalkEngine)->Unit(benchmark::kMillisecond);

void BM_ReadBlockEngine(benchmark::State& state)
{
    check(createTable("REFLBLOCK.DB"), state, "create");
    storeThroughEngine(state, "REFLBLOCK.DB");
    std::int64_t sum = 0;
    for (auto _ : state) {
        OpenTable table("REFLBLOCK.DB");
        std::vector<std::uint8_t> key = linkKey(table);
        check(DbiSetToKey(table.cursor, dbi::searchEq, false, 1, 0, key.data()), state, "seek");
        // The block has room for all rows. count goes in as that capacity, and the loop after the
        // call uses the value it holds then.
        std::vector<std::uint8_t> block(std::size_t{table.props.recordSize} * kRows);
        std::uint32_t count = kRows;
        check(DbiReadBlock(table.cursor, &count, block.data()), state, "block");
        // Record i starts i * recordSize bytes into the block.
        for (std::uint32_t i = 0; i < count; ++i) takeFields(table, block.data() + i * table.props.recordSize, sum);
        table.close();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadBlockEngine)->Unit(benchmark::kMillisecond);

void BM_WalkRaw(benchmark::State& state)
{
    const std::string path = benchDirectory() + "/RAWWALK.DB";
    createRaw(path);
    storeRaw(state, path);
    std::int64_t sum = 0;
    for (auto _ : state) {
        sqlite3* db = openRaw(path, SQLITE_OPEN_READWRITE);
        sqlite3_stmt* select = nullptr;
        // The statement is prepared on every iteration, just as the engine case opens the table on
        // every iteration.
        sqlite3_prepare_v2(db, "SELECT link, number, refl, dud FROM refl WHERE link = ? ORDER BY link, number", -1,
                           &select, nullptr);
        sqlite3_bind_int(select, 1, kLink);
        int rows = 0;
        std::uint8_t bytes[70];
        while (sqlite3_step(select) == SQLITE_ROW) {
            std::int32_t link = sqlite3_column_int(select, 0);
            std::int32_t number = sqlite3_column_int(select, 1);
            // Copies the 70-byte blob, as the engine's field read does.
            std::memcpy(bytes, sqlite3_column_blob(select, 2), 70);
            std::int32_t dud = sqlite3_column_int(select, 3);
            sum += link + number + bytes[69] + dud;
            ++rows;
        }
        if (rows != kRows) state.SkipWithError("rows missing");
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    // sum is passed to DoNotOptimize once, after the loop, so the accumulated reads count as used.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WalkRaw)->Unit(benchmark::kMillisecond);

} // namespace

