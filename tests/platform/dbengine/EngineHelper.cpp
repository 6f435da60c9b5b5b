// The second process of the engine's tests: writes rows into a table of the
// numbers layout (NUMBER, NAME, VALUE, DATA) and ends as told.
//
//   dbengine_helper <directory> <table> <first key> <count> <mode>
//   mode "append":          each row in its own open, append and close
//   mode "crash":           all rows through one cursor, then the process ends
//                           without closing it
//   mode "save-then-crash": the rows, DbiSaveChanges, as many rows again, then
//                           the process ends without closing
// Exit status 0 when every step went as expected.

#include "platform/dbengine/Dbi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

DbiDatabaseHandle gDatabase = nullptr;

DbiResult append(DbiCursorHandle cursor, std::int32_t key)
{
    DbiCursorProps props{};
    DbiGetCursorProps(cursor, &props);
    std::string record(props.recordSize, '\0');
    auto* buffer = reinterpret_cast<std::uint8_t*>(record.data());
    std::string name = std::string("n").append(std::to_string(key));
    double value = key / 2.0;
    DbiPutField(cursor, 1, buffer, &key);
    DbiPutField(cursor, 2, buffer, name.c_str());
    DbiPutField(cursor, 3, buffer, &value);
    return DbiAppendRecord(cursor, buffer);
}

DbiCursorHandle open(const char* table)
{
    DbiCursorHandle cursor = nullptr;
    if (DbiOpenTable(gDatabase, table, "PARADOX", nullptr, nullptr, 0, dbi::openReadWrite, dbi::shareShared,
                     dbi::xltField, false, nullptr, &cursor) != dbi::ok)
        return nullptr;
    return cursor;
}

int failWith(const char* step, DbiResult result)
{
    std::fprintf(stderr, "dbengine_helper: %s failed with 0x%04X\n", step, result);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) return 2;
    const char* table = argv[2];
    const std::int32_t first = std::atoi(argv[3]);
    const std::int32_t count = std::atoi(argv[4]);
    const std::string mode = argv[5];
    DbiSessionHandle session = nullptr;
    if (DbiResult r = DbiInitFn(dbi::interfaceVersion, nullptr)) return failWith("init", r);
    if (DbiResult r = DbiStartSession(nullptr, &session, argv[1])) return failWith("session", r);
    if (DbiResult r = DbiOpenDatabase(nullptr, nullptr, dbi::openReadWrite, dbi::shareShared, nullptr, 0, nullptr,
                                      nullptr, &gDatabase))
        return failWith("database", r);
    if (DbiResult r = DbiSetDirectory(gDatabase, argv[1])) return failWith("directory", r);

    if (mode == "append") {
        for (std::int32_t key = first; key < first + count; ++key) {
            DbiCursorHandle cursor = open(table);
            if (!cursor) return failWith("open", 0);
            if (DbiResult r = append(cursor, key)) return failWith("append", r);
            if (DbiResult r = DbiCloseCursor(&cursor)) return failWith("close", r);
        }
        return DbiExit() == dbi::ok ? 0 : 1;
    }
    DbiCursorHandle cursor = open(table);
    if (!cursor) return failWith("open", 0);
    for (std::int32_t key = first; key < first + count; ++key)
        if (DbiResult r = append(cursor, key)) return failWith("append", r);
    if (mode == "save-then-crash") {
        if (DbiResult r = DbiSaveChanges(cursor)) return failWith("save", r);
        for (std::int32_t key = first + count; key < first + 2 * count; ++key)
            if (DbiResult r = append(cursor, key)) return failWith("append", r);
    } else if (mode != "crash") {
        return 2;
    }
    std::fflush(nullptr);
    _exit(0);  // no close, no exit handlers: as if the power went
}
