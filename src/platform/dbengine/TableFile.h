#pragma once
// One table file open in this process: its SQLite connection, its layout and
// the transaction of the writes made through it.
//
// A table file is an SQLite database (application id "KXDB", user version 1):
//
//   dbi_table(key, value)       "format" = "korvex table", "version" = 1,
//                               "stamp" = a random number told apart in bookmarks,
//                               "charset" = "UTF-8"
//   dbi_field(number, name, type, subtype, size, next_auto)
//                               one row per field; next_auto is the next number of
//                               an auto-increment field, absent for the others
//   dbi_index(id, name, fields, is_primary, is_unique, descending, nocase)
//                               one row per index; fields = "1,2,3"
//   data(f1, f2, ...)           the rows; index i is "dbi_idx_i"
//
// Every user in the process (each cursor, and each operation on a table by name)
// shares the one TableFile of a file (found by device and inode), so writes of
// one cursor never wait for another cursor of the same process. The first write
// begins an immediate transaction; the last user's release commits it.
//
// Write states:  idle --write()--> writing --commit()/last release--> idle
//                writing --storage failure--> aborted (rolled back; writes refused
//                until the last release, then the file is closed)

#include "platform/dbengine/Schema.h"
#include "platform/dbengine/Sql.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace dbengine {

// Settings of the running engine (DbiEnv).
struct Settings {
    std::uint32_t busyTimeoutMs = 10000;
    std::uint32_t maxTablePages = 0;
};
Settings& settings();

class TableFile {
public:
    // The open file at `path`, shared with the other users in this process; one
    // more user. Fails with errNoSuchTable, errNotATable, errCorruptTable, errIO
    // or errTableBusy, and then changes nothing.
    static TableFile* acquire(const std::string& path);
    // The file when some user in this process has it open, else null.
    static TableFile* find(const std::string& path);
    // One user less; the last one commits and closes. The commit's result.
    DbiResult release() noexcept;
    // Builds the register of open files now, so that it outlives an object
    // built after this call.
    static void keepRegisterAlive();

    // A new, empty table at `path` (the layout is checked by the caller). An
    // existing table of ours is rebuilt in place in one transaction, so other
    // processes that have it open follow; any other file is replaced.
    static void create(const std::string& path, Schema schema, bool overwrite);
    // Converts the table in one transaction (see DbiDoRestructure).
    static void restructure(const std::string& path, const DbiTableDesc& desc);

    const std::string& path() const { return path_; }
    const Schema& schema() const { return schema_; }
    std::uint32_t stamp() const { return stamp_; }
    bool readOnly() const { return readOnly_; }
    // Grows with every write made through this process; cursors drop rows they
    // read ahead when it changed.
    std::uint64_t changeCount() const { return changes_; }

    // A prepared statement, from the cache when it is free.
    Statement statement(const std::string& sql);

    // Runs one write step. A refused write (key violation, bad value) must leave
    // nothing behind; a failure of the storage rolls the whole transaction back.
    template <typename F>
    void write(F&& step)
    {
        beginWrite();
        try {
            step();
        } catch (const Failure& failure) {
            if (abortsTransaction(failure.code)) abortTransaction();
            throw;
        } catch (...) {
            abortTransaction();
            throw;
        }
        ++changes_;
    }
    // The same for a write of several steps: a refusal undoes its earlier steps.
    template <typename F>
    void writeAtomically(F&& steps)
    {
        write([&] {
            exec(db_, "SAVEPOINT dbi_step", path_);
            try {
                steps();
            } catch (...) {
                sqlite3_exec(db_, "ROLLBACK TO dbi_step; RELEASE dbi_step", nullptr, nullptr, nullptr);
                throw;
            }
            exec(db_, "RELEASE dbi_step", path_);
        });
    }
    // Commits the writes made so far (DbiSaveChanges).
    void commit();
    // While a write transaction is open no other process can change the file:
    // rows read since the last change through this process are still current.
    bool inTransaction() const { return inTransaction_; }

    // The number for an auto-increment field of a new row: `given` when it is not
    // 0, else the next one; the counter moves past it. Within a write.
    std::int64_t takeAutoInc(const FieldInfo& field, std::int64_t given);
    // After a key violation on an engine-given number: the counter moves past the
    // largest number stored.
    void resyncAutoInc(const FieldInfo& field);

    // Layout changes on the open file, each within a write.
    void addIndex(IndexInfo index);
    void deleteIndex(std::uint16_t id);
    void empty();

    std::int64_t lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
    std::int64_t changedRows() const { return sqlite3_changes64(db_); }

    // A memo's bytes in a stored row (empty when the row has none).
    Bytes readMemo(std::int64_t rowId, const FieldInfo& field);

private:
    TableFile() = default;
    ~TableFile();
    static TableFile* openConnection(const std::string& path);
    void loadSchema();
    void beginWrite();
    void abortTransaction() noexcept;
    static bool abortsTransaction(DbiResult code);
    void close() noexcept;

    std::string path_;
    sqlite3* db_ = nullptr;
    Schema schema_;
    std::uint32_t stamp_ = 0;
    bool readOnly_ = false;
    int users_ = 0;
    bool inTransaction_ = false;
    bool aborted_ = false;
    std::uint64_t changes_ = 0;
    std::map<std::uint16_t, std::int64_t> autoInc_;  // loaded per transaction
    bool autoIncLoaded_ = false;

    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    std::unordered_map<std::string, CachedStatement> statements_;
};

// A file user for the length of one operation by table name.
class TableUse {
public:
    explicit TableUse(const std::string& path) : file_(TableFile::acquire(path)) {}
    ~TableUse();
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;
    TableFile& operator*() const { return *file_; }
    TableFile* operator->() const { return file_; }
    // Gives the file back now, reporting a failed commit.
    void finish();
    // Hands the hold over to the caller.
    TableFile* keep()
    {
        TableFile* file = file_;
        file_ = nullptr;
        return file;
    }

private:
    TableFile* file_;
};

} // namespace dbengine
