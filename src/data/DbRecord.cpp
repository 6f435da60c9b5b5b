#include "data/DbRecord.h"

#include "data/DbTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Most bytes of detail rows one block read of ReadDetail asks for.
constexpr std::size_t kDetailBlockBytes = std::size_t{1} << 20;

// Groups the writes of one exchange on one table into one engine transaction:
// the table holds either all of them or what it held before. Tables nest
// (a detail element's exchange runs on its master's detail table), so only the
// outermost group of a table talks to the engine.
class WriteGroup {
public:
    WriteGroup(CDbTable& table, bool active) : m_table(active ? &table : nullptr)
    {
        if (m_table != nullptr && !m_table->BeginWriteGroup())
            m_failed = true;
    }
    ~WriteGroup()
    {
        if (m_table != nullptr && !m_done)
            m_table->EndWriteGroup(false);
    }
    WriteGroup(const WriteGroup&) = delete;
    WriteGroup& operator=(const WriteGroup&) = delete;

    bool Started() const { return !m_failed; }
    // Keeps the writes when `ok`, drops them otherwise; answers whether they were kept.
    bool Finish(bool ok)
    {
        if (m_table == nullptr)
            return ok;
        m_done = true;
        if (m_failed)
            return false;
        return m_table->EndWriteGroup(ok) && ok;
    }

private:
    CDbTable* m_table;
    bool m_failed = false;
    bool m_done = false;
};

} // namespace

CDbRecord::~CDbRecord() = default;

bool CDbRecord::Open(int mode, std::uint32_t flags, const std::string& directory, const std::string& fileName)
{
    m_mode = mode;
    m_flags = flags;
    std::unique_ptr<CDbTable> table = NewTable();
    if (!table)
        return true;
    if (!directory.empty())
        table->SetDirectory(directory);
    if (!fileName.empty())
        table->SetFileName(fileName);
    if (!table->Open())
        return false;
    table->ResetBindings();
    const bool ok = BindFields(*table);
    table->ResetBindings();
    table->Close();
    return ok;
}

bool CDbRecord::OpenWithFlags(std::uint32_t flags, const std::string& directory, const std::string& fileName)
{
    return Open(DbMode::Write, flags | DbFlag::Delete, directory, fileName);
}

bool CDbRecord::BindFields(CDbTable& table)
{
    return ExchangeFields(table);
}

std::unique_ptr<CDbTable> CDbRecord::NewTable()
{
    return nullptr;
}

std::string CDbRecord::GetName()
{
    return {};
}

void CDbRecord::CopyKeys(const CDbRecord& other)
{
    m_linkId = other.m_linkId;
    m_uniqueId = other.m_uniqueId;
    m_number = other.m_number;
    m_mode = DbMode::Read;
    m_flags = 0;
}

int CDbRecord::IsNameUnique(int field, const std::string& name, const std::string& directory,
                            const std::string& fileName)
{
    std::unique_ptr<CDbTable> table = NewTable();
    if (!table)
        return -1;
    if (!directory.empty())
        table->SetDirectory(directory);
    if (!fileName.empty())
        table->SetFileName(fileName);
    if (!table->Open() || !table->SetToBegin())
        return -1;
    for (;;) {
        bool atEnd = false;
        if (!table->NextRow(atEnd))
            return atEnd ? 1 : -1;
        std::string text;
        if (!table->GetStringField(field, &text))
            return -1;
        if (text == name)
            return 0;
    }
}

// ExchangeFields: the twelve steps of one exchange.
//  1. Delete flag: DeleteMatching does the work.
//  2. The table's first write hook.
//  3. Keys: fetch mode gets them from the current row, otherwise they are put
//     into the record buffer. An auto-increment key with a UNIQUE ID already
//     set turns the save into an update: a record with an identity is
//     rewritten, never appended again.
//  4. The link value into the buffer (not in read mode when it is 0, and not
//     in fetch mode, where the buffer holds the row being read).
//  5. Read mode without fetch mode: the row with the buffer's key.
//  6. Plain fields: read into the members, or put into the buffer.
//  7. Write mode: UpdateOrAppend or AppendOrUpdate, then the third hook.
//  8. Memos: read, or put and the row modified once more; blobs freed.
//  9. Read-back of the link field and every auto-increment key, so a new row
//     tells its engine-assigned identity.
// 10. Child records.
// 11. Detail arrays.
// 12. The detail tables are deleted, whatever the outcome. A failure in steps
//     3 to 7 also runs the failure hook.
// The writes of the exchange on this table are one engine transaction.
bool CDbRecord::ExchangeFields(CDbTable& table)
{
    if (m_flags & DbFlag::Delete)
        return DeleteMatching(table);

    bool ok = !table.HasBindingOverflow();
    if (ok) {
        WriteGroup group(table, m_mode == DbMode::Write);
        ok = group.Started() && ExchangeSteps(table);
        ok = group.Finish(ok);
    }
    for (int d = 0; d < table.m_detailCount; ++d)
        table.m_details[d].table.reset();
    return ok;
}

bool CDbRecord::ExchangeSteps(CDbTable& table)
{
    const bool reading = m_mode != DbMode::Write;
    const bool fetching = (m_flags & DbFlag::Fetch) != 0;
    auto failed = [&table] {
        table.WriteFailed();
        return false;
    };

    if (!table.BeforeWrite())
        return failed();

    for (int k = 0; k < table.m_keyCount; ++k) {
        const CDbTable::FieldBinding& key = table.m_keys[k];
        if (!(fetching ? table.GetBound(key) : table.PutBound(key)))
            return failed();
        if (key.autoIncrement && m_uniqueId != 0)
            m_flags |= DbFlag::Update;
    }

    const bool hasLink = table.m_linkCount == 1 && !(m_flags & DbFlag::SkipLink);
    if (hasLink) {
        const std::int32_t* link = table.m_link.value;
        const bool put = !(reading && (fetching || link == nullptr || *link == 0));
        if (put && !table.PutRawIntField(table.m_link.field, link))
            return failed();
    }

    if (reading && !fetching && !table.GetRecordForKey())
        return failed();

    if (!(m_flags & DbFlag::KeysOnly)) {
        for (int f = 0; f < table.m_fieldBindCount; ++f) {
            const CDbTable::FieldBinding& binding = table.m_fields[f];
            if (!(reading ? table.GetBound(binding) : table.PutBound(binding)))
                return failed();
        }
    }

    if (!reading) {
        const bool written = (m_flags & DbFlag::Update) ? table.UpdateOrAppend() : table.AppendOrUpdate();
        if (!written || !table.AfterWrite())
            return failed();
    }

    if (!(m_flags & DbFlag::SkipMemos) && table.m_memoCount > 0) {
        bool memosOk = true;
        for (int m = 0; m < table.m_memoCount && memosOk; ++m) {
            const CDbTable::MemoBinding& memo = table.m_memos[m];
            memosOk = reading ? table.GetMemoField(memo.field, memo.text) : table.PutMemoField(memo.field, memo.text);
        }
        if (memosOk && !reading)
            memosOk = table.ModifyRecord();
        for (int m = 0; m < table.m_memoCount; ++m)
            table.FreeBlob(table.m_memos[m].field);
        if (!memosOk)
            return false;
    }

    if (hasLink && table.m_link.value != nullptr && !table.GetRawIntField(table.m_link.field, table.m_link.value))
        return false;
    for (int k = 0; k < table.m_keyCount; ++k) {
        if (table.m_keys[k].autoIncrement && !table.GetBound(table.m_keys[k]))
            return false;
    }

    if (!(m_flags & DbFlag::SkipChildren) && !ExchangeChildren(table))
        return false;
    if (!(m_flags & DbFlag::SkipDetails) && !ExchangeDetails(table))
        return false;
    return true;
}

bool CDbRecord::ExchangeChildren(CDbTable& table)
{
    for (int c = 0; c < table.m_childCount; ++c) {
        const CDbTable::ChildBinding& binding = table.m_children[c];
        CDbRecord* child = binding.child;
        if (child == nullptr || binding.link == nullptr)
            return false;
        child->m_linkId = *binding.link;
        if (binding.number != nullptr)
            child->m_number = *binding.number;
        const bool ok = m_mode == DbMode::Write ? child->Open(DbMode::Write, 0, table.GetDirectory(), {})
                                                : ReadChild(table, c);
        if (!ok)
            return false;
    }
    return true;
}

// A child row is found by its link (and number) as leading key fields. The
// row found must carry them: a missing child row is a failure, not the row of
// whichever master follows.
bool CDbRecord::ReadChild(CDbTable& table, int index)
{
    const CDbTable::ChildBinding& binding = table.m_children[index];
    CDbRecord* child = binding.child;
    std::unique_ptr<CDbTable> childTable = child->NewTable();
    if (!childTable)
        return false;
    childTable->SetDirectory(table.GetDirectory());
    if (!childTable->Open())
        return false;
    const std::int32_t link = *binding.link;
    const bool withNumber = binding.number != nullptr;
    const std::int32_t number = withNumber ? *binding.number : 0;
    if (!childTable->PutLongField(0, &link) || (withNumber && !childTable->PutLongField(1, &number)))
        return false;
    if (!childTable->SetToKey(withNumber ? 2 : 1) || !childTable->GetNextRecord())
        return false;
    std::int32_t storedLink = 0;
    std::int32_t storedNumber = 0;
    if (!childTable->GetLongField(0, &storedLink) || storedLink != link)
        return false;
    if (withNumber && (!childTable->GetLongField(1, &storedNumber) || storedNumber != number))
        return false;
    child->m_mode = DbMode::Read;
    child->m_flags = DbFlag::Fetch;
    childTable->ResetBindings();
    const bool ok = child->BindFields(*childTable);
    childTable->ResetBindings();
    return ok;
}

bool CDbRecord::ExchangeDetails(CDbTable& table)
{
    for (int d = 0; d < table.m_detailCount; ++d) {
        if ((d == 0 && (m_flags & DbFlag::SkipFirstDetail)) || (d == 1 && (m_flags & DbFlag::SkipSecondDetail)))
            continue;
        CDbTable::DetailBinding& detail = table.m_details[d];
        if (!detail.table || !detail.array)
            return false;
        const bool ok = m_mode == DbMode::Write ? WriteDetail(table, d) : ReadDetail(table, d);
        if (!ok)
            return false;
    }
    return true;
}

namespace {

std::int32_t DetailCount(const std::int32_t* count, const CDbRecordArray& array)
{
    return count != nullptr ? *count : static_cast<std::int32_t>(array.GetSize());
}

} // namespace

bool CDbRecord::WriteDetail(CDbTable& table, int index)
{
    CDbTable::DetailBinding& detail = table.m_details[index];
    CDbTable& rows = *detail.table;
    CDbRecordArray& array = *detail.array;
    const std::int32_t link = detail.link != nullptr ? *detail.link : 0;
    const std::int32_t count = DetailCount(detail.count, array);
    if (count < 0)
        return false;

    WriteGroup group(rows, true);
    bool ok = group.Started();
    for (std::int32_t i = 0; ok && i < count; ++i) {
        // Each row starts empty: fields the element does not bind never carry
        // the values of the row written before it.
        std::memset(rows.GetRecordBuffer(), 0, rows.GetRecordSize());
        ok = rows.PrepareDetail(array, link, i, DbMode::Write);
        CDbRecord* element = ok ? array.GetAt(static_cast<std::size_t>(i)) : nullptr;
        if (element == nullptr) {
            ok = false;
            break;
        }
        element->m_mode = DbMode::Write;
        element->m_flags = 0;
        if (link != 0)
            element->m_linkId = link;
        element->m_number = i;
        rows.ResetBindings();
        ok = element->BindFields(rows);
    }
    rows.ResetBindings();
    return group.Finish(ok);
}

// The detail rows of one master are read with block reads of the stored count
// of rows (one, for any array of realistic size) from the master's first row on. Every row read must carry the
// master's link: a table holding fewer rows for the link than the count would
// otherwise hand the next master's rows to this one. Such a short read fails
// the exchange before any element is touched.
bool CDbRecord::ReadDetail(CDbTable& table, int index)
{
    CDbTable::DetailBinding& detail = table.m_details[index];
    CDbTable& rows = *detail.table;
    CDbRecordArray& array = *detail.array;
    const std::int32_t link = detail.link != nullptr ? *detail.link : 0;
    const std::int32_t count = DetailCount(detail.count, array);
    if (count < 0)
        return false;
    if (count == 0) {
        rows.DeleteArrayFrom(array, 0);
        return true;
    }

    if (!rows.PutLongField(0, &link) || !rows.SetToKey(1))
        return false;
    const std::size_t recordSize = rows.GetRecordSize();
    const std::size_t rowCount = static_cast<std::size_t>(count);
    if (recordSize == 0)
        return false;
    // The count comes from the stored master row, so a damaged one may be far
    // above the rows there are: the block grows by at most kDetailBlockBytes a
    // read, and only while the rows read carry the link. Every array of
    // realistic size still arrives in one block read.
    const std::size_t rowsPerRead = std::max<std::size_t>(1, kDetailBlockBytes / recordSize);
    std::vector<std::uint8_t> block;
    std::uint8_t* buffer = rows.GetRecordBuffer();
    for (std::size_t got = 0; got < rowCount;) {
        const std::size_t want = std::min(rowCount - got, rowsPerRead);
        try {
            block.resize((got + want) * recordSize);
        } catch (const std::bad_alloc&) {
            return false;
        }
        std::uint32_t read = static_cast<std::uint32_t>(want);
        if (!rows.ReadBlock(read, block.data() + got * recordSize) || read != want)
            return false;
        for (std::size_t i = got; i < got + want; ++i) {
            std::memcpy(buffer, block.data() + i * recordSize, recordSize);
            std::int32_t rowLink = 0;
            if (!rows.GetLongField(0, &rowLink) || rowLink != link)
                return false;
        }
        got += want;
    }

    bool ok = true;
    for (std::int32_t i = 0; ok && i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // The row is in the record buffer when PrepareDetail looks at it, and
        // again for the element (the hook may have moved the cursor).
        std::memcpy(buffer, block.data() + at * recordSize, recordSize);
        ok = rows.PrepareDetail(array, link, i, DbMode::Read);
        if (ok && array.GetAt(at) == nullptr)
            ok = array.CreateAt(at);
        CDbRecord* element = ok ? array.GetAt(at) : nullptr;
        if (element == nullptr)
            return false;
        element->m_mode = DbMode::Read;
        element->m_flags = DbFlag::Fetch;
        if (link != 0)
            element->m_linkId = link;
        element->m_number = i;
        std::memcpy(buffer, block.data() + at * recordSize, recordSize);
        rows.ResetBindings();
        ok = element->BindFields(rows);
    }
    rows.ResetBindings();
    if (!ok)
        return false;
    rows.DeleteArrayFrom(array, count);
    return true;
}

// Deletes the bound row, then for each detail array the stored number of rows
// that follow the master's link. Deleting stops at the first row of another
// link: a table holding fewer detail rows than the count never loses a row
// of the next master.
bool CDbRecord::DeleteMatching(CDbTable& table)
{
    bool ok = !table.HasBindingOverflow();
    if (ok) {
        WriteGroup group(table, true);
        ok = group.Started() && table.BeforeWrite();
        m_mode = DbMode::Read;
        const bool fetching = (m_flags & DbFlag::Fetch) != 0;
        for (int k = 0; ok && k < table.m_keyCount; ++k)
            ok = fetching ? table.GetBound(table.m_keys[k]) : table.PutBound(table.m_keys[k]);
        if (ok && !fetching)
            ok = table.GetRecordForKey();
        for (int f = 0; ok && f < table.m_fieldBindCount; ++f)
            ok = table.GetBound(table.m_fields[f]);
        if (ok)
            ok = table.DeleteRecord();

        for (int d = 0; ok && !(m_flags & DbFlag::SkipDetails) && d < table.m_detailCount; ++d) {
            CDbTable::DetailBinding& detail = table.m_details[d];
            if (!detail.table || !detail.array) {
                ok = false;
                break;
            }
            CDbTable& rows = *detail.table;
            const std::int32_t link = detail.link != nullptr ? *detail.link : 0;
            const std::int32_t count = DetailCount(detail.count, *detail.array);
            WriteGroup rowsGroup(rows, true);
            bool rowsOk = rowsGroup.Started() && rows.PutLongField(0, &link);
            bool anyRow = rowsOk && count > 0 && rows.SetToKey(1);
            if (rowsOk && count > 0 && !anyRow)
                rowsOk = rows.GetLastResult() == dbi::errRecordNotFound; // no row to delete
            for (std::int32_t i = 0; rowsOk && anyRow && i < count; ++i) {
                bool atEnd = false;
                if (!rows.NextRow(atEnd)) {
                    rowsOk = atEnd;
                    break;
                }
                std::int32_t rowLink = 0;
                rowsOk = rows.GetLongField(0, &rowLink);
                if (!rowsOk || rowLink != link)
                    break;
                rowsOk = rows.DeleteRecord();
            }
            ok = rowsGroup.Finish(rowsOk);
        }
        if (!ok)
            table.WriteFailed();
        ok = group.Finish(ok);
    }
    for (int d = 0; d < table.m_detailCount; ++d)
        table.m_details[d].table.reset();
    return ok;
}

// --- CDbCursor ------------------------------------------------------------------

CDbCursor::CDbCursor(CDbRecord* record, const std::string& directory, const std::string& fileName)
    : m_record(record)
{
    if (m_record == nullptr)
        return;
    m_table = m_record->NewTable();
    if (!m_table)
        return;
    if (!directory.empty())
        m_table->SetDirectory(directory);
    if (!fileName.empty())
        m_table->SetFileName(fileName);
    m_open = m_table->Open() && m_table->SetToBegin();
}

CDbCursor::~CDbCursor()
{
    if (m_table)
        m_table->Close();
}

bool CDbCursor::IsOpen() const
{
    return m_table && m_record != nullptr && m_open;
}

bool CDbCursor::Exchange(CDbRecord* record, int mode, std::uint32_t flags)
{
    if (!IsOpen() || record == nullptr)
        return false;
    record->m_mode = mode;
    record->m_flags = flags;
    m_table->ResetBindings();
    const bool ok = record->BindFields(*m_table);
    m_table->ResetBindings();
    return ok;
}

bool CDbCursor::FetchNext(std::uint32_t flags)
{
    if (!IsOpen() || !m_table->GetNextRecord())
        return false;
    return Exchange(m_record, DbMode::Read, flags | DbFlag::Fetch);
}

bool CDbCursor::ReadByKey(std::uint32_t flags)
{
    return Exchange(m_record, DbMode::Read, flags);
}

bool CDbCursor::ReadRecordByKey(CDbRecord* other, std::uint32_t flags)
{
    return IsOpen() && Exchange(other, DbMode::Read, flags);
}

bool CDbCursor::WriteRecord(std::uint32_t flags)
{
    return Exchange(m_record, DbMode::Write, flags);
}

bool CDbCursor::WriteOtherRecord(CDbRecord* other, std::uint32_t flags)
{
    return IsOpen() && Exchange(other, DbMode::Write, flags);
}

bool CDbCursor::DeleteCurrent()
{
    return IsOpen() && m_table->DeleteRecord();
}

bool CDbCursor::MoveToBegin()
{
    return IsOpen() && m_table->SetToBegin();
}

bool CDbCursor::FindString(int field, const std::string& text, bool& found)
{
    found = false;
    if (!IsOpen() || !m_table->SetToBegin())
        return false;
    for (;;) {
        bool atEnd = false;
        if (!m_table->NextRow(atEnd))
            return atEnd;
        std::string value;
        if (!m_table->GetStringField(field, &value))
            return false;
        if (value == text) {
            found = true;
            return true;
        }
    }
}

bool CDbCursor::ReplaceString(int field, const std::string& oldText, const std::string& newText)
{
    bool found = false;
    if (!FindString(field, oldText, found) || !found)
        return false;
    return m_table->PutStringField(field, &newText) && m_table->ModifyRecord();
}

bool CDbCursor::SetRange(int field, std::int32_t low, std::int32_t high)
{
    return IsOpen() && m_table->SetRange(field, low, high);
}

bool CDbCursor::ResetRange()
{
    return IsOpen() && m_table->ResetRange();
}
