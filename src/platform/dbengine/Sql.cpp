/*
 * Turns SQLite result codes into the engine's codes and thrown failures, and wraps prepared
 * statements so that binding, stepping and reading columns throw on error. Every failing call ends
 * in failSql, which takes its message from the connection when there is one and from the code
 * alone otherwise.
 */
#include "platform/dbengine/Sql.h"

#include <cmath>

namespace dbengine {

// Two extended codes are matched whole first, so a key violation stays apart from other constraint
// failures.
DbiResult resultOf(int sqliteCode)
{
    switch (sqliteCode) {
    case SQLITE_OK: return dbi::ok;
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: return dbi::errKeyViolation;
    default: break;
    }
    // Any other code is reduced to its primary code by its low eight bits. For example,
    // SQLITE_IOERR_WRITE becomes SQLITE_IOERR and then errIO.
    switch (sqliteCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return dbi::errTableBusy;
    case SQLITE_FULL: return dbi::errDiskFull;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL: return dbi::errIO;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return dbi::errCorruptTable;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return dbi::errReadOnly;
    case SQLITE_NOMEM: return dbi::errOutOfMemory;
    case SQLITE_TOOBIG: return dbi::errFieldTooLong;
    default: return dbi::errInternal;
    }
}

void failSql(sqlite3* db, int sqliteCode, const std::string& table, std::string item)
{
    // With no connection there is no message to read, so the generic text of the code is used.
    std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(sqliteCode);
    failOn(table, resultOf(sqliteCode), std::move(item), std::move(detail));
}

void exec(sqlite3* db, const char* sql, const std::string& table)
{
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // The extended code is read from the connection, so resultOf can tell a key violation apart.
    if (rc != SQLITE_OK) failSql(db, sqlite3_extended_errcode(db), table);
}

Statement::~Statement()
{
    // Resetting first ends the statement's read or write on the database. Clearing bindings keeps
    // a cached statement from holding the last call's values. The busy flag is cleared last, when
    // the statement can be lent again.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (owned_) sqlite3_finalize(stmt_);
    if (busy_) *busy_ = false;
}

void Statement::check(int rc)
{
    if (rc != SQLITE_OK) failSql(db_, rc, table_);
}

bool Statement::step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Connections report extended codes, so a key violation is told apart.
    failSql(db_, rc, table_);
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::bindInt(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }

void Statement::bindDouble(int index, double value)
{
    // A NaN binds NULL, so it reads back as an absent value.
    if (std::isnan(value)) check(sqlite3_bind_null(stmt_, index));
    else check(sqlite3_bind_double(stmt_, index, value));
}

void Statement::bindText(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after this call.
    check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

void Statement::bindBlob(int index, const void* data, std::size_t size)
{
    static const char empty = 0;
    // For size 0 a non-null pointer is passed, because a null pointer would bind NULL rather than
    // an empty blob.
    check(sqlite3_bind_blob(stmt_, index, size ? data : &empty, static_cast<int>(size), SQLITE_TRANSIENT));
}

void Statement::bindNull(int index) { check(sqlite3_bind_null(stmt_, index)); }

std::string_view Statement::columnText(int column) const
{
    // The text is fetched before its byte count. A NULL column gives an empty view.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string_view();
}

std::string_view Statement::columnBlob(int column) const
{
    const void* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string_view();
}

} // namespace dbengine
