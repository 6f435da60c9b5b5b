/*
 * Wraps one engine cursor on one table file. Opening reads the cursor's record size, field
 * descriptions and bookmark size, and allocates one record buffer that every move, read and write
 * shares. Typed Get and Put methods convert between program members and fields of that buffer,
 * checking each field's engine type and size first; GetBound and PutBound dispatch a binding's
 * value type to them. While a write group is open, the write methods journal each changed row, so
 * EndWriteGroup can put the rows back before committing. The class also creates and restructures
 * table files from field specs, and holds the fixed-size binding lists that records fill before an
 * exchange.
 */
#include "data/DbTable.h"

#include "data/DbEngine.h"
#include "data/DbRecord.h"
#include "data/DbSession.h"
#include "platform/system/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

// Every table file here is opened, created and restructured with this one driver type.
constexpr const char* kDriverType = "PARADOX";

// The journal treats the first 8 bytes of a row image as the row's identity; memcpy reads them
// whatever the byte buffer's alignment.
std::int64_t RowIdOf(const std::uint8_t* record)
{
    std::int64_t rowId = 0;
    std::memcpy(&rowId, record, sizeof rowId);
    return rowId;
}

// Writes those same leading 8 bytes; UndoEntryChange sets them to 0 before it adds a deleted row
// again.
void SetRowId(std::uint8_t* record, std::int64_t rowId)
{
    std::memcpy(record, &rowId, sizeof rowId);
}

} // namespace

// Each part outside its range is replaced on its own, and year has no upper bound. Traced: day 0
// becomes 1, month 13 becomes 1, year 1985 becomes 1990, hour 24 becomes 0, but minute 60 and
// second -1 both become 1, not 0.
DbTimeParts RepairTimeStampParts(DbTimeParts parts)
{
    if (parts.day <= 0 || parts.day > 31)
        parts.day = 1;
    if (parts.month <= 0 || parts.month > 12)
        parts.month = 1;
    if (parts.year < 1990)
        parts.year = 1990;
    if (parts.hour < 0 || parts.hour >= 24)
        parts.hour = 0;
    if (parts.minute < 0 || parts.minute >= 60)
        parts.minute = 1;
    if (parts.second < 0 || parts.second >= 60)
        parts.second = 1;
    return parts;
}

CDbTable::CDbTable() = default;

CDbTable::~CDbTable()
{
    // Detail tables close before their master.
    ResetBindings();
    Close();
}

bool CDbTable::Check(DbiResult result)
{
    // Kept so Undo can tell an engine abort of the whole transaction apart from other failures.
    m_lastResult = result;
    return CheckDbiResult(result);
}

// --- Opening and closing ---------------------------------------------------------

bool CDbTable::OpenCursor(CDbSession& session, const std::string& fileName, const std::string& driverType)
{
    // Opening an already open table first closes it, which also undoes any unfinished write group.
    Close();
    m_database = session.GetDatabaseHandle();
    DbiCursorHandle cursor = nullptr;
    // On failure m_cursor stays null, so IsOpen keeps answering false.
    if (!Check(DbiOpenTable(m_database, fileName.c_str(), driverType.c_str(), nullptr, nullptr, 0,
                            dbi::openReadWrite, dbi::shareShared, dbi::xltField, false, nullptr, &cursor)))
        return false;
    m_cursor = cursor;

    DbiCursorProps props{};
    if (!Check(DbiGetCursorProps(m_cursor, &props))) {
        Close();
        return false;
    }
    // These three sizes drive every later buffer: the record buffer, journal images, range keys
    // and bookmarks.
    m_recordSize = props.recordSize;
    m_fieldCount = props.fieldCount;
    m_bookmarkSize = props.bookmarkSize;
    // The buffer is zero-filled, and nothrow turns an allocation failure into the false return
    // checked below instead of an exception.
    m_recordBuffer.reset(new (std::nothrow) std::uint8_t[m_recordSize]());
    m_fieldDescs.assign(static_cast<std::size_t>(m_fieldCount), DbiFieldDesc{});
    // A table with no fields skips the description request; either failure closes the half-opened
    // cursor again.
    if (!m_recordBuffer || (m_fieldCount > 0 && !Check(DbiGetFieldDescs(m_cursor, m_fieldDescs.data())))) {
        Close();
        return false;
    }
    return true;
}

bool CDbTable::Close()
{
    // A table closed inside a write group drops the group's writes.
    if (m_writeGroupDepth > 0) {
        Undo();
        m_undo.clear();
    }
    if (m_cursor != nullptr) {
        if (m_filter != nullptr) {
            DbiDeactivateFilter(m_cursor, m_filter);
            DbiDropFilter(m_cursor, m_filter);
        }
        // Closing commits what the cursor wrote; a failed commit is the engine's to report.
        Check(DbiCloseCursor(&m_cursor));
    }
    // Close answers true on every path and resets every cursor-dependent member, so it may run on
    // a closed table, twice, or from the destructor.
    m_cursor = nullptr;
    m_filter = nullptr;
    m_recordBuffer.reset();
    m_recordSize = 0;
    m_fieldDescs.clear();
    m_fieldCount = 0;
    m_bookmarkSize = 0;
    m_writeGroupDepth = 0;
    m_writeGroupFailed = false;
    m_undo.clear();
    return true;
}

bool CDbTable::IsOpen() const
{
    return m_cursor != nullptr;
}

// --- Moving ----------------------------------------------------------------------------

bool CDbTable::SetToBegin()
{
    return m_cursor != nullptr && Check(DbiSetToBegin(m_cursor));
}

bool CDbTable::SetToEnd()
{
    return m_cursor != nullptr && Check(DbiSetToEnd(m_cursor));
}

// The search uses the key values the caller has already placed in the record buffer. The following
// step passes a null buffer, so the cursor lands on the found row while the buffer keeps the
// search values rather than the row.
bool CDbTable::SeekKey()
{
    if (m_cursor == nullptr)
        return false;
    return Check(DbiSetToKey(m_cursor, dbi::searchEq, false, 0, 0, m_recordBuffer.get())) &&
           Check(DbiGetNextRecord(m_cursor, dbi::lockNone, nullptr, nullptr));
}

// Positions before the first row, then steps onto it, so the buffer holds the first row; on an
// empty table the step fails. MoveLast mirrors this from the end.
bool CDbTable::MoveFirst()
{
    return SetToBegin() && GetNextRecord();
}

bool CDbTable::MoveLast()
{
    return SetToEnd() && GetPriorRecord();
}

bool CDbTable::GetRecord()
{
    return m_cursor != nullptr && Check(DbiGetRecord(m_cursor, dbi::lockNone, m_recordBuffer.get(), nullptr));
}

bool CDbTable::GetNextRecord()
{
    return m_cursor != nullptr && Check(DbiGetNextRecord(m_cursor, dbi::lockNone, m_recordBuffer.get(), nullptr));
}

bool CDbTable::GetPriorRecord()
{
    return m_cursor != nullptr && Check(DbiGetPriorRecord(m_cursor, dbi::lockNone, m_recordBuffer.get(), nullptr));
}

bool CDbTable::GetRelativeRecord(std::int32_t offset)
{
    return m_cursor != nullptr &&
           Check(DbiGetRelativeRecord(m_cursor, offset, dbi::lockNone, m_recordBuffer.get(), nullptr));
}

// Separates the end of the table from an error. Past the last row the method answers false with
// atEnd true; a real error answers false with atEnd false.
bool CDbTable::NextRow(bool& atEnd)
{
    atEnd = false;
    if (m_cursor == nullptr)
        return false;
    const DbiResult result = DbiGetNextRecord(m_cursor, dbi::lockNone, m_recordBuffer.get(), nullptr);
    atEnd = result == dbi::errEOF;
    return Check(result);
}

// The key is read from, and the found row written into, the same record buffer.
bool CDbTable::GetRecordForKey()
{
    return m_cursor != nullptr &&
           Check(DbiGetRecordForKey(m_cursor, false, 0, 0, m_recordBuffer.get(), m_recordBuffer.get()));
}

// A negative count is refused before the 16-bit cast could turn it into a large one.
bool CDbTable::SetToKey(int keyFields)
{
    if (m_cursor == nullptr || keyFields < 0)
        return false;
    return Check(DbiSetToKey(m_cursor, dbi::searchEq, false, static_cast<std::uint16_t>(keyFields), 0,
                             m_recordBuffer.get()));
}

// Without a cursor or buffer, count is set to 0 so the caller sees nothing read.
bool CDbTable::ReadBlock(std::uint32_t& count, std::uint8_t* buffer)
{
    if (m_cursor == nullptr || buffer == nullptr) {
        count = 0;
        return false;
    }
    return Check(DbiReadBlock(m_cursor, &count, buffer));
}

bool CDbTable::GotoBookmark(const std::vector<std::uint8_t>& bookmark)
{
    // The bookmark must be at least the cursor's bookmark size; after moving, the row is read into
    // the buffer.
    if (m_cursor == nullptr || bookmark.size() < m_bookmarkSize || bookmark.empty())
        return false;
    return Check(DbiSetToBookMark(m_cursor, bookmark.data())) && GetRecord();
}

bool CDbTable::GetBookmark(std::vector<std::uint8_t>& bookmark)
{
    if (m_cursor == nullptr || m_bookmarkSize == 0)
        return false;
    // The vector only grows; a larger one keeps its size.
    if (bookmark.size() < m_bookmarkSize)
        bookmark.resize(m_bookmarkSize);
    return Check(DbiGetBookMark(m_cursor, bookmark.data()));
}

std::vector<std::uint8_t> CDbTable::AllocBookmark()
{
    return std::vector<std::uint8_t>(m_bookmarkSize, 0);
}

// --- Writing -----------------------------------------------------------------------------

bool CDbTable::AppendOrUpdate()
{
    if (m_cursor == nullptr)
        return false;
    const DbiResult appended = DbiAppendRecord(m_cursor, m_recordBuffer.get());
    if (appended == dbi::errKeyViolation) {
        Check(appended);
        // The row with this key is replaced instead.
        return SeekKey() && ModifyRecord() && GetRecord();
    }
    if (!Check(appended))
        return false;
    // Reading the appended row back makes the buffer and the journal entry carry the row as
    // stored, including its leading identity bytes.
    return GetRecord() && JournalAppended(m_recordBuffer.get());
}

// The reverse order to AppendOrUpdate: a seek that finds the key modifies that row, and only a
// missing key is appended.
bool CDbTable::UpdateOrAppend()
{
    if (m_cursor == nullptr)
        return false;
    if (SeekKey())
        return ModifyRecord() && GetRecord();
    return Check(DbiAppendRecord(m_cursor, m_recordBuffer.get())) && GetRecord() &&
           JournalAppended(m_recordBuffer.get());
}

// The row is journaled before it goes; a failed journal read stops the delete.
bool CDbTable::DeleteRecord()
{
    if (m_cursor == nullptr || !JournalBeforeChange(UndoEntry::Deleted))
        return false;
    return Check(DbiDeleteRecord(m_cursor, nullptr));
}

bool CDbTable::ModifyRecord()
{
    if (m_cursor == nullptr || !JournalBeforeChange(UndoEntry::Modified))
        return false;
    return Check(DbiModifyRecord(m_cursor, m_recordBuffer.get(), true));
}

// Outside a write group nothing is journaled. Inside one, the inserted row is read into its own
// buffer so m_recordBuffer keeps the caller's values.
bool CDbTable::InsertRecord()
{
    if (m_cursor == nullptr || !Check(DbiInsertRecord(m_cursor, dbi::lockNone, m_recordBuffer.get())))
        return false;
    if (m_writeGroupDepth == 0)
        return true;
    std::vector<std::uint8_t> inserted(m_recordSize);
    return Check(DbiGetRecord(m_cursor, dbi::lockNone, inserted.data(), nullptr)) && JournalAppended(inserted.data());
}

bool CDbTable::SaveChanges()
{
    return m_cursor != nullptr && Check(DbiSaveChanges(m_cursor));
}

// The base hooks do nothing: BeforeWrite and AfterWrite answer true and WriteFailed answers false.
bool CDbTable::BeforeWrite()
{
    return true;
}

bool CDbTable::WriteFailed()
{
    return false;
}

bool CDbTable::AfterWrite()
{
    return true;
}

// --- Write groups and their undo journal ----------------------------------------------
//
// The engine commits a file's writes at DbiSaveChanges or when its last cursor
// closes, and a crash before that leaves the file as it was; it has no call
// that drops them. A write group therefore keeps a journal of the rows it
// changed (their state from before the first change, or the key of a row it
// added) and, when the exchange fails, puts those rows back in reverse order
// inside the same open transaction; then it commits. Either way the table
// ends with all of the exchange's writes or none of them.

bool CDbTable::BeginWriteGroup()
{
    // Groups nest by count. Only the outermost Begin clears the journal and the failure flag;
    // inner ones only deepen the count.
    if (m_cursor == nullptr)
        return false;
    if (m_writeGroupDepth++ == 0) {
        m_writeGroupFailed = false;
        m_undo.clear();
    }
    return true;
}

// Traced nesting: Begin, Begin, End(false), End(true). The inner End marks the group failed, drops
// depth to 1 and answers true. The outer End sees the mark, runs Undo, clears the journal and
// commits. One false at any depth undoes the whole group; End with no open group answers false.
bool CDbTable::EndWriteGroup(bool keep)
{
    if (m_writeGroupDepth == 0)
        return false;
    if (!keep)
        m_writeGroupFailed = true;
    if (--m_writeGroupDepth > 0)
        return true;
    const bool failed = m_writeGroupFailed;
    m_writeGroupFailed = false;
    bool result = true;
    if (failed)
        result = Undo();
    m_undo.clear();
    // After an undo the table holds its old rows again; committing them is harmless.
    if (m_cursor != nullptr && !Check(DbiSaveChanges(m_cursor)))
        result = false;
    return result;
}

// Answers engine field numbers, which count from 1: a memo at index 3 gives number 4.
std::vector<int> CDbTable::MemoFieldNumbers() const
{
    std::vector<int> numbers;
    for (int f = 0; f < m_fieldCount; ++f) {
        if (m_fieldDescs[f].type == dbi::fldBlob)
            numbers.push_back(f + 1);
    }
    return numbers;
}

// One entry per row at most, since JournalBeforeChange records a row only at its first change.
CDbTable::UndoEntry* CDbTable::FindUndo(std::int64_t rowId)
{
    for (UndoEntry& entry : m_undo) {
        if (entry.rowId == rowId)
            return &entry;
    }
    return nullptr;
}

// One entry per memo field, in field order; an empty memo gives an empty vector. Each memo is
// freed even when its read fails, and a short read counts as a failure. The order matches
// MemoFieldNumbers, so WriteMemos can pair the entries by position.
bool CDbTable::ReadMemos(std::uint8_t* record, std::vector<std::vector<std::uint8_t>>& memos)
{
    memos.clear();
    for (int number : MemoFieldNumbers()) {
        const auto field = static_cast<std::uint16_t>(number);
        if (!Check(DbiOpenBlob(m_cursor, record, field, dbi::openReadOnly)))
            return false;
        std::uint32_t size = 0;
        std::vector<std::uint8_t> bytes;
        bool ok = Check(DbiGetBlobSize(m_cursor, record, field, &size));
        if (ok && size > 0) {
            bytes.resize(size);
            std::uint32_t read = 0;
            ok = Check(DbiGetBlob(m_cursor, record, field, 0, size, bytes.data(), &read)) && read == size;
        }
        DbiFreeBlob(m_cursor, record, field);
        if (!ok)
            return false;
        memos.push_back(std::move(bytes));
    }
    return true;
}

// Opens each memo of `record` and puts the given contents; the next append or
// modify of that row stores them. The caller frees the memos.
bool CDbTable::WriteMemos(std::uint8_t* record, const std::vector<std::vector<std::uint8_t>>& memos)
{
    const std::vector<int> numbers = MemoFieldNumbers();
    // Memo contents pair with memo fields by position; the loop stops at the shorter of the two
    // lists.
    for (std::size_t m = 0; m < numbers.size() && m < memos.size(); ++m) {
        const auto field = static_cast<std::uint16_t>(numbers[m]);
        if (!Check(DbiOpenBlob(m_cursor, record, field, dbi::openReadWrite)) ||
            !Check(DbiPutBlob(m_cursor, record, field, 0, static_cast<std::uint32_t>(memos[m].size()),
                              memos[m].data())))
            return false;
    }
    return true;
}

// The before image is read from the engine's current row, not from m_recordBuffer, which may
// already hold the new values. Its memos are read with it.
bool CDbTable::JournalBeforeChange(UndoEntry::Kind kind)
{
    if (m_writeGroupDepth == 0)
        return true;
    std::vector<std::uint8_t> before(m_recordSize);
    if (!Check(DbiGetRecord(m_cursor, dbi::lockNone, before.data(), nullptr)))
        return false;
    const std::int64_t rowId = RowIdOf(before.data());
    // A row already in the journal keeps its first image. A Modified row later deleted turns
    // Deleted and comes back as it was at the start; a row Appended then modified stays Appended
    // and is simply deleted on undo.
    if (UndoEntry* known = FindUndo(rowId)) {
        if (kind == UndoEntry::Deleted) {
            // A row added by this group simply goes; a changed one comes back as it was first.
            if (known->kind == UndoEntry::Appended)
                m_undo.erase(m_undo.begin() + (known - m_undo.data()));
            else
                known->kind = UndoEntry::Deleted;
        }
        return true;
    }
    UndoEntry entry{kind, rowId, std::move(before), {}};
    if (!ReadMemos(entry.image.data(), entry.memos))
        return false;
    m_undo.push_back(std::move(entry));
    return true;
}

// `row` is the added row as just read back from the table.
bool CDbTable::JournalAppended(const std::uint8_t* row)
{
    if (m_writeGroupDepth == 0)
        return true;
    // The image is used later to find the row again by its key.
    std::vector<std::uint8_t> after(row, row + m_recordSize);
    m_undo.push_back(UndoEntry{UndoEntry::Appended, RowIdOf(row), std::move(after), {}});
    return true;
}

// Makes the journal entry's row current (found by its key) into `scratch`;
// false unless it is the very row the entry was made for.
bool CDbTable::LocateRow(const UndoEntry& entry, std::uint8_t* scratch)
{
    // The key lookup uses the image's key fields; comparing identities then keeps a different row
    // that now carries the same key from being touched.
    return Check(DbiGetRecordForKey(m_cursor, false, 0, 0, entry.image.data(), scratch)) &&
           RowIdOf(scratch) == entry.rowId;
}

bool CDbTable::UndoEntryChange(const UndoEntry& entry, std::uint8_t* scratch)
{
    switch (entry.kind) {
    case UndoEntry::Appended:
        return LocateRow(entry, scratch) && Check(DbiDeleteRecord(m_cursor, nullptr));
    case UndoEntry::Modified: {
        if (!LocateRow(entry, scratch))
            return false;
        // A copy, since the engine call takes a writable buffer and the journal entry is const.
        std::vector<std::uint8_t> image = entry.image;
        bool ok = WriteMemos(scratch, entry.memos) && Check(DbiModifyRecord(m_cursor, image.data(), true));
        // Every memo field is freed afterwards, whether the steps succeeded or not.
        for (int number : MemoFieldNumbers())
            DbiFreeBlob(m_cursor, scratch, static_cast<std::uint16_t>(number));
        return ok;
    }
    case UndoEntry::Deleted: {
        // The row comes back as a new row carrying its old values, memos included.
        std::vector<std::uint8_t> image = entry.image;
        SetRowId(image.data(), 0);
        bool ok = WriteMemos(image.data(), entry.memos) && Check(DbiAppendRecord(m_cursor, image.data()));
        // Memos put into the image are freed after the append, whether it succeeded or not.
        for (int number : MemoFieldNumbers())
            DbiFreeBlob(m_cursor, image.data(), static_cast<std::uint16_t>(number));
        return ok;
    }
    }
    return false;
}

bool CDbTable::Undo()
{
    // Without a cursor nothing can be put back, which counts as success only when the journal is
    // empty.
    if (m_cursor == nullptr)
        return m_undo.empty();
    // Memos a failed step left open would travel with the rows put back.
    for (int number : MemoFieldNumbers())
        DbiFreeBlob(m_cursor, m_recordBuffer.get(), static_cast<std::uint16_t>(number));
    std::vector<std::uint8_t> scratch(m_recordSize);
    // Newest first, so each step meets the table as it was right after the change it reverses.
    for (auto entry = m_undo.rbegin(); entry != m_undo.rend(); ++entry) {
        if (!UndoEntryChange(*entry, scratch.data())) {
            // The engine drops the whole transaction itself after a storage failure.
            return m_lastResult == dbi::errWriteAborted;
        }
    }
    return true;
}

// --- Indexes, filters, ranges, links ------------------------------------------------

bool CDbTable::AddIndex(const DbiIndexDesc& index)
{
    return m_cursor != nullptr && Check(DbiAddIndex(m_database, m_cursor, nullptr, nullptr, &index, nullptr));
}

bool CDbTable::SwitchToIndex(const std::string& indexName, std::uint16_t indexId)
{
    // An empty name passes null, so the index is chosen by indexId alone.
    return m_cursor != nullptr &&
           Check(DbiSwitchToIndex(&m_cursor, indexName.empty() ? nullptr : indexName.c_str(), nullptr, indexId,
                                  true));
}

bool CDbTable::DeleteIndex(const std::string& indexName)
{
    return m_cursor != nullptr &&
           Check(DbiDeleteIndex(m_database, m_cursor, nullptr, nullptr, indexName.c_str(), nullptr, 0));
}

bool CDbTable::SetFilter(const std::string& expression)
{
    // The cursor is rewound before the filter is set. A filter that cannot be activated is
    // dropped, so m_filter only ever names an active filter.
    if (!SetToBegin())
        return false;
    // One filter at a time: a new one takes the place of the kept one.
    if (m_filter != nullptr && !ClearFilter())
        return false;
    DbiFilterHandle filter = nullptr;
    if (!Check(DbiAddFilter(m_cursor, 0, 1, false, expression.c_str(), nullptr, &filter)))
        return false;
    if (!Check(DbiActivateFilter(m_cursor, filter))) {
        DbiDropFilter(m_cursor, filter);
        return false;
    }
    m_filter = filter;
    return true;
}

bool CDbTable::ClearFilter()
{
    if (m_cursor == nullptr)
        return false;
    if (m_filter == nullptr)
        return true;
    // Both steps run even when the first fails, and m_filter is cleared either way.
    const bool deactivated = Check(DbiDeactivateFilter(m_cursor, m_filter));
    const bool dropped = Check(DbiDropFilter(m_cursor, m_filter));
    m_filter = nullptr;
    return deactivated && dropped;
}

bool CDbTable::SetRange(int field, std::int32_t low, std::int32_t high)
{
    // Here field counts from 1, unlike the typed accessors' 0-based index; values outside
    // 1..m_fieldCount are refused.
    if (m_cursor == nullptr || field < 1 || field > m_fieldCount)
        return false;
    // Low and high keys are whole-record images with only the chosen field set; the range then
    // uses that one key field.
    std::vector<std::uint8_t> lowKey(m_recordSize, 0);
    std::vector<std::uint8_t> highKey(m_recordSize, 0);
    const auto number = static_cast<std::uint16_t>(field);
    if (!Check(DbiPutField(m_cursor, number, lowKey.data(), &low)) ||
        !Check(DbiPutField(m_cursor, number, highKey.data(), &high)))
        return false;
    return Check(DbiSetRange(m_cursor, false, 1, 0, lowKey.data(), false, 1, 0, highKey.data(), false));
}

bool CDbTable::ResetRange()
{
    return m_cursor != nullptr && Check(DbiResetRange(m_cursor));
}

// Refuses a self link. Both cursors enter link mode, then one master field is tied to one detail
// field, both in engine numbering as given. Later steps are skipped once one fails.
bool CDbTable::LinkDetail(CDbTable* detail, int masterField, int detailField)
{
    if (detail == nullptr || detail == this || m_cursor == nullptr || detail->m_cursor == nullptr)
        return false;
    const auto masterNumber = static_cast<std::uint16_t>(masterField);
    const auto detailNumber = static_cast<std::uint16_t>(detailField);
    return Check(DbiBeginLinkMode(&m_cursor)) && Check(DbiBeginLinkMode(&detail->m_cursor)) &&
           Check(DbiLinkDetail(m_cursor, detail->m_cursor, 1, &masterNumber, &detailNumber));
}

bool CDbTable::UnlinkDetail(CDbTable* detail)
{
    if (detail == nullptr || m_cursor == nullptr || detail->m_cursor == nullptr)
        return false;
    // All three steps run and each result is kept, so a failed unlink still ends link mode on both
    // cursors.
    const bool unlinked = Check(DbiUnlinkDetail(detail->m_cursor));
    const bool detailEnded = Check(DbiEndLinkMode(&detail->m_cursor));
    const bool masterEnded = Check(DbiEndLinkMode(&m_cursor));
    return unlinked && detailEnded && masterEnded;
}

// --- Typed field access ----------------------------------------------------------------

const DbiFieldDesc* CDbTable::GetFieldDesc(int field) const
{
    // The typed accessors use a 0-based field index; the engine number is index + 1, as GetRaw
    // shows.
    if (field < 0 || field >= m_fieldCount)
        return nullptr;
    return &m_fieldDescs[static_cast<std::size_t>(field)];
}

// Every typed accessor passes through here first: it needs an open cursor, a buffer, a non-null
// member pointer and a valid index. The caller then checks the field's type.
const DbiFieldDesc* CDbTable::CheckedField(int field, const void* value) const
{
    if (m_cursor == nullptr || !m_recordBuffer || value == nullptr)
        return nullptr;
    return GetFieldDesc(field);
}

// Reads and writes touch only m_recordBuffer. A Get sees the row last fetched, and a Put changes
// nothing stored until a write method sends the buffer.
bool CDbTable::GetRaw(int field, void* destination)
{
    return Check(DbiGetField(m_cursor, static_cast<std::uint16_t>(field + 1), m_recordBuffer.get(), destination,
                             nullptr));
}

bool CDbTable::PutRaw(int field, const void* source)
{
    return Check(DbiPutField(m_cursor, static_cast<std::uint16_t>(field + 1), m_recordBuffer.get(), source));
}

bool CDbTable::GetInt32(int field, std::int32_t* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr || desc->type != dbi::fldInt32)
        return false;
    std::int32_t stored = 0;
    if (!GetRaw(field, &stored))
        return false;
    *value = stored;
    return true;
}

bool CDbTable::PutInt32(int field, std::int32_t value)
{
    const DbiFieldDesc* desc = CheckedField(field, &value);
    if (desc == nullptr || desc->type != dbi::fldInt32)
        return false;
    return PutRaw(field, &value);
}

// A 16-bit member: from an INT32 field (low 16 bits kept), or the raw bytes
// of a BYTES field that fits it.
bool CDbTable::GetSmall(int field, void* value, bool isSigned)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr)
        return false;
    std::uint16_t bits = 0;
    if (desc->type == dbi::fldInt32) {
        std::int32_t stored = 0;
        if (!GetRaw(field, &stored))
            return false;
        // Traced: a stored 70000 (0x11170) keeps 0x1170, which is 4464; a stored -1 gives 0xFFFF,
        // which is -1 as a signed member and 65535 as an unsigned one.
        bits = static_cast<std::uint16_t>(static_cast<std::uint32_t>(stored) & 0xFFFF);
    } else if (desc->type == dbi::fldBytes && desc->size >= 1 && desc->size <= 2) {
        std::uint8_t bytes[2] = {};
        if (!GetRaw(field, bytes))
            return false;
        // A one-byte field is zero-extended, so its 0xFF reads as 255 even into a signed member.
        bits = static_cast<std::uint16_t>(platform::bytes::loadLE(bytes, desc->size));
    } else {
        return false;
    }
    if (isSigned)
        *static_cast<std::int16_t*>(value) = static_cast<std::int16_t>(bits);
    else
        *static_cast<std::uint16_t*>(value) = bits;
    return true;
}

bool CDbTable::PutSmall(int field, std::uint16_t bits)
{
    // Only called with the member's own bits; the member was checked by the caller.
    const DbiFieldDesc* desc = CheckedField(field, &bits);
    if (desc == nullptr)
        return false;
    // Only BYTES fields of one or two bytes are written here; callers handle INT32 fields first. A
    // one-byte field keeps the low byte: 0x1234 stores 0x34.
    if (desc->type == dbi::fldBytes && desc->size >= 1 && desc->size <= 2) {
        std::uint8_t bytes[2] = {};
        platform::bytes::storeLE(bytes, bits, desc->size);
        return PutRaw(field, bytes);
    }
    return false;
}

bool CDbTable::GetBytesField(int field, std::span<std::uint8_t> bytes)
{
    const DbiFieldDesc* desc = CheckedField(field, bytes.data());
    // The span's length must equal the field's size exactly; any other length is refused before
    // reading.
    if (desc == nullptr || desc->type != dbi::fldBytes || desc->size != bytes.size())
        return false;
    return GetRaw(field, bytes.data());
}

bool CDbTable::PutBytesField(int field, std::span<const std::uint8_t> bytes)
{
    const DbiFieldDesc* desc = CheckedField(field, bytes.data());
    if (desc == nullptr || desc->type != dbi::fldBytes || desc->size != bytes.size())
        return false;
    return PutRaw(field, bytes.data());
}

// The field's bytes are read into a temporary and handed to the binding's unpack function, whose
// result is the answer. PutPacked zero-fills its temporary first, so bytes the pack function
// leaves untouched are stored as 0.
bool CDbTable::GetPacked(int field, std::size_t size, void* member, UnpackFn unpack)
{
    if (member == nullptr || unpack == nullptr)
        return false;
    std::vector<std::uint8_t> bytes(size);
    return GetBytesField(field, bytes) && unpack(member, bytes.data());
}

bool CDbTable::PutPacked(int field, std::size_t size, const void* member, PackFn pack)
{
    if (member == nullptr || pack == nullptr)
        return false;
    const DbiFieldDesc* desc = CheckedField(field, member);
    if (desc == nullptr || desc->type != dbi::fldBytes || desc->size != size)
        return false;
    std::vector<std::uint8_t> bytes(size, 0);
    return pack(member, bytes.data()) && PutRaw(field, bytes.data());
}

bool CDbTable::GetTagMask(int field, std::uint64_t* mask)
{
    if (mask == nullptr)
        return false;
    // The field's kTagMaskFieldSize bytes are taken as one little-endian number.
    std::uint8_t bytes[kTagMaskFieldSize] = {};
    if (!GetBytesField(field, bytes))
        return false;
    *mask = platform::bytes::loadLE(bytes, kTagMaskFieldSize);
    return true;
}

bool CDbTable::PutTagMask(int field, const std::uint64_t* mask)
{
    if (mask == nullptr)
        return false;
    std::uint8_t bytes[kTagMaskFieldSize];
    platform::bytes::storeLE(bytes, *mask, kTagMaskFieldSize);
    return PutBytesField(field, bytes);
}

// Time stamps carry the local date and time; the seconds travel in the
// engine's millisecond argument, as the stored tables have always held them.
bool CDbTable::GetTimeStampField(int field, std::time_t* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr || desc->type != dbi::fldTimeStamp)
        return false;
    DbiTimeStamp stamp = 0;
    if (!GetRaw(field, &stamp))
        return false;
    DbiDate date = 0;
    DbiTime time = 0;
    std::uint16_t month = 0, day = 0, hour = 0, minute = 0, seconds = 0;
    std::int16_t year = 0;
    if (!Check(DbiTimeStampDecode(stamp, &date, &time)) || !Check(DbiDateDecode(date, &month, &day, &year)) ||
        !Check(DbiTimeDecode(time, &hour, &minute, &seconds)))
        return false;
    // Decoded parts are repaired before mktime, which would otherwise carry odd values over: a day
    // 0 becomes day 1 of the same month instead of the last day of the previous month.
    const DbTimeParts parts = RepairTimeStampParts({year, month, day, hour, minute, seconds});
    std::tm local{};
    local.tm_year = parts.year - 1900;
    local.tm_mon = parts.month - 1;
    local.tm_mday = parts.day;
    local.tm_hour = parts.hour;
    local.tm_min = parts.minute;
    local.tm_sec = parts.second;
    local.tm_isdst = -1; // daylight saving time is the system's to decide
    *value = std::mktime(&local);
    return true;
}

bool CDbTable::PutTimeStampField(int field, const std::time_t* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr || desc->type != dbi::fldTimeStamp)
        return false;
    std::tm local{};
    // localtime_r gives local wall time, the counterpart of the mktime read above; a time it
    // cannot convert is refused.
    if (::localtime_r(value, &local) == nullptr)
        return false;
    DbiDate date = 0;
    DbiTime time = 0;
    DbiTimeStamp stamp = 0;
    // Seconds are capped at 59, so a leap second 60 is stored as 59.
    if (!Check(DbiDateEncode(static_cast<std::uint16_t>(local.tm_mon + 1), static_cast<std::uint16_t>(local.tm_mday),
                             static_cast<std::int16_t>(local.tm_year + 1900), &date)) ||
        !Check(DbiTimeEncode(static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
                             static_cast<std::uint16_t>(std::min(local.tm_sec, 59)), &time)) ||
        !Check(DbiTimeStampEncode(date, time, &stamp)))
        return false;
    return PutRaw(field, &stamp);
}

bool CDbTable::GetFloatField(int field, float* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr || desc->type != dbi::fldFloat)
        return false;
    // FLOAT fields hold a double: reads narrow it to float and writes widen it back. A float 0.1
    // is therefore stored as 0.100000001490116.
    double stored = 0;
    if (!GetRaw(field, &stored))
        return false;
    *value = static_cast<float>(stored);
    return true;
}

bool CDbTable::PutFloatField(int field, const float* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr || desc->type != dbi::fldFloat)
        return false;
    const double widened = *value;
    return PutRaw(field, &widened);
}

// Also accepts an 8-byte BYTES field, whose bytes are read little-endian and reinterpreted bit for
// bit as a double.
bool CDbTable::GetRawFloatField(int field, double* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr)
        return false;
    if (desc->type == dbi::fldFloat) {
        double stored = 0;
        if (!GetRaw(field, &stored))
            return false;
        *value = stored;
        return true;
    }
    if (desc->type == dbi::fldBytes && desc->size == sizeof(double)) {
        std::uint8_t bytes[sizeof(double)] = {};
        if (!GetRaw(field, bytes))
            return false;
        *value = std::bit_cast<double>(platform::bytes::loadLE(bytes, sizeof bytes));
        return true;
    }
    return false;
}

bool CDbTable::PutRawFloatField(int field, const double* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr)
        return false;
    if (desc->type == dbi::fldFloat)
        return PutRaw(field, value);
    if (desc->type == dbi::fldBytes && desc->size == sizeof(double)) {
        std::uint8_t bytes[sizeof(double)];
        platform::bytes::storeLE(bytes, std::bit_cast<std::uint64_t>(*value), sizeof bytes);
        return PutRaw(field, bytes);
    }
    return false;
}

// These three getters behave the same; each reads an INT32 field through GetInt32.
bool CDbTable::GetRawIntField(int field, std::int32_t* value)
{
    return GetInt32(field, value);
}

bool CDbTable::GetLongField(int field, std::int32_t* value)
{
    return GetInt32(field, value);
}

bool CDbTable::GetIntField(int field, std::int32_t* value)
{
    return GetInt32(field, value);
}

bool CDbTable::GetShortField(int field, std::uint16_t* value)
{
    return GetSmall(field, value, false);
}

bool CDbTable::GetShortField(int field, std::int16_t* value)
{
    return GetSmall(field, value, true);
}

bool CDbTable::PutRawIntField(int field, const std::int32_t* value)
{
    return value != nullptr && PutInt32(field, *value);
}

bool CDbTable::PutLongField(int field, const std::int32_t* value)
{
    return value != nullptr && PutInt32(field, *value);
}

// An INT32 field receives the value zero-extended (65535 stays 65535), while PutShortField
// sign-extends (-1 stays -1). A BYTES field receives the raw bits.
bool CDbTable::PutUShortField(int field, const std::uint16_t* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr)
        return false;
    if (desc->type == dbi::fldInt32)
        return PutInt32(field, static_cast<std::int32_t>(*value));
    return PutSmall(field, *value);
}

bool CDbTable::PutShortField(int field, const std::int16_t* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr)
        return false;
    if (desc->type == dbi::fldInt32)
        return PutInt32(field, static_cast<std::int32_t>(*value));
    return PutSmall(field, static_cast<std::uint16_t>(*value));
}

bool CDbTable::GetStringField(int field, std::string* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr || desc->type != dbi::fldString)
        return false;
    // The field's whole buffer length: a string of n characters may take 4n bytes.
    std::vector<char> stored(desc->length + 1u, '\0');
    std::vector<char> converted(desc->length + 1u, '\0');
    DbiLanguageDriver driver = nullptr;
    bool dataLoss = false;
    // The stored text is converted from the table's native character set through the cursor's
    // language driver; the member gets the text up to the first zero.
    if (!GetRaw(field, stored.data()) || !Check(DbiGetLdObj(m_cursor, &driver)) ||
        !Check(DbiNativeToAnsi(driver, converted.data(), stored.data(), 0, &dataLoss)))
        return false;
    value->assign(converted.data());
    return true;
}

bool CDbTable::PutStringField(int field, const std::string* value)
{
    const DbiFieldDesc* desc = CheckedField(field, value);
    if (desc == nullptr || desc->type != dbi::fldString)
        return false;
    std::vector<char> converted(value->size() + 1u, '\0');
    DbiLanguageDriver driver = nullptr;
    bool dataLoss = false;
    // The member's text is converted into the native character set before it goes into the buffer.
    if (!Check(DbiGetLdObj(m_cursor, &driver)) ||
        !Check(DbiAnsiToNative(driver, converted.data(), value->c_str(), 0, &dataLoss)))
        return false;
    return PutRaw(field, converted.data());
}

// Memos are read whole into a terminated buffer and written with their
// terminating zero. A memo above kMaxMemoSize bytes is refused both ways, so
// no save can store a memo that no load could read back.
bool CDbTable::GetMemoField(int field, std::string* text)
{
    // The memo is opened in the record buffer. An empty memo clears the text, and one above
    // kMaxMemoSize is refused. The rest is read into a buffer one byte longer and zero-terminated,
    // so the text ends at its first zero byte.
    const DbiFieldDesc* desc = CheckedField(field, text);
    if (desc == nullptr || desc->type != dbi::fldBlob)
        return false;
    const auto number = static_cast<std::uint16_t>(field + 1);
    std::uint8_t* record = m_recordBuffer.get();
    std::uint32_t size = 0;
    if (!Check(DbiOpenBlob(m_cursor, record, number, dbi::openReadWrite)) ||
        !Check(DbiGetBlobSize(m_cursor, record, number, &size)))
        return false;
    if (size == 0) {
        text->clear();
        return true;
    }
    if (size > kMaxMemoSize)
        return false;
    std::vector<char> bytes(size + 1u, '\0');
    std::uint32_t read = 0;
    if (!Check(DbiGetBlob(m_cursor, record, number, 0, size,
                          reinterpret_cast<std::uint8_t*>(bytes.data()), &read)))
        return false;
    text->assign(bytes.data());
    return true;
}

bool CDbTable::PutMemoField(int field, const std::string* text)
{
    const DbiFieldDesc* desc = CheckedField(field, text);
    // The limit counts the terminating zero, so kMaxMemoSize - 1 characters is the longest text
    // accepted. The bytes go into the buffer's open memo, which the next append or modify of the
    // row stores.
    if (desc == nullptr || desc->type != dbi::fldBlob || text->size() + 1u > kMaxMemoSize)
        return false;
    const auto number = static_cast<std::uint16_t>(field + 1);
    std::uint8_t* record = m_recordBuffer.get();
    return Check(DbiOpenBlob(m_cursor, record, number, dbi::openReadWrite)) &&
           Check(DbiPutBlob(m_cursor, record, number, 0, static_cast<std::uint32_t>(text->size() + 1u),
                            reinterpret_cast<const std::uint8_t*>(text->c_str())));
}

bool CDbTable::FreeBlob(int field)
{
    // Takes the 0-based index, like the other accessors.
    if (m_cursor == nullptr || GetFieldDesc(field) == nullptr)
        return false;
    return Check(DbiFreeBlob(m_cursor, m_recordBuffer.get(), static_cast<std::uint16_t>(field + 1)));
}

// --- Bound values -----------------------------------------------------------------------

bool CDbTable::GetBound(const FieldBinding& binding)
{
    void* member = binding.member;
    switch (binding.valueType) {
    // Long and LongRaw read through GetLongField. On the put side, Int joins Long and LongRaw
    // joins RawInt; every one of them ends in PutInt32.
    case DbValue::Text: return GetStringField(binding.field, static_cast<std::string*>(member));
    case DbValue::Short: return GetShortField(binding.field, static_cast<std::int16_t*>(member));
    case DbValue::UShort: return GetShortField(binding.field, static_cast<std::uint16_t*>(member));
    case DbValue::Int: return GetIntField(binding.field, static_cast<std::int32_t*>(member));
    case DbValue::Long:
    case DbValue::LongRaw: return GetLongField(binding.field, static_cast<std::int32_t*>(member));
    case DbValue::RawInt: return GetRawIntField(binding.field, static_cast<std::int32_t*>(member));
    case DbValue::Double: return GetRawFloatField(binding.field, static_cast<double*>(member));
    case DbValue::Float: return GetFloatField(binding.field, static_cast<float*>(member));
    case DbValue::TimeStamp: return GetTimeStampField(binding.field, static_cast<std::time_t*>(member));
    // Packed types rely on the binding's unpack or pack function; a binding without one fails
    // inside GetPacked or PutPacked.
    case DbValue::Reflectances: return GetPacked(binding.field, kReflectancesFieldSize, member, binding.unpack);
    case DbValue::ColorValue: return GetPacked(binding.field, kColorValueFieldSize, member, binding.unpack);
    case DbValue::TagMask: return GetTagMask(binding.field, static_cast<std::uint64_t*>(member));
    default: return false; // 11 and above 13 select nothing
    }
}

bool CDbTable::PutBound(const FieldBinding& binding)
{
    const void* member = binding.member;
    switch (binding.valueType) {
    case DbValue::Text: return PutStringField(binding.field, static_cast<const std::string*>(member));
    case DbValue::Short: return PutShortField(binding.field, static_cast<const std::int16_t*>(member));
    case DbValue::UShort: return PutUShortField(binding.field, static_cast<const std::uint16_t*>(member));
    case DbValue::Int:
    case DbValue::Long: return PutLongField(binding.field, static_cast<const std::int32_t*>(member));
    case DbValue::LongRaw:
    case DbValue::RawInt: return PutRawIntField(binding.field, static_cast<const std::int32_t*>(member));
    case DbValue::Double: return PutRawFloatField(binding.field, static_cast<const double*>(member));
    case DbValue::Float: return PutFloatField(binding.field, static_cast<const float*>(member));
    case DbValue::TimeStamp: return PutTimeStampField(binding.field, static_cast<const std::time_t*>(member));
    case DbValue::Reflectances: return PutPacked(binding.field, kReflectancesFieldSize, member, binding.pack);
    case DbValue::ColorValue: return PutPacked(binding.field, kColorValueFieldSize, member, binding.pack);
    case DbValue::TagMask: return PutTagMask(binding.field, static_cast<const std::uint64_t*>(member));
    default: return false;
    }
}

// --- Detail arrays and table identity ---------------------------------------------------

bool CDbTable::PrepareDetail(CDbRecordArray& /*array*/, std::int32_t /*link*/, int /*index*/, int /*mode*/)
{
    // The base prepares nothing and lets the exchange go on; the base Open and Create below answer
    // false.
    return true;
}

bool CDbTable::Open()
{
    return false;
}

bool CDbTable::Create()
{
    return false;
}

std::string CDbTable::GetDirectory() const
{
    return m_directory;
}

void CDbTable::SetDirectory(const std::string& directory)
{
    m_directory = directory;
}

std::string CDbTable::GetFileName() const
{
    return m_fileName;
}

void CDbTable::SetFileName(const std::string& fileName)
{
    m_fileName = fileName;
}

void CDbTable::OpenIn(const std::string& directory, const std::string& fileName, std::uint32_t flags)
{
    // Empty strings keep the current directory and file name. When bit 0x1 of flags is set, only
    // these are recorded and nothing opens; Open's result is dropped, and IsOpen tells whether the
    // table opened.
    if (!directory.empty())
        SetDirectory(directory);
    if (!fileName.empty())
        SetFileName(fileName);
    if (!(flags & 0x1))
        Open();
}

void CDbTable::DeleteArrayFrom(CDbRecordArray& array, int index)
{
    // A negative index is clamped to 0 before RemoveFrom.
    array.RemoveFrom(index < 0 ? 0 : static_cast<std::size_t>(index));
}

bool CDbTable::Upgrade(const std::string& /*version*/)
{
    return true;
}

bool CDbTable::OpenTable()
{
    // The session's database has one working directory for all tables, so it is set to this
    // table's folder right before each open.
    CDbSession& session = *GetDbSession();
    return session.SetDirectory(m_directory) && OpenCursor(session, m_fileName, kDriverType);
}

DbiFieldDesc MakeFieldDesc(const CDbFieldSpec& spec, std::uint16_t number)
{
    DbiFieldDesc desc{};
    desc.fieldNumber = number;
    // The descriptor is zero-initialized and the copy leaves its last byte alone, so the name
    // stays terminated; a longer name is cut.
    std::strncpy(desc.name, spec.name, sizeof desc.name - 1);
    desc.type = spec.type;
    desc.subType = spec.subType;
    desc.size = spec.size;
    return desc;
}

void SetTableName(DbiTableDesc& table, const std::string& fileName)
{
    std::strncpy(table.tableName, fileName.c_str(), sizeof table.tableName - 1);
    std::strncpy(table.driverType, kDriverType, sizeof table.driverType - 1);
}

bool CDbTable::CreateTable(std::span<const CDbFieldSpec> fields, const CDbIndexSpec& index)
{
    // Refuses an empty layout, an empty key, and counts above the engine's limits.
    if (fields.empty() || fields.size() > dbi::maxFields || index.keyFields.empty() ||
        index.keyFields.size() > dbi::maxIndexFields)
        return false;
    CDbSession& session = *GetDbSession();
    if (!session.SetDirectory(m_directory))
        return false;

    std::vector<DbiFieldDesc> descs;
    for (std::size_t i = 0; i < fields.size(); ++i)
        descs.push_back(MakeFieldDesc(fields[i], static_cast<std::uint16_t>(i + 1)));

    // One primary, unique, maintained index. Key indices in the spec count from 0 and become
    // engine numbers: keyFields {0, 2} gives fields 1 and 3.
    DbiIndexDesc primary{};
    std::strncpy(primary.name, index.name, sizeof primary.name - 1);
    primary.id = 0;
    primary.fieldCount = static_cast<std::uint16_t>(index.keyFields.size());
    for (std::size_t k = 0; k < index.keyFields.size(); ++k)
        primary.fields[k] = static_cast<std::uint16_t>(index.keyFields[k] + 1);
    primary.primary = true;
    primary.unique = true;
    primary.maintained = true;

    DbiTableDesc table{};
    SetTableName(table, m_fileName);
    table.fieldCount = static_cast<std::uint16_t>(descs.size());
    table.fields = descs.data();
    table.indexCount = 1;
    table.indexes = &primary;
    // Overwrite is passed as true, so an existing file of that name is replaced.
    return session.CreateTable(&table, true);
}

int CDbTable::ReadStoredFieldCount()
{
    // Any open cursor is closed first; the table is opened only to read its field count and is
    // closed again, answering -1 when it cannot open.
    Close();
    if (!OpenTable())
        return -1;
    const int count = m_fieldCount;
    Close();
    return count;
}

// The stored table keeps its first `keptFields` fields (more when it already
// has more: no field is ever dropped); a kept field whose size differs from the
// layout gets the new size; the rest of the layout is added at the end. A
// table that already has the whole layout is left as it is.
bool CDbTable::RestructureTo(std::span<const CDbFieldSpec> fields, int keptFields)
{
    // The stored layout is read through a short open and close, so the file is not held open while
    // it is restructured.
    Close();
    CDbSession& session = *GetDbSession();
    if (!OpenTable())
        return false;
    const std::vector<DbiFieldDesc> stored = m_fieldDescs;
    Close();

    const int storedCount = static_cast<int>(stored.size());
    const int wanted = static_cast<int>(fields.size());
    // A table with at least as many fields as the layout is left alone, even when sizes differ.
    if (storedCount >= wanted)
        return true;
    // Traced: stored 5, layout 8, keptFields 3 gives kept 5, so fields 1 to 5 keep their
    // descriptions with sizes brought to the layout's and 6 to 8 are added. keptFields 7 gives
    // kept 7, above the stored 5, and the call fails.
    const int kept = std::max(keptFields, storedCount);
    if (kept > storedCount || kept < 0)
        return false;

    std::vector<DbiFieldDesc> descs;
    std::vector<std::uint16_t> ops;
    for (int i = 0; i < wanted; ++i) {
        if (i < kept) {
            DbiFieldDesc desc = stored[static_cast<std::size_t>(i)];
            // Kept fields are numbered by position; added fields carry number 0 with the opAdd
            // operation.
            desc.fieldNumber = static_cast<std::uint16_t>(i + 1);
            std::uint16_t op = dbi::opKeep;
            if (desc.size != fields[static_cast<std::size_t>(i)].size) {
                desc.size = fields[static_cast<std::size_t>(i)].size;
                op = dbi::opModify;
            }
            descs.push_back(desc);
            ops.push_back(op);
        } else {
            descs.push_back(MakeFieldDesc(fields[static_cast<std::size_t>(i)], 0));
            ops.push_back(dbi::opAdd);
        }
    }

    DbiTableDesc table{};
    SetTableName(table, m_fileName);
    table.fieldCount = static_cast<std::uint16_t>(descs.size());
    table.fields = descs.data();
    table.fieldOps = ops.data();
    // No index is touched by the restructure.
    table.indexCount = 0;
    table.indexes = nullptr;
    return session.SetDirectory(m_directory) && session.Restructure(&table);
}

// --- Binding lists -------------------------------------------------------------------------

void CDbTable::ResetBindings()
{
    // Resetting each detail binding destroys the table and array it owns. The counts drop to 0
    // while the fixed arrays keep their size.
    for (DetailBinding& detail : m_details)
        detail = DetailBinding{};
    m_keyCount = 0;
    m_fieldBindCount = 0;
    m_memoCount = 0;
    m_linkCount = 0;
    m_detailCount = 0;
    m_childCount = 0;
    m_bindingError.clear();
}

bool CDbTable::Overflow(const char* list, int capacity)
{
    // Only the first overflow is recorded, for example "field list full: at most N bindings".
    if (m_bindingError.empty())
        m_bindingError = std::string(list) + " list full: at most " + std::to_string(capacity) + " bindings";
    return false;
}

bool CDbTable::BindKey(int field, void* member, int valueType, bool autoIncrement)
{
    // Each list has a fixed capacity. A full list answers false, records the message and adds
    // nothing.
    if (m_keyCount >= kMaxKeys)
        return Overflow("key field", kMaxKeys);
    m_keys[static_cast<std::size_t>(m_keyCount++)] = FieldBinding{field, member, valueType, autoIncrement, nullptr,
                                                                  nullptr};
    return true;
}

bool CDbTable::BindField(int field, void* member, int valueType)
{
    return AddField(FieldBinding{field, member, valueType, false, nullptr, nullptr});
}

bool CDbTable::AddField(const FieldBinding& binding)
{
    if (m_fieldBindCount >= kMaxFields)
        return Overflow("field", kMaxFields);
    m_fields[static_cast<std::size_t>(m_fieldBindCount++)] = binding;
    return true;
}

bool CDbTable::BindMemo(int field, std::string* text)
{
    if (m_memoCount >= kMaxMemos)
        return Overflow("memo", kMaxMemos);
    m_memos[static_cast<std::size_t>(m_memoCount++)] = MemoBinding{field, text};
    return true;
}

bool CDbTable::BindLink(int field, std::int32_t* value)
{
    // There is one link binding at most; a second call fails.
    if (m_linkCount >= 1)
        return Overflow("link field", 1);
    m_link = LinkBinding{field, value};
    m_linkCount = 1;
    return true;
}

bool CDbTable::AddDetailArray(std::unique_ptr<CDbTable> table, std::int32_t* link, std::int32_t* count,
                              std::unique_ptr<CDbRecordArray> array, int reserved)
{
    // The detail table and array are owned from here on; when the list is full they are destroyed
    // as this call returns.
    if (m_detailCount >= kMaxDetails)
        return Overflow("detail array", kMaxDetails);
    m_details[static_cast<std::size_t>(m_detailCount++)] =
        DetailBinding{std::move(table), link, count, std::move(array), reserved};
    return true;
}

bool CDbTable::AddChildRecord(std::int32_t* link, std::int32_t* number, CDbRecord* child)
{
    // The child record is not owned; it must outlive the binding.
    if (m_childCount >= kMaxChildren)
        return Overflow("child record", kMaxChildren);
    m_children[static_cast<std::size_t>(m_childCount++)] = ChildBinding{link, number, child};
    return true;
}
