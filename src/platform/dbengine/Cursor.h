#pragma once
// A cursor: one walk over one table file in the order of one index, limited by
// an optional range, filters and a master-detail link.
//
// Positions:  before-first -- next --> on a row -- next --> ... --> after-last
//             a "crack" lies between rows: after DbiSetToKey (before the first
//             row at or after a key) and after a delete (where the row was).
// Every step asks the file for the first row after (or before) the position's
// key in index order, the row id breaking ties, so the walk stays right while
// rows are written through other cursors. Rows after the current one may be
// read ahead in one query; they are dropped as soon as anything is written to
// the file through this process or the cursor's conditions change.

#include "platform/dbengine/FilterExpression.h"
#include "platform/dbengine/Schema.h"
#include "platform/dbengine/TableFile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct DbiDatabaseObject;
struct DbiCursorObject;

struct DbiFilterObject {
    DbiCursorObject* cursor = nullptr;
    dbengine::CompiledFilter filter;
    bool active = false;
};

struct DbiCursorObject {
    DbiCursorObject(DbiDatabaseObject* database, dbengine::TableFile* file, std::string name, bool readOnly,
                    std::uint16_t indexId);
    ~DbiCursorObject();
    DbiCursorObject(const DbiCursorObject&) = delete;
    DbiCursorObject& operator=(const DbiCursorObject&) = delete;

    // Closes: links undone, the file given back. The commit's result.
    DbiResult close() noexcept;

    DbiDatabaseObject* database() const { return database_; }
    dbengine::TableFile& file() const { return *file_; }
    const dbengine::Schema& schema() const { return file_->schema(); }
    std::uint16_t indexId() const { return indexId_; }
    bool usesIndex(std::uint16_t id) const { return index() && indexId_ == id; }

    void properties(DbiCursorProps& props) const;

    // Positions and reads; `record` may be null.
    void setToBegin();
    void setToEnd();
    void next(std::uint8_t* record, DbiRecordProps* props);
    void prior(std::uint8_t* record, DbiRecordProps* props);
    void current(std::uint8_t* record, DbiRecordProps* props);
    void relative(std::int32_t offset, std::uint8_t* record, DbiRecordProps* props);
    void setToKey(std::uint16_t condition, std::uint16_t fields, const std::uint8_t* key);
    void recordForKey(std::uint16_t fields, const std::uint8_t* key, std::uint8_t* record);
    // Reads up to `count` rows; the number read.
    std::uint32_t readBlock(std::uint32_t count, std::uint8_t* records);
    void getBookmark(std::uint8_t* bookmark) const;
    void setToBookmark(const std::uint8_t* bookmark);

    // Writes.
    void append(const std::uint8_t* record);
    void modify(const std::uint8_t* record);
    void remove(std::uint8_t* record);

    void switchToIndex(const char* name, std::uint16_t id, bool keepCurrent);

    DbiFilterObject* addFilter(const char* expression);
    bool ownsFilter(const DbiFilterObject* filter) const;
    void setFilterActive(DbiFilterObject* filter, bool active);
    void dropFilter(DbiFilterObject* filter);

    void setRange(std::uint16_t lowFields, const std::uint8_t* low, bool includeLow, std::uint16_t highFields,
                  const std::uint8_t* high, bool includeHigh);
    void resetRange();

    bool linkMode = false;
    void linkTo(DbiCursorObject* master, std::uint16_t count, const std::uint16_t* masterFields,
                const std::uint16_t* detailFields);
    void unlink();
    void endLinkMode();

    // Memos.
    void openBlob(const std::uint8_t* record, std::uint16_t field, std::uint16_t mode);
    std::uint32_t blobSize(std::uint16_t field) const;
    std::uint32_t getBlob(std::uint16_t field, std::uint32_t offset, std::uint32_t length, std::uint8_t* target) const;
    void putBlob(std::uint16_t field, std::uint32_t offset, std::uint32_t length, const std::uint8_t* source);
    void freeBlob(std::uint16_t field);

private:
    struct Position {
        enum Kind { Bof, Eof, OnRow, Crack } kind = Bof;
        std::vector<dbengine::Value> key;  // Crack: leading key values; OnRow: the index key with the row id
                                           // last, worked out when first needed (keyKnown)
        bool keyKnown = false;
        bool inclusive = false;            // Crack: rows whose leading key equals `key` come next
        std::int64_t rowId = 0;            // OnRow
        dbengine::Bytes record;            // OnRow: the row as read
        std::uint64_t readAt = 0;          // OnRow: the file's change count when the row was read
    };
    struct Bound {
        std::vector<dbengine::Value> key;
        bool inclusive = false;
        bool set = false;
    };
    struct OpenBlob {
        std::int64_t rowId = 0;
        dbengine::Bytes data;
        bool writable = false;
        bool dirty = false;
    };
    struct Query {
        std::string where;
        std::vector<dbengine::Value> params;
    };

    const dbengine::IndexInfo* index() const;
    const dbengine::IndexInfo& requireIndex() const;
    std::size_t keyFieldCount(std::uint16_t fields) const;
    std::vector<dbengine::Value> keyFromRecord(const std::uint8_t* record, std::size_t count) const;
    std::vector<dbengine::Value> rowKey(const std::uint8_t* row) const;
    const std::vector<dbengine::Value>& positionKey();
    std::vector<std::string> keyColumns() const;  // the index columns and "rowid"

    // The conditions every row must meet: range, filters and link. False when
    // the link leaves nothing visible.
    bool addConditions(Query& query) const;
    void addComparison(Query& query, std::size_t count, const std::vector<dbengine::Value>& key, bool after,
                       bool strict) const;
    // Up to `limit` rows after (forward) or before the position, in that
    // direction, into consecutive record buffers at `out`; the number read.
    std::size_t fetch(bool forward, std::uint32_t limit, std::uint32_t offset, std::uint8_t* out);
    std::size_t select(const Query& query, bool forward, std::uint32_t limit, std::uint32_t offset, std::uint8_t* out);
    bool readRow(std::int64_t rowId, dbengine::Bytes& row);
    void readColumns(const dbengine::Statement& statement, std::uint8_t* row) const;
    // The row as stored from a written record buffer (what a read would give).
    dbengine::Bytes storedImage(const std::uint8_t* record, std::int64_t rowId) const;

    void moveTo(Position position);
    void placeOn(const std::uint8_t* row, std::uint64_t readAt);
    void deliver(const std::uint8_t* row, std::uint8_t* record, DbiRecordProps* props) const;
    void followMaster();
    void dropReadAhead();
    void conditionsChanged();
    void requireWritable() const;
    void checkRecord(const void* record) const;
    void bindField(dbengine::Statement& statement, int parameter, const dbengine::FieldInfo& field,
                   const std::uint8_t* record, std::int64_t autoIncValue) const;

    DbiDatabaseObject* database_;
    dbengine::TableFile* file_;
    std::string name_;
    bool readOnly_;
    std::uint16_t indexId_;

    Position position_;
    Bound low_, high_;
    std::vector<std::unique_ptr<DbiFilterObject>> filters_;

    DbiCursorObject* master_ = nullptr;
    std::vector<std::uint16_t> masterFields_, detailFields_;
    std::uint64_t masterMovesSeen_ = 0;
    std::vector<DbiCursorObject*> details_;
    std::uint64_t moves_ = 0;

    dbengine::Bytes ahead_;              // rows after the current one, in order, each a record buffer
    std::size_t aheadCount_ = 0;         // rows in ahead_
    std::size_t aheadNext_ = 0;          // the next of them to deliver
    bool aheadReachesEnd_ = false;       // nothing follows the rows in ahead_
    std::uint64_t aheadChanges_ = 0;     // the file's change count they were read at
    std::uint32_t forwardRun_ = 0;       // consecutive forward steps, sizing the next read-ahead

    std::map<std::uint16_t, OpenBlob> blobs_;
};
