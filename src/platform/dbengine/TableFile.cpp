/*
 * Keeps one SQLite connection per table file, shared by all its users through a register keyed by
 * device and inode, and creates, checks, loads and rebuilds such files. acquire checks the header
 * without SQLite, opens the connection and loads the schema from the dbi_table, dbi_field and
 * dbi_index rows. release commits and closes the connection when the last user leaves. Writes run
 * in one IMMEDIATE transaction that beginWrite opens and commit ends. A storage failure rolls
 * back, marks the file aborted and reloads the schema. Prepared statements are cached by their SQL
 * text and lent through Statement, which gives them back when it is destroyed.
 */
#include "platform/dbengine/TableFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dbengine {

namespace {

constexpr std::int32_t kApplicationId = 0x4B584442;  // "KXDB"
constexpr int kFormatVersion = 1;
constexpr const char* kFormatName = "korvex table";
// When the cache reaches this many statements, every one not on loan is finalized at once.
constexpr std::size_t kStatementCacheLimit = 200;

// A file is known by device and inode, so two spellings of one path share a connection.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator<(const FileId& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// The register of open files, built on first call. It holds one entry per file with at least one
// user.
std::map<FileId, TableFile*>& openFiles()
{
    static std::map<FileId, TableFile*> files;
    return files;
}

// Stats `path`; errNoSuchTable when it is missing.
struct stat statTable(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A missing file or a missing directory in the path means no such table. Any other stat
        // failure is an I/O error.
        if (errno == ENOENT || errno == ENOTDIR) failOn(path, dbi::errNoSuchTable);
        failOn(path, dbi::errIO, {}, std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) failOn(path, dbi::errNotATable, {}, "not a regular file");
    return st;
}

// Reads an unsigned big-endian number of up to 4 bytes. For example, bytes 0x10 0x00 give 4096.
std::uint32_t bigEndian(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

// Checks a file's header without SQLite, so that a file that is not ours is
// never touched (SQLite would roll a stray journal back into it). A file that
// is shorter than its header says is damaged.
void checkHeader(const std::string& path, const struct stat& st)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failOn(path, dbi::errIO, {}, std::strerror(errno));
    unsigned char header[100] = {};
    ssize_t got = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (got < 0) failOn(path, dbi::errIO, {}, std::strerror(errno));
    static const char magic[] = "SQLite format 3";
    // The first 16 bytes are compared, the NUL of the magic string included. Fewer than 16 bytes,
    // or another prefix, means the file is not a database at all.
    if (got < 16 || std::memcmp(header, magic, 16) != 0) failOn(path, dbi::errNotATable);
    if (got < 100) failOn(path, dbi::errCorruptTable, {}, "the header is cut short");
    // The application id set by createLayout tells this engine's files apart from other SQLite
    // databases.
    if (static_cast<std::int32_t>(bigEndian(header + 68, 4)) != kApplicationId)
        failOn(path, dbi::errNotATable, {}, "a database of another program");
    // Bytes 18 and 19 are the write and read format versions. A value of 1 in both means rollback
    // journaling, which the journal check below relies on.
    if (header[18] != 1 || header[19] != 1) failOn(path, dbi::errNotATable, {}, "an unexpected journal mode");

    std::uint32_t pageSize = bigEndian(header + 16, 2);
    // A stored page size of 1 stands for 65536. A valid size is a power of two in 512..65536: 4096
    // passes, 3000 fails.
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        failOn(path, dbi::errCorruptTable, {}, "invalid page size");
    // A stray journal means an interrupted write that SQLite rolls back first:
    // the file may look short until then.
    struct stat journal {};
    if (::stat((path + "-journal").c_str(), &journal) == 0 && journal.st_size > 0) return;
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::uint32_t pages = bigEndian(header + 28, 4);
    // The page count in the header is valid only when the change counter at offset 24 equals the
    // version number at offset 92.
    bool pagesValid = bigEndian(header + 24, 4) == bigEndian(header + 92, 4);
    // The size must be a whole number of pages. With a valid count of 10 pages of 4096 bytes, a
    // file of 36864 bytes is reported as cut short.
    if (size % pageSize != 0 || (pagesValid && size < std::uint64_t{pages} * pageSize))
        failOn(path, dbi::errCorruptTable, {},
               "the file holds " + std::to_string(size) + " bytes, its header says " +
                   std::to_string(std::uint64_t{pages} * pageSize));
}

// dbi_fit_bytes(x, n): x cut or padded with zero bytes to n bytes.
void fitBytes(sqlite3_context* context, int, sqlite3_value** args)
{
    // A negative length is taken as 0. For example, 5 bytes with n = 3 keep the first 3, and with
    // n = 8 they get 3 zero bytes added. A NULL argument gives n zero bytes.
    int n = sqlite3_value_int(args[1]);
    if (n < 0) n = 0;
    const auto* data = static_cast<const unsigned char*>(sqlite3_value_blob(args[0]));
    int size = sqlite3_value_bytes(args[0]);
    Bytes out(static_cast<std::size_t>(n), 0);
    if (data) std::memcpy(out.data(), data, static_cast<std::size_t>(std::min(size, n)));
    sqlite3_result_blob(context, out.data(), n, SQLITE_TRANSIENT);
}

sqlite3* openDatabase(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    // With NOMUTEX, SQLite does not serialize calls on the connection, so one connection must not
    // be used by several threads at once.
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // sqlite3_open_v2 may hand back a handle even when it fails, so the handle is closed here.
        // Closing a null handle does nothing.
        sqlite3_close(db);
        failOn(path, rc == SQLITE_CANTOPEN ? dbi::errIO : resultOf(rc), {}, detail);
    }
    // Extended codes are switched on so that resultOf can report key violations from constraint
    // failures.
    sqlite3_extended_result_codes(db, 1);
    // The timeout setting is unsigned and the API takes an int, so it is capped at INT32_MAX.
    sqlite3_busy_timeout(db, static_cast<int>(std::min<std::uint32_t>(settings().busyTimeoutMs, INT32_MAX)));
    // Registered on every connection, because restructure's copy expressions call dbi_fit_bytes.
    sqlite3_create_function_v2(db, "dbi_fit_bytes", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fitBytes, nullptr,
                               nullptr, nullptr);
    std::string pragmas = "PRAGMA synchronous=FULL; PRAGMA cell_size_check=ON; PRAGMA trusted_schema=OFF;";
    // A page limit is set only when the setting is non-zero. This lets writes fail with
    // SQLITE_FULL, which maps to errDiskFull.
    if (settings().maxTablePages) pragmas += " PRAGMA max_page_count=" + std::to_string(settings().maxTablePages) + ";";
    rc = sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string detail = sqlite3_errmsg(db);
        sqlite3_close(db);
        failOn(path, resultOf(rc), {}, detail);
    }
    return db;
}

// The inverse of parseFieldList: {3, 1} becomes "3,1".
std::string fieldList(const std::vector<std::uint16_t>& fields)
{
    std::string text;
    for (std::uint16_t number : fields) {
        if (!text.empty()) text += ',';
        text += std::to_string(number);
    }
    return text;
}

std::vector<std::uint16_t> parseFieldList(std::string_view text)
{
    std::vector<std::uint16_t> fields;
    std::size_t start = 0;
    // The loop runs once more after the last comma, so a trailing comma yields an empty part. For
    // example, "3,1" gives {3, 1}, while "3,", "3,,1", "" and "a" each give an empty list, which
    // the caller treats as damage.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(start, end - start);
        // Parts longer than 5 digits are refused, so stoul cannot overflow. A part of 5 digits
        // over 65535 is still cut by the cast.
        if (part.empty() || part.size() > 5 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return {};
        fields.push_back(static_cast<std::uint16_t>(std::stoul(std::string(part))));
        start = end + 1;
    }
    return fields;
}

std::string createIndexSql(const Schema& schema, const IndexInfo& index)
{
    std::string sql = std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX dbi_idx_" +
                      std::to_string(index.id) + " ON data(";
    for (std::size_t i = 0; i < index.fields.size(); ++i) {
        sql += (i ? ", " : "") + indexColumn(schema, index, i);
        // DESC follows every column, so a descending index sorts all its keys downward.
        if (index.descending) sql += " DESC";
    }
    return sql + ")";
}

// Rewrites the field and index descriptions; next_auto values are kept by field
// number in `nextAuto` (fields absent there start after their largest value).
void writeDescriptions(sqlite3* db, const Schema& schema, const std::map<std::uint16_t, std::int64_t>& nextAuto,
                       const std::string& path)
{
    // All description rows are deleted and written again, so counters the caller wants kept must
    // be passed in nextAuto.
    exec(db, "DELETE FROM dbi_field; DELETE FROM dbi_index;", path);
    for (const FieldInfo& field : schema.fields) {
        sqlite3_stmt* raw = nullptr;
        const char* sql =
            "INSERT INTO dbi_field(number, name, type, subtype, size, next_auto) VALUES(?, ?, ?, ?, ?, ?)";
        if (int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr); rc != SQLITE_OK) failSql(db, rc, path);
        // Each insert is prepared apart and owned, so it is finalized at the end of its iteration.
        Statement insert(db, raw, path, nullptr, true);
        insert.bindInt(1, field.number);
        insert.bindText(2, field.name);
        insert.bindInt(3, field.type);
        insert.bindInt(4, field.subType);
        insert.bindInt(5, field.size);
        if (field.isAutoInc()) {
            auto known = nextAuto.find(field.number);
            std::int64_t next = 1;
            if (known != nextAuto.end()) {
                next = known->second;
            } else {
                sqlite3_stmt* rawMax = nullptr;
                std::string maxSql = "SELECT max(" + field.column + ") FROM data";
                if (int rc = sqlite3_prepare_v2(db, maxSql.c_str(), -1, &rawMax, nullptr); rc != SQLITE_OK)
                    failSql(db, rc, path);
                Statement largest(db, rawMax, path, nullptr, true);
                // The counter starts one past the largest stored value and is at least 1. A
                // largest value of 41 gives 42, and an empty table gives 1.
                if (largest.step() && !largest.columnIsNull(0)) next = std::max<std::int64_t>(1, largest.columnInt(0) + 1);
            }
            insert.bindInt(6, next);
        } else {
            // Only auto-increment fields carry a counter. takeAutoInc and addIndex read just the
            // rows where it is not NULL.
            insert.bindNull(6);
        }
        insert.run();
    }
    for (const IndexInfo& index : schema.indexes) {
        sqlite3_stmt* raw = nullptr;
        const char* sql = "INSERT INTO dbi_index(id, name, fields, is_primary, is_unique, descending, nocase) "
                          "VALUES(?, ?, ?, ?, ?, ?, ?)";
        if (int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr); rc != SQLITE_OK) failSql(db, rc, path);
        Statement insert(db, raw, path, nullptr, true);
        insert.bindInt(1, index.id);
        insert.bindText(2, index.name);
        insert.bindText(3, fieldList(index.fields));
        insert.bindInt(4, index.primary);
        insert.bindInt(5, index.unique);
        insert.bindInt(6, index.descending);
        insert.bindInt(7, index.caseInsensitive);
        insert.run();
    }
}

void createDataTable(sqlite3* db, const Schema& schema, const char* name, const std::string& path)
{
    std::string sql = std::string("CREATE TABLE ") + name + "(";
    // The comma test relies on fields being numbered from 1 in order, as layOut numbers them.
    for (const FieldInfo& field : schema.fields) sql += (field.number > 1 ? ", " : "") + columnDeclaration(field);
    exec(db, (sql + ")").c_str(), path);
}

// The whole layout of a new table, within the caller's transaction.
void createLayout(sqlite3* db, const Schema& schema, const std::string& path)
{
    std::random_device random;
    // A random stamp is written into the new file and read back by loadSchema as stamp_.
    std::uint32_t stamp = random();
    // application_id and user_version write the header fields that checkHeader and loadSchema
    // check later.
    std::string sql = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                      "; PRAGMA user_version=" + std::to_string(kFormatVersion) +
                      "; CREATE TABLE dbi_table(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID"
                      "; CREATE TABLE dbi_field(number INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT NULL,"
                      " subtype INTEGER NOT NULL, size INTEGER NOT NULL, next_auto INTEGER)"
                      "; CREATE TABLE dbi_index(id INTEGER PRIMARY KEY, name TEXT NOT NULL, fields TEXT NOT NULL,"
                      " is_primary INTEGER NOT NULL, is_unique INTEGER NOT NULL, descending INTEGER NOT NULL,"
                      " nocase INTEGER NOT NULL)"
                      "; INSERT INTO dbi_table VALUES('format', '" + std::string(kFormatName) + "'), ('version', " +
                      std::to_string(kFormatVersion) + "), ('stamp', " + std::to_string(stamp) +
                      "), ('charset', 'UTF-8')";
    exec(db, sql.c_str(), path);
    createDataTable(db, schema, "data", path);
    for (const IndexInfo& index : schema.indexes) exec(db, createIndexSql(schema, index).c_str(), path);
    // An empty map starts each auto-increment counter after its column's largest value, which is 1
    // in a new table.
    writeDescriptions(db, schema, {}, path);
}

void removeFile(const std::string& path)
{
    ::unlink(path.c_str());
    ::unlink((path + "-journal").c_str());
}

// A new table file in a temporary name beside `path`, then moved into place.
void createFresh(const std::string& path, const Schema& schema, bool replace)
{
    static std::atomic<unsigned> counter{0};
    std::string directory = path.substr(0, path.find_last_of('/') + 1);
    std::string name = path.substr(directory.size());
    // The temporary name stays in the target's directory, so the final rename does not cross file
    // systems. The process id and counter keep concurrent creations apart.
    std::string temporary = directory + "." + name + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    // A leftover file and journal under the same name are removed first, so the exclusive open
    // below can succeed.
    removeFile(temporary);
    sqlite3* db = nullptr;
    try {
        db = openDatabase(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE);
        exec(db, "BEGIN IMMEDIATE", path);
        createLayout(db, schema, path);
        exec(db, "COMMIT", path);
        // The connection is closed before the file is moved, so no handle still refers to the
        // temporary name.
        if (sqlite3_close(db) != SQLITE_OK) failOn(path, dbi::errIO, {}, "cannot close the new file");
        db = nullptr;
        if (replace) {
            if (::rename(temporary.c_str(), path.c_str()) != 0) failOn(path, dbi::errIO, {}, std::strerror(errno));
        } else if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) failOn(path, dbi::errTableExists);
            // File systems without the no-replace rename: a hard link fails the same way.
            if (errno != EINVAL && errno != ENOSYS) failOn(path, dbi::errIO, {}, std::strerror(errno));
            if (::link(temporary.c_str(), path.c_str()) != 0) {
                if (errno == EEXIST) failOn(path, dbi::errTableExists);
                failOn(path, dbi::errIO, {}, std::strerror(errno));
            }
            ::unlink(temporary.c_str());
        }
    } catch (...) {
        if (db) sqlite3_close(db);
        // Any failure removes the temporary file and its journal, then rethrows the same failure.
        removeFile(temporary);
        throw;
    }
}

// Whether a failure code comes from the storage (and spoils the transaction)
// rather than from a refused value or request.
bool isStorageFailure(DbiResult code)
{
    switch (code) {
    case dbi::errIO: case dbi::errDiskFull: case dbi::errCorruptTable: case dbi::errTableBusy:
    case dbi::errInternal: case dbi::errOutOfMemory: case dbi::errReadOnly:
        return true;
    default:
        return false;
    }
}

} // namespace

Settings& settings()
{
    static Settings current;
    return current;
}

void TableFile::keepRegisterAlive()
{
    // Builds the register's static map on this call. A function-local static is destroyed after
    // statics built later, so the map outlives those.
    openFiles();
}

TableFile* TableFile::find(const std::string& path)
{
    struct stat st {};
    // Only the register is consulted, so a path that cannot be stat'ed counts as not open.
    if (::stat(path.c_str(), &st) != 0) return nullptr;
    auto it = openFiles().find(FileId{st.st_dev, st.st_ino});
    return it == openFiles().end() ? nullptr : it->second;
}

TableFile* TableFile::acquire(const std::string& path)
{
    struct stat st = statTable(path);
    FileId id{st.st_dev, st.st_ino};
    auto it = openFiles().find(id);
    if (it != openFiles().end()) {
        // An open file gets one more user and is not checked again.
        ++it->second->users_;
        return it->second;
    }
    // The header is checked before SQLite opens the file, so a foreign or damaged file is refused
    // without SQLite touching it.
    checkHeader(path, st);
    TableFile* file = openConnection(path);
    file->users_ = 1;
    openFiles()[id] = file;
    return file;
}

TableFile* TableFile::openConnection(const std::string& path)
{
    auto* file = new TableFile;
    file->path_ = path;
    try {
        file->db_ = openDatabase(path, SQLITE_OPEN_READWRITE);
        // A file SQLite could open only read-only is remembered, so beginWrite refuses writes on
        // it early.
        file->readOnly_ = sqlite3_db_readonly(file->db_, "main") == 1;
        file->loadSchema();
    } catch (...) {
        // A partly opened file is deleted. Its destructor closes any connection it holds.
        delete file;
        throw;
    }
    return file;
}

void TableFile::loadSchema()
{
    // One read transaction, so the descriptions are read as one state.
    bool ownTransaction = sqlite3_get_autocommit(db_) != 0;
    if (ownTransaction) exec(db_, "BEGIN", path_);
    try {
        // Returns the value both as text and as an integer, since the entries store text and
        // numbers in one column.
        auto single = [&](const char* key) {
            Statement query = statement(std::string("SELECT value FROM dbi_table WHERE key = '") + key + "'");
            if (!query.step()) failOn(path_, dbi::errCorruptTable, {}, std::string("no ") + key + " entry");
            return std::make_pair(std::string(query.columnText(0)), query.columnInt(0));
        };
        if (single("format").first != kFormatName) failOn(path_, dbi::errNotATable);
        if (single("version").second != kFormatVersion)
            failOn(path_, dbi::errNotATable, {}, "made by another version of the engine");
        stamp_ = static_cast<std::uint32_t>(single("stamp").second);

        Schema schema;
        {
            Statement query = statement("SELECT number, name, type, subtype, size FROM dbi_field ORDER BY number");
            while (query.step()) {
                DbiFieldDesc desc{};
                std::string_view name = query.columnText(1);
                std::memcpy(desc.name, name.data(), std::min(name.size(), sizeof desc.name - 1));
                desc.type = static_cast<std::uint16_t>(query.columnInt(2));
                desc.subType = static_cast<std::uint16_t>(query.columnInt(3));
                desc.size = static_cast<std::uint16_t>(query.columnInt(4));
                // Field rows must be numbered 1, 2, 3 and so on with no gaps, and each name must
                // fit desc.name with its terminating NUL.
                if (query.columnInt(0) != static_cast<std::int64_t>(schema.fields.size()) + 1 ||
                    name.size() >= sizeof desc.name)
                    failOn(path_, dbi::errCorruptTable, {}, "field descriptions out of order");
                schema.fields.push_back(fieldFromDesc(desc));
            }
        }
        checkFields(schema.fields);
        schema.layOut();
        {
            Statement query =
                statement("SELECT id, name, fields, is_primary, is_unique, descending, nocase FROM dbi_index ORDER BY id");
            while (query.step()) {
                DbiIndexDesc desc{};
                std::string_view name = query.columnText(1);
                if (name.size() >= sizeof desc.name) failOn(path_, dbi::errCorruptTable, {}, "index name too long");
                std::memcpy(desc.name, name.data(), name.size());
                desc.id = static_cast<std::uint16_t>(query.columnInt(0));
                std::vector<std::uint16_t> fields = parseFieldList(query.columnText(2));
                if (fields.empty() || fields.size() > dbi::maxIndexFields)
                    failOn(path_, dbi::errCorruptTable, {}, "invalid index fields");
                desc.fieldCount = static_cast<std::uint16_t>(fields.size());
                std::copy(fields.begin(), fields.end(), desc.fields);
                desc.primary = query.columnInt(3) != 0;
                desc.unique = query.columnInt(4) != 0;
                desc.descending = query.columnInt(5) != 0;
                desc.caseInsensitive = query.columnInt(6) != 0;
                // addIndex refuses duplicate names or ids and a second primary index. Those
                // refusals become errCorruptTable in the handler below.
                dbengine::addIndex(schema.indexes, indexFromDesc(desc, schema.fields));
            }
        }
        {
            Statement query = statement("SELECT name FROM pragma_table_info('data')");
            std::size_t columns = 0;
            while (query.step()) {
                // The columns of "data" must be f1..fn in the order of the fields, and there must
                // be no extra ones.
                if (columns < schema.fields.size() && query.columnText(0) != schema.fields[columns].column)
                    failOn(path_, dbi::errCorruptTable, {}, "columns do not match the fields");
                ++columns;
            }
            if (columns != schema.fields.size()) failOn(path_, dbi::errCorruptTable, {}, "columns do not match the fields");
        }
        if (ownTransaction) exec(db_, "COMMIT", path_);
        // schema_ is replaced only after every check and the commit have passed, so a failed load
        // leaves the previous schema.
        schema_ = std::move(schema);
    } catch (Failure& failure) {
        if (ownTransaction) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // The failure names this file, whatever name the code that threw it gave.
        failure.table = path_;
        // A description that does not hold up, or a missing table, is damage.
        if (failure.code == dbi::errInternal || failure.code == dbi::errInvalidFieldDesc ||
            failure.code == dbi::errInvalidIndexDesc || failure.code == dbi::errIndexExists)
            failure.code = dbi::errCorruptTable;
        throw;
    }
}

TableFile::~TableFile()
{
    close();
}

void TableFile::close() noexcept
{
    for (auto& [sql, cached] : statements_) sqlite3_finalize(cached.stmt);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

DbiResult TableFile::release() noexcept
{
    // Earlier users only lower the count. The last one commits, leaves the register and deletes
    // the object.
    if (--users_ > 0) return dbi::ok;
    DbiResult result = dbi::ok;
    try {
        commit();
    } catch (const Failure& failure) {
        result = failure.code;
    } catch (...) {
        // Any other exception is reported as errOutOfMemory, since this function must not throw.
        result = dbi::errOutOfMemory;
    }
    for (auto it = openFiles().begin(); it != openFiles().end(); ++it) {
        if (it->second == this) {
            openFiles().erase(it);
            break;
        }
    }
    delete this;
    return result;
}

Statement TableFile::statement(const std::string& sql)
{
    auto it = statements_.find(sql);
    // A cached statement is lent when it is free. While it is on loan, the same SQL gets a
    // separately prepared statement.
    if (it != statements_.end() && !it->second.busy) {
        it->second.busy = true;
        return Statement(db_, it->second.stmt, path_, &it->second.busy);
    }
    sqlite3_stmt* stmt = nullptr;
    bool cache = it == statements_.end();
    // Only statements kept in the cache are prepared as persistent.
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), cache ? SQLITE_PREPARE_PERSISTENT : 0,
                                &stmt, nullptr);
    if (rc != SQLITE_OK) failSql(db_, rc, path_);
    // A statement prepared because the cached copy is busy is owned by the Statement and finalized
    // when it goes.
    if (!cache) return Statement(db_, stmt, path_, nullptr, true);
    if (statements_.size() >= kStatementCacheLimit) {
        for (auto old = statements_.begin(); old != statements_.end();) {
            if (old->second.busy) {
                ++old;
            } else {
                sqlite3_finalize(old->second.stmt);
                old = statements_.erase(old);
            }
        }
    }
    // The new statement is entered after the eviction, so the eviction cannot finalize it.
    CachedStatement& cached = statements_[sql];
    cached.stmt = stmt;
    cached.busy = true;
    return Statement(db_, stmt, path_, &cached.busy);
}

void TableFile::beginWrite()
{
    // After an aborted transaction, every write fails with errWriteAborted.
    if (aborted_) failOn(path_, dbi::errWriteAborted);
    if (readOnly_) failOn(path_, dbi::errReadOnly, {}, "the file is read-only");
    if (inTransaction_) return;
    // Nothing is written yet: a busy table only fails this call.
    exec(db_, "BEGIN IMMEDIATE", path_);
    inTransaction_ = true;
    // Counters are reread inside the new transaction, since another connection may have changed
    // them.
    autoIncLoaded_ = false;
}

bool TableFile::abortsTransaction(DbiResult code)
{
    return isStorageFailure(code);
}

void TableFile::abortTransaction() noexcept
{
    // ROLLBACK is skipped when SQLite has already ended the transaction itself.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    aborted_ = true;
    autoIncLoaded_ = false;
    // An abort counts as a change in changes_.
    ++changes_;
    try {
        // Errors are swallowed here because this function is noexcept. A failed reload keeps the
        // previous schema.
        loadSchema();  // layout changes of the transaction are gone too
    } catch (...) {
    }
}

void TableFile::commit()
{
    if (!inTransaction_) return;
    int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string detail = sqlite3_errmsg(db_);
        // A failed commit is rolled back and marks the file aborted before the failure is thrown.
        abortTransaction();
        failOn(path_, resultOf(rc), {}, "the changes could not be saved: " + detail);
    }
    inTransaction_ = false;
    autoIncLoaded_ = false;
}

std::int64_t TableFile::takeAutoInc(const FieldInfo& field, std::int64_t given)
{
    if (!autoIncLoaded_) {
        autoInc_.clear();
        Statement query = statement("SELECT number, next_auto FROM dbi_field WHERE next_auto IS NOT NULL");
        while (query.step()) autoInc_[static_cast<std::uint16_t>(query.columnInt(0))] = query.columnInt(1);
        autoIncLoaded_ = true;
    }
    std::int64_t& next = autoInc_[field.number];
    if (next < 1) next = 1;
    // A given value of 0 takes the counter. For example, with next = 5, a given 0 yields 5 and
    // stores 6. A given 3 yields 3 and leaves 5. A given 9 yields 9 and stores 10.
    std::int64_t value = given != 0 ? given : next;
    if (value >= next) {
        next = value + 1;
        // The counter row is written only when it rises, within the caller's transaction.
        Statement update = statement("UPDATE dbi_field SET next_auto = ? WHERE number = ?");
        update.bindInt(1, next);
        update.bindInt(2, field.number);
        update.run();
    }
    return value;
}

void TableFile::resyncAutoInc(const FieldInfo& field)
{
    Statement query = statement("SELECT max(" + field.column + ") FROM data");
    // With no rows, max() is NULL, which reads as 0.
    std::int64_t largest = query.step() ? query.columnInt(0) : 0;
    // The read of data ends before takeAutoInc may write dbi_field.
    query.reset();
    // Passing the largest value raises the counter just past it when it is behind. A largest of 7
    // makes a counter of 5 become 8, and the returned 7 is not used.
    takeAutoInc(field, std::max<std::int64_t>(largest, 1));
}

void TableFile::addIndex(IndexInfo index)
{
    writeAtomically([&] {
        // The work is done on a copy, so schema_ changes only when every step has succeeded.
        Schema schema = schema_;
        dbengine::addIndex(schema.indexes, std::move(index));
        const IndexInfo& added = schema.indexes.back();
        exec(db_, createIndexSql(schema, added).c_str(), path_);
        std::map<std::uint16_t, std::int64_t> next;
        Statement query = statement("SELECT number, next_auto FROM dbi_field WHERE next_auto IS NOT NULL");
        while (query.step()) next[static_cast<std::uint16_t>(query.columnInt(0))] = query.columnInt(1);
        // The read of dbi_field ends before writeDescriptions deletes and rewrites its rows.
        query.reset();
        writeDescriptions(db_, schema, next, path_);
        schema_ = std::move(schema);
    });
}

void TableFile::deleteIndex(std::uint16_t id)
{
    writeAtomically([&] {
        Schema schema = schema_;
        auto it = std::find_if(schema.indexes.begin(), schema.indexes.end(), [&](const IndexInfo& i) { return i.id == id; });
        // An id with no index gives errNoSuchIndex before anything is dropped.
        if (it == schema.indexes.end()) failOn(path_, dbi::errNoSuchIndex);
        schema.indexes.erase(it);
        exec(db_, ("DROP INDEX dbi_idx_" + std::to_string(id)).c_str(), path_);
        exec(db_, ("DELETE FROM dbi_index WHERE id = " + std::to_string(id)).c_str(), path_);
        schema_ = std::move(schema);
    });
}

void TableFile::empty()
{
    write([&] { exec(db_, "DELETE FROM data", path_); });
}

Bytes TableFile::readMemo(std::int64_t rowId, const FieldInfo& field)
{
    // The row is read with the blob bytes as stored. An unknown row id gives errNoCurrentRecord.
    Statement query = statement("SELECT " + field.column + " FROM data WHERE rowid = ?");
    query.bindInt(1, rowId);
    if (!query.step()) failOn(path_, dbi::errNoCurrentRecord, "row " + std::to_string(rowId));
    std::string_view bytes = query.columnBlob(0);
    return Bytes(bytes.begin(), bytes.end());
}

void TableFile::create(const std::string& path, Schema schema, bool overwrite)
{
    schema.layOut();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A path that does not exist is created without replacement, so a table made there in the
        // meantime gives errTableExists.
        createFresh(path, schema, false);
        return;
    }
    if (!overwrite) failOn(path, dbi::errTableExists);
    // A file open in this process is never rebuilt under its users.
    if (find(path)) failOn(path, dbi::errTableInUse);
    if (!S_ISREG(st.st_mode)) failOn(path, dbi::errInvalidTableName, {}, "not a regular file");
    TableFile* file = nullptr;
    try {
        file = acquire(path);
        file->write([&] {
            std::string drops;
            {
                Statement query = file->statement("SELECT name FROM sqlite_schema WHERE type = 'table' "
                                                  "AND name NOT LIKE 'sqlite_%'");
                while (query.step()) drops += "DROP TABLE \"" + std::string(query.columnText(0)) + "\";";
            }
            exec(file->db_, drops.c_str(), path);
            createLayout(file->db_, schema, path);
            // The schema is reloaded from the rows just written, so the file's schema_ matches the
            // new layout.
            file->loadSchema();
        });
    } catch (const Failure& failure) {
        if (file) file->release();
        // Only a foreign or damaged file is replaced as a whole. Any other failure is thrown as it
        // is.
        if (failure.code != dbi::errNotATable && failure.code != dbi::errCorruptTable) throw;
        // Not a table of ours, or too damaged to rebuild: replaced as a whole.
        createFresh(path, schema, true);
        return;
    }
    DbiResult result = file->release();
    if (result != dbi::ok) failOn(path, result);
}

void TableFile::restructure(const std::string& path, const DbiTableDesc& desc)
{
    if (find(path)) failOn(path, dbi::errTableInUse);
    // A field count outside 1..maxFields, or no field list, is refused before the file is opened.
    if (desc.fieldCount < 1 || desc.fieldCount > dbi::maxFields || !desc.fields)
        failOn(path, dbi::errInvalidFieldDesc, "field count", "1..255 fields expected");
    TableUse use(path);
    TableFile& file = *use;
    const Schema& old = file.schema_;
    auto intLike = [](std::uint16_t type) {
        return type == dbi::fldInt16 || type == dbi::fldInt32 || type == dbi::fldLogical;
    };

    Schema schema;
    std::vector<std::uint16_t> sources;     // old field number of each new field, 0 for an added one
    std::vector<std::string> expressions;   // the new column's value from the old row
    std::vector<std::string> lossChecks;    // conditions of rows whose data would be lost
    for (std::uint16_t i = 0; i < desc.fieldCount; ++i) {
        const DbiFieldDesc& given = desc.fields[i];
        FieldInfo field = fieldFromDesc(given);
        std::uint16_t op = desc.fieldOps ? desc.fieldOps[i] : dbi::opKeep;
        const std::string item = "field \"" + field.name + "\"";
        // An added field has no source (0) and is filled with its empty value.
        if (op == dbi::opAdd) {
            sources.push_back(0);
            expressions.push_back(emptyLiteral(field));
            schema.fields.push_back(std::move(field));
            continue;
        }
        if (op != dbi::opKeep && op != dbi::opModify)
            failOn(path, dbi::errInvalidParameter, item, "unknown operation " + std::to_string(op));
        std::uint16_t source = given.fieldNumber;
        if (source < 1 || source > old.fields.size())
            failOn(path, dbi::errFieldNumber, item, "old field " + std::to_string(source) + " does not exist");
        // Each old field may feed at most one new field.
        if (std::find(sources.begin(), sources.end(), source) != sources.end())
            failOn(path, dbi::errInvalidFieldDesc, item, "old field " + std::to_string(source) + " given twice");
        const FieldInfo& before = old.fields[source - 1u];
        const std::string& column = before.column;
        std::string expression = column;
        if (op == dbi::opKeep) {
            if (before.type != field.type || before.subType != field.subType || before.size != field.size)
                failOn(path, dbi::errInvalidFieldDesc, item, "a kept field keeps its type and size");
        } else if (before.type == field.type) {
            if (field.type == dbi::fldString && field.size < before.size) {
                lossChecks.push_back("length(" + column + ") > " + std::to_string(field.size));
            } else if (field.type == dbi::fldBytes && field.size != before.size) {
                std::string n = std::to_string(field.size);
                // Shrinking bytes loses data only when the part cut off holds a non-zero byte. For
                // example, from 8 bytes to 4, a value whose bytes 5 to 8 are zero passes.
                if (field.size < before.size)
                    lossChecks.push_back("length(" + column + ") > " + n + " AND substr(" + column + ", " + n +
                                         " + 1) <> zeroblob(length(" + column + ") - " + n + ")");
                // Changing the size of bytes pads or cuts every value to the new size through
                // dbi_fit_bytes.
                expression = "dbi_fit_bytes(" + column + ", " + n + ")";
            }
        } else if (intLike(before.type) && intLike(field.type)) {
            if (field.type == dbi::fldInt16) lossChecks.push_back(column + " NOT BETWEEN -32768 AND 32767");
            if (field.type == dbi::fldLogical) lossChecks.push_back(column + " NOT IN (0, 1)");
        } else if (intLike(before.type) && field.type == dbi::fldFloat) {
            // An integer-like field becomes floating point by a cast, which loses no row.
            expression = "CAST(" + column + " AS REAL)";
        } else {
            failOn(path, dbi::errNotSupported, item,
                   "type " + std::to_string(before.type) + " cannot become type " + std::to_string(field.type));
        }
        sources.push_back(source);
        expressions.push_back(expression);
        schema.fields.push_back(std::move(field));
    }
    checkFields(schema.fields);
    schema.layOut();

    // With no indexes given, the old indexes are kept, their field numbers remapped to the new
    // positions.
    if (desc.indexCount == 0) {
        for (const IndexInfo& index : old.indexes) {
            IndexInfo moved = index;
            for (std::uint16_t& number : moved.fields) {
                auto it = std::find(sources.begin(), sources.end(), number);
                if (it == sources.end())
                    failOn(path, dbi::errInvalidIndexDesc, "index \"" + index.name + "\"", "its field is dropped");
                // For example, if the old field 3 is now the second field, sources is {…, 3, …}
                // and the key number becomes 2.
                number = static_cast<std::uint16_t>(it - sources.begin() + 1);
                if (schema.fields[number - 1u].isMemo())
                    failOn(path, dbi::errInvalidIndexDesc, "index \"" + index.name + "\"", "a memo field cannot be a key");
            }
            schema.indexes.push_back(std::move(moved));
        }
    } else {
        if (!desc.indexes) failOn(path, dbi::errInvalidParameter, "indexes");
        for (std::uint16_t i = 0; i < desc.indexCount; ++i)
            dbengine::addIndex(schema.indexes, indexFromDesc(desc.indexes[i], schema.fields));
    }

    file.writeAtomically([&] {
        sqlite3* db = file.db_;
        for (std::size_t i = 0; i < lossChecks.size(); ++i) {
            if (lossChecks[i].empty()) continue;
            Statement query = file.statement("SELECT EXISTS(SELECT 1 FROM data WHERE " + lossChecks[i] + ")");
            // Any row that would lose data fails the whole change with errDataLoss before anything
            // is written.
            if (query.step() && query.columnInt(0) != 0) failOn(path, dbi::errDataLoss);
        }
        std::map<std::uint16_t, std::int64_t> nextAuto;
        {
            Statement query = file.statement("SELECT number, next_auto FROM dbi_field WHERE next_auto IS NOT NULL");
            while (query.step()) {
                auto it = std::find(sources.begin(), sources.end(), static_cast<std::uint16_t>(query.columnInt(0)));
                // Counters follow their field to its new number. Dropped fields lose their
                // counter, and fields not in the map start after their largest value.
                if (it != sources.end()) nextAuto[static_cast<std::uint16_t>(it - sources.begin() + 1)] = query.columnInt(1);
            }
        }
        createDataTable(db, schema, "data_new", path);
        std::string columns, values;
        for (std::size_t i = 0; i < schema.fields.size(); ++i) {
            columns += ", " + schema.fields[i].column;
            values += ", " + expressions[i];
        }
        // Row ids are copied, so rows keep their identity across the rebuild.
        exec(db, ("INSERT INTO data_new(rowid" + columns + ") SELECT rowid" + values + " FROM data").c_str(), path);
        exec(db, "DROP TABLE data; ALTER TABLE data_new RENAME TO data", path);
        // Dropping the old table dropped its indexes, so every index is created again.
        for (const IndexInfo& index : schema.indexes) exec(db, createIndexSql(schema, index).c_str(), path);
        writeDescriptions(db, schema, nextAuto, path);
        file.schema_ = schema;
    });
    // finish releases the file and throws when the final commit fails, which the destructor would
    // not report.
    use.finish();
}

TableUse::~TableUse()
{
    // The result of release is dropped here. finish is the way to learn it.
    if (file_) file_->release();
}

void TableUse::finish()
{
    TableFile* file = file_;
    file_ = nullptr;
    // The path is copied first, because release may delete the file object.
    std::string path = file->path();
    DbiResult result = file->release();
    if (result != dbi::ok) failOn(path, result);
}

} // namespace dbengine
