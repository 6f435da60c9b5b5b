#pragma once
// Thin helpers over SQLite's C API: statements that reset themselves, and the
// mapping of SQLite's result codes to the engine's.

#include "platform/dbengine/Failure.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace dbengine {

// The engine's code for an SQLite result code (extended codes understood).
DbiResult resultOf(int sqliteCode);

// Throws the engine's failure for an SQLite error on `db`.
[[noreturn]] void failSql(sqlite3* db, int sqliteCode, const std::string& table, std::string item = {});

// Runs one or more statements without results.
void exec(sqlite3* db, const char* sql, const std::string& table);

// A prepared statement in use. A statement may be borrowed from a cache: the
// destructor resets it and clears its bindings, so it holds no lock afterwards.
class Statement {
public:
    // `busy` (may be null) is cleared when the statement is given back; an
    // `owned` statement is finalized then.
    Statement(sqlite3* db, sqlite3_stmt* stmt, const std::string& table, bool* busy = nullptr, bool owned = false)
        : db_(db), stmt_(stmt), table_(table), busy_(busy), owned_(owned) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while a row is available; false when done.
    bool step();
    // Steps a statement that returns no row.
    void run();
    void reset() { sqlite3_reset(stmt_); }

    void bindInt(int index, std::int64_t value);
    void bindDouble(int index, double value);  // NaN is stored as an absent value
    void bindText(int index, std::string_view text);
    void bindBlob(int index, const void* data, std::size_t size);
    void bindNull(int index);

    std::int64_t columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }
    double columnDouble(int column) const { return sqlite3_column_double(stmt_, column); }
    bool columnIsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string_view columnText(int column) const;
    std::string_view columnBlob(int column) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    void check(int rc);
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    const std::string& table_;
    bool* busy_;
    bool owned_;
};

} // namespace dbengine
