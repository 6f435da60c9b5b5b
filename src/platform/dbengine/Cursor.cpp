/*
 * Implements a table cursor on top of an SQL store with a rowid per row. Each move builds a WHERE
 * clause from the range bounds, active filters and master link (addConditions), adds a comparison
 * against the current position's key (fetch), and orders by the active index columns plus rowid
 * (select); rows come back as fixed-size records through readColumns. Position_ is at the begin,
 * at the end, on a row or in a gap (Crack) between keys. next() keeps a growing read-ahead buffer,
 * which conditionsChanged and any change of the file's change count make void. Detail cursors
 * compare their master's moves_ counter in followMaster, which nearly every entry point calls
 * first. Memos are held whole in blobs_ until append or modify writes them.
 */
#include "platform/dbengine/Cursor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace dbengine;

namespace {

// The first four bytes of every bookmark, followed by the file stamp and the rowid. setToBookmark
// refuses a bookmark whose tag or stamp does not match.
constexpr std::uint32_t kBookmarkMagic = 0x4D42584B;  // "KXBM"
// Rows read ahead grow 1, 4, 16, 64, 256 over consecutive forward steps: a
// seek followed by one read costs one row, a walk few queries.
constexpr std::uint32_t kMaxReadAhead = 256;
// putBlob refuses any offset plus length above this.
constexpr std::uint64_t kMaxMemoBytes = 1000000000;  // the storage's largest value

// Binds by the alternative the Value holds. Anything that is not an integer, double or text is
// bound as a blob.
void bindValue(Statement& statement, int index, const Value& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value)) statement.bindInt(index, *i);
    else if (const auto* d = std::get_if<double>(&value)) statement.bindDouble(index, *d);
    else if (const auto* s = std::get_if<std::string>(&value)) statement.bindText(index, *s);
    else {
        const Bytes& b = std::get<Bytes>(value);
        statement.bindBlob(index, b.data(), b.size());
    }
}

// Joins the first count names. Example: {"a", "b", "rowid"} with count 2 gives "a, b". count must
// not exceed the vector's size.
std::string joinColumns(const std::vector<std::string>& columns, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (i ? ", " : "") + columns[i];
    return text;
}

} // namespace

// The cursor starts at the default Position, the same one setToBegin moves to, with no range,
// filter or link.
DbiCursorObject::DbiCursorObject(DbiDatabaseObject* database, TableFile* file, std::string name, bool readOnly,
                                 std::uint16_t indexId)
    : database_(database), file_(file), name_(std::move(name)), readOnly_(readOnly), indexId_(indexId)
{
}

DbiCursorObject::~DbiCursorObject()
{
    // Calling close here is harmless after an explicit close: file_ is then null and nothing is
    // released twice.
    close();
}

DbiResult DbiCursorObject::close() noexcept
{
    // Unlinking comes first so neither the master nor any detail keeps a pointer to this cursor.
    // file_ is cleared before release is called, so a second close returns ok.
    endLinkMode();
    filters_.clear();
    blobs_.clear();
    dropReadAhead();
    TableFile* file = file_;
    file_ = nullptr;
    return file ? file->release() : dbi::ok;
}

void DbiCursorObject::properties(DbiCursorProps& props) const
{
    props = DbiCursorProps{};
    // props was zeroed just before, so a long table name is cut to leave at least one terminating
    // zero.
    std::memcpy(props.tableName, name_.data(), std::min(name_.size(), sizeof props.tableName - 1));
    props.fieldCount = static_cast<std::uint16_t>(schema().fields.size());
    props.recordSize = schema().recordSize;
    props.bookmarkSize = dbi::bookmarkSize;
    props.indexCount = static_cast<std::uint16_t>(schema().indexes.size());
    const IndexInfo* active = index();
    props.activeIndexId = active ? active->id : 0;
    props.keyFieldCount = active ? static_cast<std::uint16_t>(active->fields.size()) : 0;
    props.readOnly = readOnly_ || file_->readOnly();
}

// --- keys and conditions ---------------------------------------------------

const IndexInfo* DbiCursorObject::index() const
{
    // Searches by id alone, since the name is null. The result is null when the schema has no
    // index with indexId_.
    return schema().findIndex(nullptr, indexId_);
}

const IndexInfo& DbiCursorObject::requireIndex() const
{
    const IndexInfo* active = index();
    // The dereference below relies on failOn not returning.
    if (!active) failOn(file_->path(), dbi::errNoSuchIndex, {}, "the table has no index to search");
    return *active;
}

// 0 stands for all key fields. Example, for a three-field index: 0 gives 3, 2 gives 2, and 4
// fails.
std::size_t DbiCursorObject::keyFieldCount(std::uint16_t fields) const
{
    const IndexInfo& active = requireIndex();
    if (fields == 0) return active.fields.size();
    if (fields > active.fields.size())
        failOn(file_->path(), dbi::errInvalidParameter, "key fields",
               "0.." + std::to_string(active.fields.size()) + " expected, " + std::to_string(fields) + " found");
    return fields;
}

std::vector<Value> DbiCursorObject::keyFromRecord(const std::uint8_t* record, std::size_t count) const
{
    const IndexInfo& active = requireIndex();
    std::vector<Value> key;
    key.reserve(count);
    // Field numbers are 1-based, hence the - 1u. Only the first count key fields are taken, for
    // partial-key searches.
    for (std::size_t i = 0; i < count; ++i) key.push_back(valueOf(schema().fields[active.fields[i] - 1u], record));
    return key;
}

// Builds the full index key and appends the rowid, read from the record's first eight bytes, so
// rows with equal index keys still have distinct, ordered positions. Without an index the key is
// the rowid alone. The order matches keyColumns.
std::vector<Value> DbiCursorObject::rowKey(const std::uint8_t* row) const
{
    std::vector<Value> key;
    if (const IndexInfo* active = index()) {
        key.reserve(active->fields.size() + 1);
        for (std::uint16_t number : active->fields) key.push_back(valueOf(schema().fields[number - 1u], row));
    }
    key.emplace_back(load<std::int64_t>(row));
    return key;
}

const std::vector<Value>& DbiCursorObject::positionKey()
{
    // The key is computed lazily, because placeOn clears it on every move and many moves never
    // need it.
    if (position_.kind == Position::OnRow && !position_.keyKnown) {
        position_.key = rowKey(position_.record.data());
        position_.keyKnown = true;
    }
    return position_.key;
}

// Returns the same order as rowKey and the ORDER BY in select, which keyset paging depends on.
std::vector<std::string> DbiCursorObject::keyColumns() const
{
    std::vector<std::string> columns;
    if (const IndexInfo* active = index())
        for (std::size_t i = 0; i < active->fields.size(); ++i) columns.push_back(indexColumn(schema(), *active, i));
    columns.emplace_back("rowid");
    return columns;
}

void DbiCursorObject::addComparison(Query& query, std::size_t count, const std::vector<Value>& key, bool after,
                                    bool strict) const
{
    const IndexInfo* active = index();
    // A descending index reverses the operator. Example: after and strict give ">" on an ascending
    // index but "<" on a descending one, and not strict on a descending index gives "<=".
    bool greater = after != (active && active->descending);
    const char* op = greater ? (strict ? ">" : ">=") : (strict ? "<" : "<=");
    std::vector<std::string> columns = keyColumns();
    // A row-value comparison such as "(f1, f2) > (?, ?)" is lexicographic, so a partial key
    // compares only its leading columns.
    std::string left = count == 1 ? columns[0] : std::string("(").append(joinColumns(columns, count)).append(")");
    std::string right = "?";
    for (std::size_t i = 1; i < count; ++i) right += ", ?";
    if (count > 1) right = "(" + right + ")";
    query.where += (query.where.empty() ? "" : " AND ") + left + " " + op + " " + right;
    query.params.insert(query.params.end(), key.begin(), key.begin() + static_cast<std::ptrdiff_t>(count));
}

// Returns false when the cursor is a detail whose master is not on a row. A detail then sees no
// rows at all.
bool DbiCursorObject::addConditions(Query& query) const
{
    if (low_.set) addComparison(query, low_.key.size(), low_.key, true, !low_.inclusive);
    if (high_.set) addComparison(query, high_.key.size(), high_.key, false, !high_.inclusive);
    for (const auto& filter : filters_) {
        if (!filter->active) continue;
        // The parentheses keep an OR inside one filter's condition from binding across the AND.
        query.where += (query.where.empty() ? "(" : " AND (") + filter->filter.condition + ")";
        query.params.insert(query.params.end(), filter->filter.params.begin(), filter->filter.params.end());
    }
    if (master_) {
        if (master_->position_.kind != Position::OnRow) return false;
        for (std::size_t i = 0; i < detailFields_.size(); ++i) {
            const FieldInfo& detailField = schema().fields[detailFields_[i] - 1u];
            const FieldInfo& masterField = master_->schema().fields[masterFields_[i] - 1u];
            query.where += (query.where.empty() ? "" : " AND ") + detailField.column + " = ?";
            // The master's cached record supplies the link value. It is not reread from the table.
            query.params.push_back(valueOf(masterField, master_->position_.record.data()));
        }
    }
    return true;
}

// --- reading rows ----------------------------------------------------------

void DbiCursorObject::readColumns(const Statement& statement, std::uint8_t* row) const
{
    // The row is zeroed first so strings come out zero-padded and a short blob leaves zeros.
    // Column 0 is the rowid, and each field's column is its field number, so rowColumns must list
    // them in that order.
    const Schema& layout = schema();
    std::memset(row, 0, layout.recordSize);
    save<std::int64_t>(row, statement.columnInt(0));
    for (const FieldInfo& field : layout.fields) {
        const int column = field.number;
        std::uint8_t* p = row + field.offset;
        switch (field.type) {
        case dbi::fldString: {
            std::string_view text = statement.columnText(column);
            // Text that fits and holds no NUL is copied raw. Anything else goes through
            // storeValue.
            if (text.size() <= field.size && text.find('\0') == std::string_view::npos) std::memcpy(p, text.data(), text.size());
            else storeValue(field, std::string(text), row);
            break;
        }
        case dbi::fldFloat:
        case dbi::fldTimeStamp:
            // SQL NULL reads as a quiet NaN for float and timestamp fields.
            save<double>(p, statement.columnIsNull(column) ? std::numeric_limits<double>::quiet_NaN()
                                                           : statement.columnDouble(column));
            break;
        case dbi::fldBytes: {
            std::string_view bytes = statement.columnBlob(column);
            std::memcpy(p, bytes.data(), std::min<std::size_t>(bytes.size(), field.size));
            break;
        }
        case dbi::fldInt32:
        case dbi::fldDate: {
            std::int64_t value = statement.columnInt(column);
            // Clamped to the 32-bit range: a stored 3000000000 reads as 2147483647.
            save<std::int32_t>(p, static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)));
            break;
        }
        default:
            storeValue(field, statement.columnInt(column), row);
            break;
        }
    }
}

// out must hold limit records. The direction applies to every key column, rowid included, so the
// order matches addComparison. Backward on an ascending index, or forward on a descending one,
// gives DESC.
std::size_t DbiCursorObject::select(const Query& query, bool forward, std::uint32_t limit, std::uint32_t offset,
                                    std::uint8_t* out)
{
    const Schema& layout = schema();
    std::string sql = "SELECT " + layout.rowColumns + " FROM data";
    if (!query.where.empty()) sql += " WHERE " + query.where;
    const IndexInfo* active = index();
    const char* direction = forward != (active && active->descending) ? "" : " DESC";
    std::vector<std::string> columns = keyColumns();
    sql += " ORDER BY ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        sql += columns[i];
        sql += direction;
    }
    sql += " LIMIT ? OFFSET ?";

    Statement statement = file_->statement(sql);
    int parameter = 1;
    for (const Value& value : query.params) bindValue(statement, parameter++, value);
    statement.bindInt(parameter++, limit);
    statement.bindInt(parameter, offset);
    std::size_t count = 0;
    while (count < limit && statement.step()) readColumns(statement, out + count++ * layout.recordSize);
    return count;
}

// Returns 0 at once when reading past the end it already stands at. Otherwise the rows come
// strictly after (or before) the current row's full key.
std::size_t DbiCursorObject::fetch(bool forward, std::uint32_t limit, std::uint32_t offset, std::uint8_t* out)
{
    Query query;
    if (!addConditions(query)) return 0;
    switch (position_.kind) {
    case Position::Bof:
        if (!forward) return 0;
        break;
    case Position::Eof:
        if (forward) return 0;
        break;
    case Position::OnRow: {
        const std::vector<Value>& key = positionKey();
        addComparison(query, key.size(), key, forward, true);
        break;
    }
    case Position::Crack:
        // An inclusive gap, as left by a >= search, lies before the equal keys; an exclusive gap,
        // as left by a > search or remove, lies after them. Example with key 5: the inclusive gap
        // reads >= 5 forward and < 5 backward, and the exclusive gap reads > 5 forward and <= 5
        // backward.
        addComparison(query, position_.key.size(), position_.key, forward,
                      forward ? !position_.inclusive : position_.inclusive);
        break;
    }
    return select(query, forward, limit, offset, out);
}

bool DbiCursorObject::readRow(std::int64_t rowId, Bytes& row)
{
    // Returns false when no row has this rowid, for example after a delete through another cursor.
    Statement statement = file_->statement(schema().selectRowSql);
    statement.bindInt(1, rowId);
    if (!statement.step()) return false;
    row.resize(schema().recordSize);
    readColumns(statement, row.data());
    return true;
}

Bytes DbiCursorObject::storedImage(const std::uint8_t* record, std::int64_t rowId) const
{
    // Builds the record as readColumns would return it, so position_.record matches a fresh read
    // without a query. The rowid goes into the first eight bytes, strings are zeroed after their
    // first NUL, logicals become 0 or 1, and any NaN becomes the quiet NaN.
    const Schema& layout = schema();
    Bytes row(record, record + layout.recordSize);
    save<std::int64_t>(row.data(), rowId);
    for (const FieldInfo& field : layout.fields) {
        std::uint8_t* p = row.data() + field.offset;
        switch (field.type) {
        case dbi::fldString: {
            std::size_t size = strnlen(reinterpret_cast<const char*>(p), field.length);
            std::memset(p + size, 0, field.length - size);
            break;
        }
        case dbi::fldLogical: save<std::int16_t>(p, load<std::int16_t>(p) != 0); break;
        case dbi::fldFloat:
        case dbi::fldTimeStamp:
            if (std::isnan(load<double>(p))) save<double>(p, std::numeric_limits<double>::quiet_NaN());
            break;
        default: break;
        }
    }
    return row;
}

// --- positions -------------------------------------------------------------

void DbiCursorObject::moveTo(Position position)
{
    position_ = std::move(position);
    // Details compare moves_ with masterMovesSeen_ in followMaster, so every move through here
    // resets them.
    ++moves_;
}

void DbiCursorObject::placeOn(const std::uint8_t* row, std::uint64_t readAt)
{
    position_.kind = Position::OnRow;
    position_.rowId = load<std::int64_t>(row);
    position_.record.assign(row, row + schema().recordSize);
    position_.key.clear();
    position_.keyKnown = false;
    position_.inclusive = false;
    // readAt is the change count when the row was read. current() uses it to skip the reread.
    position_.readAt = readAt;
    ++moves_;
}

void DbiCursorObject::deliver(const std::uint8_t* row, std::uint8_t* record, DbiRecordProps* props) const
{
    // Either output may be null.
    if (record) std::memcpy(record, row, schema().recordSize);
    if (props) props->rowId = load<std::int64_t>(row);
}

void DbiCursorObject::dropReadAhead()
{
    // Only the counts are reset. ahead_ keeps its memory for the next fetch.
    aheadCount_ = 0;
    aheadNext_ = 0;
    aheadReachesEnd_ = false;
}

void DbiCursorObject::conditionsChanged()
{
    dropReadAhead();
    // Resetting the run makes the next forward read start again at one row.
    forwardRun_ = 0;
}

void DbiCursorObject::followMaster()
{
    if (!master_) return;
    // Recursing first lets a move at the head of a chain reach every level. A master that moved
    // sends the detail back to its start, because its link values changed.
    master_->followMaster();
    if (master_->moves_ != masterMovesSeen_) {
        masterMovesSeen_ = master_->moves_;
        conditionsChanged();
        moveTo(Position{});
    }
}

void DbiCursorObject::setToBegin()
{
    followMaster();
    conditionsChanged();
    moveTo(Position{});
}

void DbiCursorObject::setToEnd()
{
    followMaster();
    conditionsChanged();
    Position position;
    position.kind = Position::Eof;
    moveTo(std::move(position));
}

void DbiCursorObject::next(std::uint8_t* record, DbiRecordProps* props)
{
    followMaster();
    if (position_.kind == Position::Eof) failOn(file_->path(), dbi::errEOF);
    const std::uint32_t size = schema().recordSize;
    // Buffered rows are used only while the file's change count still equals the one at fetch.
    // When the last fetch came back short and all its rows are used, the end is known without a
    // query.
    if (aheadNext_ < aheadCount_ || aheadReachesEnd_) {
        if (aheadChanges_ == file_->changeCount()) {
            if (aheadNext_ == aheadCount_) {
                dropReadAhead();
                Position end;
                end.kind = Position::Eof;
                moveTo(std::move(end));
                failOn(file_->path(), dbi::errEOF);
            }
            const std::uint8_t* row = ahead_.data() + aheadNext_++ * size;
            deliver(row, record, props);
            placeOn(row, aheadChanges_);
            ++forwardRun_;
            return;
        }
        dropReadAhead();
    }
    // Grows with forwardRun_: 0 gives 1 row, 1 gives 4, 2 gives 16, 3 gives 64, and 4 or more
    // gives 256.
    const std::uint32_t limit = std::min(kMaxReadAhead, 1u << (2 * std::min(forwardRun_, 4u)));
    if (ahead_.size() < std::size_t{limit} * size) ahead_.resize(std::size_t{limit} * size);
    // Fetches relative to position_, which placeOn left on the last row delivered, so the walk
    // continues from there.
    const std::size_t count = fetch(true, limit, 0, ahead_.data());
    if (count == 0) {
        Position end;
        end.kind = Position::Eof;
        moveTo(std::move(end));
        failOn(file_->path(), dbi::errEOF);
    }
    aheadCount_ = count;
    aheadNext_ = 1;
    // A short read means no row lies beyond, so the next step can report the end from the buffer.
    aheadReachesEnd_ = count < limit;
    aheadChanges_ = file_->changeCount();
    deliver(ahead_.data(), record, props);
    placeOn(ahead_.data(), aheadChanges_);
    ++forwardRun_;
}

void DbiCursorObject::prior(std::uint8_t* record, DbiRecordProps* props)
{
    followMaster();
    // The buffer holds rows after the old position, and the run of forward steps ends, so both are
    // reset.
    conditionsChanged();
    if (position_.kind == Position::Bof) failOn(file_->path(), dbi::errBOF);
    Bytes row(schema().recordSize);
    if (fetch(false, 1, 0, row.data()) == 0) {
        moveTo(Position{});
        failOn(file_->path(), dbi::errBOF);
    }
    deliver(row.data(), record, props);
    placeOn(row.data(), file_->changeCount());
}

void DbiCursorObject::current(std::uint8_t* record, DbiRecordProps* props)
{
    followMaster();
    // The cases have no break: each relies on failOn not returning.
    switch (position_.kind) {
    case Position::Bof: failOn(file_->path(), dbi::errBOF);
    case Position::Eof: failOn(file_->path(), dbi::errEOF);
    case Position::Crack: failOn(file_->path(), dbi::errNoCurrentRecord);
    case Position::OnRow: break;
    }
    // Within a write transaction no other process can change the row, and this
    // process has not since it was read: the row in hand is current.
    if (!(file_->inTransaction() && position_.readAt == file_->changeCount())) {
        Bytes row;
        if (!readRow(position_.rowId, row)) {
            // Deleted through another cursor: the cursor stays where the row was.
            Position gap;
            gap.kind = Position::Crack;
            // The gap keeps the vanished row's full key from the cached record, so next and prior
            // continue from its place.
            gap.key = positionKey();
            gap.keyKnown = true;
            moveTo(std::move(gap));
            conditionsChanged();
            failOn(file_->path(), dbi::errNoCurrentRecord, {}, "the record was deleted");
        }
        position_.record = std::move(row);
        position_.key.clear();
        position_.keyKnown = false;
        position_.readAt = file_->changeCount();
    }
    deliver(position_.record.data(), record, props);
}

void DbiCursorObject::relative(std::int32_t offset, std::uint8_t* record, DbiRecordProps* props)
{
    if (offset == 0) {
        current(record, props);
        return;
    }
    followMaster();
    conditionsChanged();
    bool forward = offset > 0;
    // Widening to long long lets offset INT32_MIN become 2147483648, which fits the unsigned
    // distance. Example: -3 reads backward with OFFSET 2, the third row before. On failure the
    // position stays unchanged.
    std::uint32_t distance = static_cast<std::uint32_t>(std::llabs(static_cast<long long>(offset)));
    Bytes row(schema().recordSize);
    if (fetch(forward, 1, distance - 1, row.data()) == 0) failOn(file_->path(), forward ? dbi::errEOF : dbi::errBOF);
    deliver(row.data(), record, props);
    placeOn(row.data(), file_->changeCount());
}

void DbiCursorObject::setToKey(std::uint16_t condition, std::uint16_t fields, const std::uint8_t* key)
{
    checkRecord(key);
    // Only equal, greater and greater-or-equal searches are accepted.
    if (condition != dbi::searchEq && condition != dbi::searchGt && condition != dbi::searchGeq)
        failOn(file_->path(), dbi::errInvalidParameter, "search condition", "0, 1 or 2 expected");
    followMaster();
    std::vector<Value> values = keyFromRecord(key, keyFieldCount(fields));
    conditionsChanged();
    Position gap;
    gap.kind = Position::Crack;
    gap.key = values;
    gap.keyKnown = true;
    // The cursor is left in a gap even when the search then fails. Only an equal search checks
    // that a matching row exists.
    gap.inclusive = condition != dbi::searchGt;
    moveTo(std::move(gap));
    if (condition != dbi::searchEq) return;

    const std::uint32_t size = schema().recordSize;
    if (ahead_.size() < size) ahead_.resize(size);
    bool found = fetch(true, 1, 0, ahead_.data()) == 1;
    if (found) {
        const IndexInfo& active = requireIndex();
        std::vector<Value> rowValues = rowKey(ahead_.data());
        for (std::size_t i = 0; found && i < values.size(); ++i)
            found = compareValues(rowValues[i], values[i], active.caseInsensitive) == 0;
    }
    if (!found) failOn(file_->path(), dbi::errRecordNotFound);
    // The row found is the next one: kept for the read that usually follows.
    aheadCount_ = 1;
    aheadNext_ = 0;
    aheadChanges_ = file_->changeCount();
}

void DbiCursorObject::recordForKey(std::uint16_t fields, const std::uint8_t* key, std::uint8_t* record)
{
    checkRecord(key);
    followMaster();
    std::size_t count = keyFieldCount(fields);
    std::vector<Value> values = keyFromRecord(key, count);  // taken before `record` (maybe the same buffer) changes
    Query query;
    // Equality on the leading key columns is added to the range, filters and link, and the first
    // match in index order is taken.
    if (!addConditions(query)) failOn(file_->path(), dbi::errRecordNotFound);
    std::vector<std::string> columns = keyColumns();
    for (std::size_t i = 0; i < count; ++i) {
        query.where += (query.where.empty() ? "" : " AND ") + columns[i] + " = ?";
        query.params.push_back(values[i]);
    }
    Bytes row(schema().recordSize);
    if (select(query, true, 1, 0, row.data()) == 0) failOn(file_->path(), dbi::errRecordNotFound);
    conditionsChanged();
    deliver(row.data(), record, nullptr);
    placeOn(row.data(), file_->changeCount());
}

std::uint32_t DbiCursorObject::readBlock(std::uint32_t count, std::uint8_t* records)
{
    followMaster();
    // records must hold count records.
    conditionsChanged();
    if (count == 0) return 0;
    const std::size_t read = fetch(true, count, 0, records);
    if (read > 0) placeOn(records + (read - 1) * schema().recordSize, file_->changeCount());
    // Example: with count 10 and 4 rows read, the cursor is placed on the fourth row and then
    // moved to the end.
    if (read < count) {
        Position end;
        end.kind = Position::Eof;
        moveTo(std::move(end));
    }
    return static_cast<std::uint32_t>(read);
}

void DbiCursorObject::getBookmark(std::uint8_t* bookmark) const
{
    checkRecord(bookmark);
    if (position_.kind != Position::OnRow) failOn(file_->path(), dbi::errNoCurrentRecord);
    // Layout: tag in bytes 0..3, file stamp in 4..7, rowid in 8..15.
    save<std::uint32_t>(bookmark, kBookmarkMagic);
    save<std::uint32_t>(bookmark + 4, file_->stamp());
    save<std::int64_t>(bookmark + 8, position_.rowId);
}

void DbiCursorObject::setToBookmark(const std::uint8_t* bookmark)
{
    checkRecord(bookmark);
    followMaster();
    // The row is read by rowid alone, without the range, filters or link.
    if (load<std::uint32_t>(bookmark) != kBookmarkMagic || load<std::uint32_t>(bookmark + 4) != file_->stamp())
        failOn(file_->path(), dbi::errInvalidBookmark);
    Bytes row;
    if (!readRow(load<std::int64_t>(bookmark + 8), row))
        failOn(file_->path(), dbi::errRecordNotFound, {}, "the bookmarked record was deleted");
    conditionsChanged();
    placeOn(row.data(), file_->changeCount());
}

// --- writes ----------------------------------------------------------------

void DbiCursorObject::checkRecord(const void* record) const
{
    if (!record) failOn(file_->path(), dbi::errInvalidParameter, "buffer", "a buffer expected, null found");
}

void DbiCursorObject::requireWritable() const
{
    if (readOnly_) failOn(file_->path(), dbi::errReadOnly, {}, "the table was opened for reading only");
}

// Memos are bound by the callers instead. An auto-increment field takes the number the engine
// chose, not the buffer's value.
void DbiCursorObject::bindField(Statement& statement, int parameter, const FieldInfo& field,
                                const std::uint8_t* record, std::int64_t autoIncValue) const
{
    const std::uint8_t* p = record + field.offset;
    switch (field.type) {
    case dbi::fldString: statement.bindText(parameter, std::get<std::string>(valueOf(field, record))); break;
    case dbi::fldLogical: statement.bindInt(parameter, load<std::int16_t>(p) != 0); break;
    case dbi::fldInt16: statement.bindInt(parameter, load<std::int16_t>(p)); break;
    case dbi::fldInt32: statement.bindInt(parameter, field.isAutoInc() ? autoIncValue : load<std::int32_t>(p)); break;
    case dbi::fldDate: statement.bindInt(parameter, load<std::int32_t>(p)); break;
    case dbi::fldTime: statement.bindInt(parameter, load<std::uint32_t>(p)); break;
    case dbi::fldFloat:
    case dbi::fldTimeStamp: statement.bindDouble(parameter, load<double>(p)); break;
    case dbi::fldBytes: statement.bindBlob(parameter, p, field.size); break;
    default: failOn(file_->path(), dbi::errFieldType, "field \"" + field.name + "\"");
    }
}

void DbiCursorObject::append(const std::uint8_t* record)
{
    checkRecord(record);
    requireWritable();
    followMaster();
    const Schema& layout = schema();
    // The rowid in the buffer ties memos opened on that row to the insert.
    const std::int64_t sourceRow = load<std::int64_t>(record);
    std::int64_t rowId = 0;
    std::vector<std::int64_t> autoIncValues(layout.fields.size(), 0);
    std::vector<std::uint32_t> memoSizes(layout.fields.size(), 0);
    file_->write([&] {
        for (int attempt = 0;; ++attempt) {
            bool numbered = false;  // the engine chose a number
            for (const FieldInfo& field : layout.fields) {
                if (!field.isAutoInc()) continue;
                std::int32_t given = load<std::int32_t>(record + field.offset);
                // A given of 0 leaves the number to takeAutoInc. In that case only, a key
                // violation is retried.
                autoIncValues[field.number - 1u] = file_->takeAutoInc(field, given);
                numbered = numbered || given == 0;
            }
            Statement statement = file_->statement(layout.insertSql);
            for (const FieldInfo& field : layout.fields) {
                if (!field.isMemo()) {
                    bindField(statement, field.number, field, record, autoIncValues[field.number - 1u]);
                    continue;
                }
                // A memo opened on the buffer's row travels with it; otherwise the memo is empty.
                auto blob = blobs_.find(field.number);
                if (blob != blobs_.end() && blob->second.rowId == sourceRow) {
                    statement.bindBlob(field.number, blob->second.data.data(), blob->second.data.size());
                    memoSizes[field.number - 1u] = static_cast<std::uint32_t>(blob->second.data.size());
                } else {
                    statement.bindBlob(field.number, nullptr, 0);
                    memoSizes[field.number - 1u] = 0;
                }
            }
            try {
                statement.run();
                rowId = file_->lastInsertRowId();
                return;
            } catch (const Failure& failure) {
                // A counter behind the stored numbers (rows written by an older
                // layout) gives one key violation: move it on and try once more.
                if (failure.code != dbi::errKeyViolation || !numbered || attempt > 0) throw;
            }
            // The retry resets the statement and resyncs only the counters of fields the engine
            // numbered.
            statement.reset();
            for (const FieldInfo& field : layout.fields)
                if (field.isAutoInc() && load<std::int32_t>(record + field.offset) == 0) file_->resyncAutoInc(field);
        }
    });
    // The memos went into the table, so they no longer count as changed.
    for (auto& [number, blob] : blobs_)
        if (blob.rowId == sourceRow) blob.dirty = false;
    conditionsChanged();
    // The new row as a read would give it, with the numbers and memo sizes the engine gave.
    Bytes row = storedImage(record, rowId);
    for (const FieldInfo& field : layout.fields) {
        // The record holds the assigned numbers and, for each memo, its size as a uint32.
        if (field.isAutoInc()) save<std::int32_t>(row.data() + field.offset, static_cast<std::int32_t>(autoIncValues[field.number - 1u]));
        if (field.isMemo()) save<std::uint32_t>(row.data() + field.offset, memoSizes[field.number - 1u]);
    }
    placeOn(row.data(), file_->changeCount());
}

void DbiCursorObject::modify(const std::uint8_t* record)
{
    checkRecord(record);
    requireWritable();
    followMaster();
    // Only memos changed for this row are written. The others keep their stored value because they
    // are left out of SET.
    if (position_.kind != Position::OnRow) failOn(file_->path(), dbi::errNoCurrentRecord);
    const Schema& layout = schema();
    const std::int64_t rowId = position_.rowId;
    std::vector<std::uint16_t> memos;  // memos changed for this row
    for (const auto& [number, blob] : blobs_)
        if (blob.rowId == rowId && blob.dirty) memos.push_back(number);

    std::string sql = "UPDATE data SET ";
    bool first = true;
    for (const FieldInfo& field : layout.fields) {
        if (field.isMemo() && std::find(memos.begin(), memos.end(), field.number) == memos.end()) continue;
        sql += (first ? "" : ", ") + field.column + " = ?";
        first = false;
    }
    sql += " WHERE rowid = ?";

    file_->write([&] {
        std::vector<std::int64_t> autoIncValues(layout.fields.size(), 0);
        for (const FieldInfo& field : layout.fields) {
            if (!field.isAutoInc()) continue;
            std::int32_t given = load<std::int32_t>(record + field.offset);
            autoIncValues[field.number - 1u] = given;
            // A given number is stored as it is. takeAutoInc also sees it so a later engine number
            // does not collide with it.
            if (given != 0) file_->takeAutoInc(field, given);  // the counter stays ahead
        }
        Statement statement = file_->statement(sql);
        int parameter = 1;
        for (const FieldInfo& field : layout.fields) {
            if (field.isMemo()) {
                if (std::find(memos.begin(), memos.end(), field.number) == memos.end()) continue;
                const Bytes& data = blobs_.at(field.number).data;
                statement.bindBlob(parameter++, data.data(), data.size());
                continue;
            }
            bindField(statement, parameter++, field, record, autoIncValues[field.number - 1u]);
        }
        statement.bindInt(parameter, rowId);
        statement.run();
        // Zero changed rows means the row vanished since it was read.
        if (file_->changedRows() == 0) failOn(file_->path(), dbi::errNoCurrentRecord, {}, "the record was deleted");
    });
    // The row as stored: memos keep their size unless written now.
    Bytes row = storedImage(record, rowId);
    for (const FieldInfo& field : layout.fields) {
        if (!field.isMemo()) continue;
        // The old size comes from the cached record.
        std::uint32_t size = load<std::uint32_t>(position_.record.data() + field.offset);
        if (std::find(memos.begin(), memos.end(), field.number) != memos.end())
            size = static_cast<std::uint32_t>(blobs_.at(field.number).data.size());
        save<std::uint32_t>(row.data() + field.offset, size);
    }
    for (std::uint16_t number : memos) blobs_.at(number).dirty = false;
    conditionsChanged();
    placeOn(row.data(), file_->changeCount());
}

void DbiCursorObject::remove(std::uint8_t* record)
{
    requireWritable();
    followMaster();
    if (position_.kind != Position::OnRow) failOn(file_->path(), dbi::errNoCurrentRecord);
    const std::int64_t rowId = position_.rowId;
    file_->write([&] {
        Statement statement = file_->statement("DELETE FROM data WHERE rowid = ?");
        statement.bindInt(1, rowId);
        statement.run();
        if (file_->changedRows() == 0) failOn(file_->path(), dbi::errNoCurrentRecord, {}, "the record was deleted");
    });
    // record is optional and receives the deleted row's last image.
    if (record) deliver(position_.record.data(), record, nullptr);
    conditionsChanged();
    Position gap;
    gap.kind = Position::Crack;
    // positionKey still works here because it reads the cached record, not the table. The
    // exclusive gap lets next read the rows after the deleted key.
    gap.key = positionKey();
    gap.keyKnown = true;
    gap.inclusive = false;
    moveTo(std::move(gap));
}

// --- indexes, filters, ranges, links ---------------------------------------

void DbiCursorObject::switchToIndex(const char* name, std::uint16_t id, bool keepCurrent)
{
    followMaster();
    const IndexInfo* target = schema().findIndex(name, id);
    // The range is cleared below because its keys belong to the old index.
    if (!target) failOn(file_->path(), dbi::errNoSuchIndex, name && *name ? std::string(name) : "index " + std::to_string(id));
    const bool onRow = position_.kind == Position::OnRow;
    const std::int64_t rowId = position_.rowId;
    indexId_ = target->id;
    low_ = Bound{};
    high_ = Bound{};
    conditionsChanged();
    Bytes row;
    // keepCurrent rereads the row so its key is rebuilt for the new index. Otherwise, or if the
    // row is gone, the cursor goes to its start.
    if (keepCurrent && onRow && readRow(rowId, row)) placeOn(row.data(), file_->changeCount());
    else moveTo(Position{});
}

DbiFilterObject* DbiCursorObject::addFilter(const char* expression)
{
    if (!expression) failOn(file_->path(), dbi::errInvalidParameter, "filter", "an expression expected, null found");
    // The cursor owns the filter. The returned pointer is valid until dropFilter or close.
    auto filter = std::make_unique<DbiFilterObject>();
    filter->cursor = this;
    filter->filter = compileFilter(schema(), expression);
    filters_.push_back(std::move(filter));
    return filters_.back().get();
}

bool DbiCursorObject::ownsFilter(const DbiFilterObject* filter) const
{
    // Lets callers check a filter handle before using it.
    return std::any_of(filters_.begin(), filters_.end(), [&](const auto& f) { return f.get() == filter; });
}

void DbiCursorObject::setFilterActive(DbiFilterObject* filter, bool active)
{
    // The position is kept, but buffered rows passed the old conditions, so the buffer is dropped.
    filter->active = active;
    conditionsChanged();
}

void DbiCursorObject::dropFilter(DbiFilterObject* filter)
{
    // Both unknown and known handles are accepted. An unknown one removes nothing.
    filters_.erase(std::remove_if(filters_.begin(), filters_.end(), [&](const auto& f) { return f.get() == filter; }),
                   filters_.end());
    conditionsChanged();
}

void DbiCursorObject::setRange(std::uint16_t lowFields, const std::uint8_t* low, bool includeLow,
                               std::uint16_t highFields, const std::uint8_t* high, bool includeHigh)
{
    followMaster();
    requireIndex();
    // Both bounds are built before either is assigned, so a failing field count leaves the old
    // range in place. A null key leaves that side open.
    Bound lower, upper;
    if (low) lower = Bound{keyFromRecord(low, keyFieldCount(lowFields)), includeLow, true};
    if (high) upper = Bound{keyFromRecord(high, keyFieldCount(highFields)), includeHigh, true};
    low_ = std::move(lower);
    high_ = std::move(upper);
    conditionsChanged();
    moveTo(Position{});
}

void DbiCursorObject::resetRange()
{
    // Unlike setRange, the position is left as it is.
    low_ = Bound{};
    high_ = Bound{};
    conditionsChanged();
}

void DbiCursorObject::linkTo(DbiCursorObject* master, std::uint16_t count, const std::uint16_t* masterFields,
                             const std::uint16_t* detailFields)
{
    if (!linkMode || !master->linkMode) failOn(file_->path(), dbi::errNotInLinkMode);
    if (master == this) failOn(file_->path(), dbi::errInvalidLink, {}, "a cursor cannot be its own detail");
    if (master_) failOn(file_->path(), dbi::errInvalidLink, {}, "the detail is linked already");
    // count must be 1..maxIndexFields, and both arrays must be given.
    if (count < 1 || count > dbi::maxIndexFields || !masterFields || !detailFields)
        failOn(file_->path(), dbi::errInvalidParameter, "link fields", "1..16 field pairs expected");
    for (std::uint16_t i = 0; i < count; ++i) {
        const FieldInfo& m = master->schema().field(masterFields[i]);
        const FieldInfo& d = schema().field(detailFields[i]);
        if (m.type != d.type || m.isMemo())
            failOn(file_->path(), dbi::errInvalidLink, "fields \"" + m.name + "\" and \"" + d.name + "\"",
                   "linked fields need the same type and no memo");
    }
    // Walking up from the master finds this cursor if the link would make a cycle, which
    // followMaster's recursion could not survive.
    for (DbiCursorObject* c = master; c; c = c->master_)
        if (c == this) failOn(file_->path(), dbi::errInvalidLink, {}, "the link would close a circle");
    master_ = master;
    masterFields_.assign(masterFields, masterFields + count);
    detailFields_.assign(detailFields, detailFields + count);
    master->details_.push_back(this);
    // Taking the master's count now keeps the first followMaster from resetting the detail again.
    masterMovesSeen_ = master->moves_;
    conditionsChanged();
    moveTo(Position{});
}

void DbiCursorObject::unlink()
{
    if (!master_) failOn(file_->path(), dbi::errInvalidLink, {}, "the cursor is not a linked detail");
    auto& siblings = master_->details_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    master_ = nullptr;
    masterFields_.clear();
    detailFields_.clear();
    conditionsChanged();
    moveTo(Position{});
}

void DbiCursorObject::endLinkMode()
{
    if (master_) {
        auto& siblings = master_->details_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        master_ = nullptr;
        masterFields_.clear();
        detailFields_.clear();
        moveTo(Position{});
    }
    // Each detail is reset to its start, and its moves_ is raised so details further down reset
    // too.
    for (DbiCursorObject* detail : details_) {
        detail->master_ = nullptr;
        detail->masterFields_.clear();
        detail->detailFields_.clear();
        detail->dropReadAhead();
        detail->position_ = Position{};
        ++detail->moves_;
    }
    details_.clear();
    linkMode = false;
}

// --- memos -----------------------------------------------------------------

void DbiCursorObject::openBlob(const std::uint8_t* record, std::uint16_t field, std::uint16_t mode)
{
    // Only one open memo is allowed per field. A rowid of 0 means a row not yet stored, so the
    // memo starts empty. Writing needs read-write mode and both a writable cursor and a writable
    // file.
    checkRecord(record);
    const FieldInfo& info = schema().field(field);
    if (!info.isMemo()) failOn(file_->path(), dbi::errFieldType, "field \"" + info.name + "\"", "a memo field expected");
    if (mode != dbi::openReadWrite && mode != dbi::openReadOnly)
        failOn(file_->path(), dbi::errInvalidParameter, "open mode");
    if (blobs_.count(field)) failOn(file_->path(), dbi::errBlobAlreadyOpen, "field \"" + info.name + "\"");
    OpenBlob blob;
    blob.rowId = load<std::int64_t>(record);
    if (blob.rowId != 0) blob.data = file_->readMemo(blob.rowId, info);
    blob.writable = mode == dbi::openReadWrite && !readOnly_ && !file_->readOnly();
    blobs_[field] = std::move(blob);
}

std::uint32_t DbiCursorObject::blobSize(std::uint16_t field) const
{
    const FieldInfo& info = schema().field(field);
    // blobSize reports the in-memory size, which includes unsaved changes.
    auto it = blobs_.find(field);
    if (it == blobs_.end()) failOn(file_->path(), dbi::errBlobNotOpen, "field \"" + info.name + "\"");
    return static_cast<std::uint32_t>(it->second.data.size());
}

std::uint32_t DbiCursorObject::getBlob(std::uint16_t field, std::uint32_t offset, std::uint32_t length,
                                       std::uint8_t* target) const
{
    const FieldInfo& info = schema().field(field);
    auto it = blobs_.find(field);
    if (it == blobs_.end()) failOn(file_->path(), dbi::errBlobNotOpen, "field \"" + info.name + "\"");
    const Bytes& data = it->second.data;
    if (offset > data.size()) failOn(file_->path(), dbi::errInvalidBlobOffset, "field \"" + info.name + "\"");
    // An offset equal to the size reads nothing. Example: size 10, offset 8 and length 5 copy 2
    // bytes.
    std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(length, data.size() - offset));
    if (count > 0) {
        checkRecord(target);
        std::memcpy(target, data.data() + offset, count);
    }
    return count;
}

void DbiCursorObject::putBlob(std::uint16_t field, std::uint32_t offset, std::uint32_t length,
                              const std::uint8_t* source)
{
    const FieldInfo& info = schema().field(field);
    auto it = blobs_.find(field);
    if (it == blobs_.end()) failOn(file_->path(), dbi::errBlobNotOpen, "field \"" + info.name + "\"");
    OpenBlob& blob = it->second;
    if (!blob.writable) failOn(file_->path(), dbi::errBlobReadOnly, "field \"" + info.name + "\"");
    if (offset > blob.data.size()) failOn(file_->path(), dbi::errInvalidBlobOffset, "field \"" + info.name + "\"");
    if (length > 0) checkRecord(source);
    // 64-bit arithmetic keeps offset plus length from wrapping. The data is resized to exactly the
    // end, so a write ending early truncates. Example: 100 bytes with 10 written at offset 20
    // become 30 bytes. An offset past the end is refused, so no gap forms.
    std::uint64_t end = std::uint64_t{offset} + length;
    if (end > kMaxMemoBytes) failOn(file_->path(), dbi::errFieldTooLong, "field \"" + info.name + "\"");
    blob.data.resize(static_cast<std::size_t>(end));
    if (length > 0) std::memcpy(blob.data.data() + offset, source, length);
    blob.dirty = true;
}

void DbiCursorObject::freeBlob(std::uint16_t field)
{
    const FieldInfo& info = schema().field(field);
    // Unsaved changes are discarded with the memo.
    if (blobs_.erase(field) == 0) failOn(file_->path(), dbi::errBlobNotOpen, "field \"" + info.name + "\"");
}
