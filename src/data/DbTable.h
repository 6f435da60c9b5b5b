#pragma once
// One open table file: its name and folder, an engine cursor on it, the
// cursor's record buffer and field descriptors, and the binding lists through
// which a record (DbRecord.h) says which member goes to which field for the
// length of one exchange.
//
// Every stored entity has a table class derived from this one that adds its
// file name, its creation (fields and primary index) and its conversion from
// older layouts. Every operation answers true on success and false when the
// engine refused; the engine's text for the failure is fetched and dropped
// (CheckDbiResult) and nothing is shown.
//
// Field numbers are counted from 0 in every interface here; the engine counts
// from 1 (the table adds 1 at each call). The exception is SetRange, whose
// field number is the engine's.
//
// Binding lists and their capacities (a record never binds more; a binder
// that finds its list full answers false, and the exchange then fails):
//   key fields       5   {field, member, value type, auto-increment}
//   plain fields    40   {field, member, value type}
//   memos            1   {field, text}
//   link field       1   {field, link value}
//   detail arrays    8   {detail table (owned), link value, row count or none, array, reserved}
//   child records    5   {link value, number or none, child}
//
// Value type codes of the binding lists, the member each binds and the field
// type the engine must report for it:
//   0 text            string
//   1 signed 16-bit   INT32 (low 16 bits kept), or BYTES of at most 2 bytes copied raw
//   2 unsigned 16-bit INT32, or BYTES of at most 2 bytes copied raw
//   3, 4, 5, 6        32-bit integer, INT32
//   7 double          FLOAT, or BYTES of 8 bytes copied raw
//   8 single float    FLOAT, converted to and from double
//   9 time value      TIMESTAMP (a std::time_t in local time)
//  10 reflectances    BYTES of 70: 35 little-endian unsigned 16-bit hundredths
//  12 colour value    BYTES of 230, packed and unpacked by the colour value
//  13 sheet tags      BYTES of 8: the 64-bit mask, little-endian
// Code 11 and codes above 13 select nothing and make the exchange fail.

#include "platform/dbengine/Dbi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

class CDbRecord;
class CDbSession;

namespace DbValue {
constexpr int Text = 0;
constexpr int Short = 1;
constexpr int UShort = 2;
constexpr int Int = 3;
constexpr int Long = 4;
constexpr int LongRaw = 5; // read as Long, written raw
constexpr int RawInt = 6;
constexpr int Double = 7;
constexpr int Float = 8;
constexpr int TimeStamp = 9;
constexpr int Reflectances = 10;
constexpr int ColorValue = 12;
constexpr int TagMask = 13;
} // namespace DbValue

// Byte sizes of the stored forms of the three object types.
constexpr std::size_t kReflectancesFieldSize = 70; // 35 words
constexpr std::size_t kColorValueFieldSize = 230;
constexpr std::size_t kTagMaskFieldSize = 8;

// Largest memo the table reads or writes, terminating zero included.
constexpr std::size_t kMaxMemoSize = 65536;

// The pointer array of a detail binding: the records of one master's detail
// rows, owned by the array, reached through this interface so that one table
// layer serves the typed lists of every record class.
class CDbRecordArray {
public:
    virtual ~CDbRecordArray() = default;
    virtual std::size_t GetSize() const = 0;
    // Element `index`; null when missing or beyond the end.
    virtual CDbRecord* GetAt(std::size_t index) const = 0;
    // Puts `record` at `index` (the array grows with empty slots when needed),
    // deleting the element that was there. False, and the record deleted,
    // when it is not of the array's element class.
    virtual bool SetAt(std::size_t index, std::unique_ptr<CDbRecord> record) = 0;
    // A default-made element at `index` (growing as above); false when the
    // element class has no default.
    virtual bool CreateAt(std::size_t index) = 0;
    // Deletes the elements from `index` on; the array then ends at `index`.
    virtual void RemoveFrom(std::size_t index) = 0;
};

// A record class's own list of owned elements seen as a CDbRecordArray.
template <class T>
class CDbRecordArrayOf final : public CDbRecordArray {
    static_assert(std::is_base_of_v<CDbRecord, T>, "detail elements are records");

public:
    explicit CDbRecordArrayOf(std::vector<std::unique_ptr<T>>& items) : m_items(items) {}

    std::size_t GetSize() const override { return m_items.size(); }
    CDbRecord* GetAt(std::size_t index) const override
    {
        return index < m_items.size() ? m_items[index].get() : nullptr;
    }
    bool SetAt(std::size_t index, std::unique_ptr<CDbRecord> record) override
    {
        T* typed = dynamic_cast<T*>(record.get());
        if (typed == nullptr)
            return false;
        record.release();
        if (index >= m_items.size())
            m_items.resize(index + 1);
        m_items[index].reset(typed);
        return true;
    }
    bool CreateAt(std::size_t index) override
    {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            if (index >= m_items.size())
                m_items.resize(index + 1);
            m_items[index] = std::make_unique<T>();
            return true;
        } else {
            (void)index;
            return false;
        }
    }
    void RemoveFrom(std::size_t index) override
    {
        if (index < m_items.size())
            m_items.resize(index);
    }

private:
    std::vector<std::unique_ptr<T>>& m_items;
};

// The parts of a stored time stamp. Parts out of range are repaired before a
// time value is built from them (RepairTimeStampParts).
struct DbTimeParts {
    int year;
    int month;  // 1..12
    int day;    // 1..31
    int hour;   // 0..23
    int minute; // 0..59
    int second; // 0..59
};

// Day 0 or above 31 -> 1, month 0 or above 12 -> 1, year below 1990 -> 1990,
// hour 24 or above -> 0, minute 60 or above -> 1, second 60 or above -> 1.
DbTimeParts RepairTimeStampParts(DbTimeParts parts);

// A field of a table class's layout, for Create and Upgrade.
struct CDbFieldSpec {
    const char* name;      // as stored, at most 31 characters
    std::uint16_t type;    // the engine's logical field type
    std::uint16_t subType; // e.g. auto-increment, memo
    std::uint16_t size;    // characters of a string, bytes of BYTES, in-row bytes of a memo
};

// The engine's description of a declared field, numbered `number` (from 1; 0
// in a restructure's list of new fields).
DbiFieldDesc MakeFieldDesc(const CDbFieldSpec& spec, std::uint16_t number);
// Names a table description after its file, for the tables' driver.
void SetTableName(DbiTableDesc& table, const std::string& fileName);

// The one primary index of a table class.
struct CDbIndexSpec {
    const char* name;
    std::vector<std::uint16_t> keyFields; // field numbers counted from 0
};

class CDbTable {
public:
    // Capacities of the binding lists.
    static constexpr int kMaxKeys = 5;
    static constexpr int kMaxFields = 40;
    static constexpr int kMaxMemos = 1;
    static constexpr int kMaxDetails = 8;
    static constexpr int kMaxChildren = 5;

    CDbTable();
    // Closes the cursor when open; frees buffer and descriptors.
    virtual ~CDbTable();
    CDbTable(const CDbTable&) = delete;
    CDbTable& operator=(const CDbTable&) = delete;

    // --- Opening and closing -------------------------------------------------
    // Opens `fileName` in the session database's working directory.
    virtual bool OpenCursor(CDbSession& session, const std::string& fileName, const std::string& driverType);
    virtual bool Close();
    virtual bool IsOpen() const;

    // --- Moving ---------------------------------------------------------------
    virtual bool SetToBegin();
    virtual bool SetToEnd();
    // The row whose whole key equals the key in the record buffer, made current.
    virtual bool SeekKey();
    virtual bool MoveFirst();
    virtual bool MoveLast();
    virtual bool GetRecord();
    virtual bool GetNextRecord();
    virtual bool GetPriorRecord();
    virtual bool GetRelativeRecord(std::int32_t offset);
    // The row whose key equals the key in the record buffer, into the buffer.
    virtual bool GetRecordForKey();
    // Before the first row whose leading `keyFields` key fields equal the buffer's.
    virtual bool SetToKey(int keyFields);
    // Up to `count` rows from the cursor on into `buffer` (count x record
    // size bytes); `count` becomes the number of rows read.
    virtual bool ReadBlock(std::uint32_t& count, std::uint8_t* buffer);
    virtual bool GotoBookmark(const std::vector<std::uint8_t>& bookmark);
    virtual bool GetBookmark(std::vector<std::uint8_t>& bookmark);
    // A zeroed buffer of the cursor's bookmark size; empty when that is 0.
    virtual std::vector<std::uint8_t> AllocBookmark();

    // --- Writing --------------------------------------------------------------
    // Appends the buffer; a row with the same key is replaced instead. The
    // written row is read back (auto-increment values become visible).
    virtual bool AppendOrUpdate();
    // Replaces the row with the buffer's key, or appends when there is none.
    virtual bool UpdateOrAppend();
    virtual bool DeleteRecord();
    virtual bool ModifyRecord();
    virtual bool InsertRecord();
    virtual bool SaveChanges();

    // Hooks around a record write: before, on failure, after.
    virtual bool BeforeWrite();
    virtual bool WriteFailed();
    virtual bool AfterWrite();

    // --- Indexes, filters, ranges, links ----------------------------------
    virtual bool AddIndex(const DbiIndexDesc& index);
    virtual bool SwitchToIndex(const std::string& indexName, std::uint16_t indexId);
    virtual bool DeleteIndex(const std::string& indexName);
    virtual bool SetFilter(const std::string& expression);
    virtual bool ClearFilter();
    // Limits the cursor to rows whose key field `field` (counted from 1, the
    // engine's number) lies strictly between `low` and `high`.
    virtual bool SetRange(int field, std::int32_t low, std::int32_t high);
    virtual bool ResetRange();
    // Master-detail link on one field each (engine field numbers, from 1).
    virtual bool LinkDetail(CDbTable* detail, int masterField, int detailField);
    virtual bool UnlinkDetail(CDbTable* detail);

    // --- Typed field access (current record buffer) ------------------------
    // False without an open cursor, for a null value, a field number beyond
    // the table's fields, or a field of another type than the value needs.
    virtual bool GetBytesField(int field, std::span<std::uint8_t> bytes);
    template <class C> bool GetColorValueField(int field, C* value);
    template <class R> bool GetReflectancesField(int field, R* value);
    virtual bool GetTimeStampField(int field, std::time_t* value);
    virtual bool GetFloatField(int field, float* value);
    virtual bool GetRawFloatField(int field, double* value);
    virtual bool GetRawIntField(int field, std::int32_t* value);
    virtual bool GetLongField(int field, std::int32_t* value);
    virtual bool GetIntField(int field, std::int32_t* value);
    virtual bool GetShortField(int field, std::uint16_t* value);
    virtual bool GetShortField(int field, std::int16_t* value);
    virtual bool GetStringField(int field, std::string* value);

    virtual bool PutBytesField(int field, std::span<const std::uint8_t> bytes);
    template <class C> bool PutColorValueField(int field, const C* value);
    template <class R> bool PutReflectancesField(int field, const R* value);
    virtual bool PutTimeStampField(int field, const std::time_t* value);
    virtual bool PutFloatField(int field, const float* value);
    virtual bool PutRawFloatField(int field, const double* value);
    virtual bool PutRawIntField(int field, const std::int32_t* value);
    virtual bool PutLongField(int field, const std::int32_t* value);
    virtual bool PutUShortField(int field, const std::uint16_t* value);
    virtual bool PutShortField(int field, const std::int16_t* value);
    virtual bool PutStringField(int field, const std::string* value);

    // Memo fields. An opened memo stays open until FreeBlob.
    virtual bool GetMemoField(int field, std::string* text);
    virtual bool PutMemoField(int field, const std::string* text);
    virtual bool FreeBlob(int field);

    // --- Detail arrays and table identity ----------------------------------
    // Called before detail element `index` is exchanged; table classes whose
    // elements are of several classes replace the element here.
    virtual bool PrepareDetail(CDbRecordArray& array, std::int32_t link, int index, int mode);
    // Base: false. Table classes set the session's directory and open their file.
    virtual bool Open();
    // Base: false. Table classes build their table (fields and primary index).
    virtual bool Create();
    virtual std::string GetDirectory() const;
    virtual void SetDirectory(const std::string& directory);
    virtual std::string GetFileName() const;
    virtual void SetFileName(const std::string& fileName);
    // Sets each text that is not empty and opens unless flag bit 0 is set.
    virtual void OpenIn(const std::string& directory, const std::string& fileName, std::uint32_t flags);
    // Deletes the elements from `index` on.
    virtual void DeleteArrayFrom(CDbRecordArray& array, int index);
    // Converts an older layout in place; the base has none to convert.
    virtual bool Upgrade(const std::string& version);

    // --- Binding lists --------------------------------------------------------
    // Empties all six lists (and deletes the detail tables left in them).
    void ResetBindings();

    bool BindKey(int field, void* member, int valueType, bool autoIncrement);
    bool BindStringKey(int field, std::string* member) { return BindKey(field, member, DbValue::Text, false); }
    bool BindIntKey(int field, std::int32_t* member) { return BindKey(field, member, DbValue::Int, false); }
    bool BindLinkKey(int field, std::int32_t* member) { return BindKey(field, member, DbValue::RawInt, false); }
    bool BindAutoIncKey(int field, std::int32_t* member) { return BindKey(field, member, DbValue::RawInt, true); }

    // Appends to the field list with any value type code (the typed binders
    // below are the ones record classes use).
    bool BindField(int field, void* member, int valueType);
    bool BindString(int field, std::string* member) { return BindField(field, member, DbValue::Text); }
    bool BindShort(int field, std::int16_t* member) { return BindField(field, member, DbValue::Short); }
    bool BindUShort(int field, std::uint16_t* member) { return BindField(field, member, DbValue::UShort); }
    bool BindInt(int field, std::int32_t* member) { return BindField(field, member, DbValue::Int); }
    bool BindLong(int field, std::int32_t* member) { return BindField(field, member, DbValue::LongRaw); }
    bool BindRawInt(int field, std::int32_t* member) { return BindField(field, member, DbValue::RawInt); }
    bool BindDouble(int field, double* member) { return BindField(field, member, DbValue::Double); }
    bool BindFloat(int field, float* member) { return BindField(field, member, DbValue::Float); }
    bool BindTimeStamp(int field, std::time_t* member) { return BindField(field, member, DbValue::TimeStamp); }
    // R offers GetAllAsWords(std::uint16_t[35]) and SetAllFromWords(const std::uint16_t*).
    template <class R> bool BindReflectances(int field, R* member);
    // C offers WriteField(std::uint8_t[230]) and ReadField(const std::uint8_t*), as ints.
    template <class C> bool BindColorValue(int field, C* member);
    // The 64-bit mask of the sheet tags.
    bool BindTagMask(int field, std::uint64_t* mask) { return BindField(field, mask, DbValue::TagMask); }

    bool BindMemo(int field, std::string* text);
    bool BindLink(int field, std::int32_t* value);

    // A detail array over `table` (owned from here on): element i is the row
    // (link value, i) of that table; `count` is the stored number of rows, or
    // null to take the array's size.
    bool AddDetailArray(std::unique_ptr<CDbTable> table, std::int32_t* link, std::int32_t* count,
                        std::unique_ptr<CDbRecordArray> array, int reserved = 0);
    template <class T>
    bool AddDetailArray(std::unique_ptr<CDbTable> table, std::int32_t* link, std::int32_t* count,
                        std::vector<std::unique_ptr<T>>& array, int reserved = 0)
    {
        return AddDetailArray(std::move(table), link, count, std::make_unique<CDbRecordArrayOf<T>>(array),
                              reserved);
    }
    // A child record: one row of the child's own table with LINK ID = *link
    // (and NUMBER = *number when given). The child stays the caller's.
    bool AddChildRecord(std::int32_t* link, std::int32_t* number, CDbRecord* child);

    // Set when a binder found its list full; cleared by ResetBindings. The
    // text says which list and its capacity.
    bool HasBindingOverflow() const { return !m_bindingError.empty(); }
    const std::string& GetBindingError() const { return m_bindingError; }

    // --- Write groups ----------------------------------------------------------
    // The writes between the outermost BeginWriteGroup and its EndWriteGroup
    // form one engine transaction: EndWriteGroup(true) keeps them, (false)
    // drops them. Groups nest; inner ones only count.
    bool BeginWriteGroup();
    bool EndWriteGroup(bool keep);

    // Moves to the next row. At the end of the table it answers false with
    // `atEnd` set; any other failure leaves `atEnd` clear.
    bool NextRow(bool& atEnd);

    // The engine's result of the last call this table made (0 after success).
    DbiResult GetLastResult() const { return m_lastResult; }

    // --- Cursor facts -----------------------------------------------------------
    int GetFieldCount() const { return m_fieldCount; }
    std::size_t GetRecordSize() const { return m_recordSize; }
    std::uint8_t* GetRecordBuffer() { return m_recordBuffer.get(); }
    const DbiFieldDesc* GetFieldDesc(int field) const;
    DbiCursorHandle GetCursorHandle() const { return m_cursor; }

protected:
    // What every table class's Open does: the session's working directory
    // set to this table's directory, then OpenCursor of the file name.
    bool OpenTable();
    // What every table class's Create does: an empty table with `fields` and
    // one primary index (unique, maintained, ascending, case-sensitive),
    // replacing any file of the same name.
    bool CreateTable(std::span<const CDbFieldSpec> fields, const CDbIndexSpec& index);
    // The restructure of an upgrade: keeps the first `keptFields` fields of
    // the stored table, changes the size of those whose size differs from
    // `fields`, and adds the rest of `fields` at the end. The table must be
    // closed.
    bool RestructureTo(std::span<const CDbFieldSpec> fields, int keptFields);
    // The stored table's field count (opens and closes it); -1 when it
    // cannot be opened.
    int ReadStoredFieldCount();

private:
    friend class CDbRecord;

    // Key and plain field entries; a reflectance or colour value member
    // carries its own packing.
    using PackFn = bool (*)(const void* member, std::uint8_t* bytes);
    using UnpackFn = bool (*)(void* member, const std::uint8_t* bytes);
    struct FieldBinding {
        int field = 0;
        void* member = nullptr;
        int valueType = 0;
        bool autoIncrement = false;
        PackFn pack = nullptr;
        UnpackFn unpack = nullptr;
    };
    struct MemoBinding {
        int field = 0;
        std::string* text = nullptr;
    };
    struct LinkBinding {
        int field = 0;
        std::int32_t* value = nullptr;
    };
    struct DetailBinding {
        std::unique_ptr<CDbTable> table;
        std::int32_t* link = nullptr;
        std::int32_t* count = nullptr;
        std::unique_ptr<CDbRecordArray> array;
        int reserved = 0;
    };
    struct ChildBinding {
        std::int32_t* link = nullptr;
        std::int32_t* number = nullptr;
        CDbRecord* child = nullptr;
    };

    // One row's state from before the first change a write group made to it,
    // so that a failed exchange can put the table back as it was. The engine
    // keeps everything in its open transaction until the group commits.
    struct UndoEntry {
        enum Kind { Appended, Modified, Deleted } kind;
        std::int64_t rowId = 0;
        std::vector<std::uint8_t> image;        // the row after (Appended) or before the change
        std::vector<std::vector<std::uint8_t>> memos; // contents of each memo field before the change
    };

    bool Check(DbiResult result);
    bool AddField(const FieldBinding& binding);
    // Journal of the current write group: before a modify or delete of the
    // current row, after an append or insert.
    bool JournalBeforeChange(UndoEntry::Kind kind);
    bool JournalAppended(const std::uint8_t* row);
    UndoEntry* FindUndo(std::int64_t rowId);
    bool ReadMemos(std::uint8_t* record, std::vector<std::vector<std::uint8_t>>& memos);
    bool WriteMemos(std::uint8_t* record, const std::vector<std::vector<std::uint8_t>>& memos);
    bool LocateRow(const UndoEntry& entry, std::uint8_t* scratch);
    bool UndoEntryChange(const UndoEntry& entry, std::uint8_t* scratch);
    bool Undo();
    std::vector<int> MemoFieldNumbers() const;
    bool Overflow(const char* list, int capacity);

    // Gets or puts one bound value by its type code.
    bool GetBound(const FieldBinding& binding);
    bool PutBound(const FieldBinding& binding);

    // The field's descriptor when the cursor is open, `value` is set and the
    // field exists; null otherwise.
    const DbiFieldDesc* CheckedField(int field, const void* value) const;
    bool GetRaw(int field, void* destination);
    bool PutRaw(int field, const void* source);
    bool GetInt32(int field, std::int32_t* value);
    bool PutInt32(int field, std::int32_t value);
    bool GetSmall(int field, void* value, bool isSigned);
    bool PutSmall(int field, std::uint16_t bits);
    bool GetPacked(int field, std::size_t size, void* member, UnpackFn unpack);
    bool PutPacked(int field, std::size_t size, const void* member, PackFn pack);
    bool GetTagMask(int field, std::uint64_t* mask);
    bool PutTagMask(int field, const std::uint64_t* mask);

    template <class R> static bool PackReflectances(const void* member, std::uint8_t* bytes);
    template <class R> static bool UnpackReflectances(void* member, const std::uint8_t* bytes);
    template <class C> static bool PackColorValue(const void* member, std::uint8_t* bytes);
    template <class C> static bool UnpackColorValue(void* member, const std::uint8_t* bytes);

    // Binding lists and their counts.
    std::array<FieldBinding, kMaxKeys> m_keys{};
    std::array<FieldBinding, kMaxFields> m_fields{};
    std::array<MemoBinding, kMaxMemos> m_memos{};
    LinkBinding m_link{};
    std::array<DetailBinding, kMaxDetails> m_details{};
    std::array<ChildBinding, kMaxChildren> m_children{};
    int m_keyCount = 0;
    int m_fieldBindCount = 0;
    int m_memoCount = 0;
    int m_linkCount = 0;
    int m_detailCount = 0;
    int m_childCount = 0;
    std::string m_bindingError;

    std::string m_directory = ".";
    std::string m_fileName;

    DbiDatabaseHandle m_database = nullptr;
    DbiCursorHandle m_cursor = nullptr;
    std::unique_ptr<std::uint8_t[]> m_recordBuffer;
    std::size_t m_recordSize = 0;
    std::vector<DbiFieldDesc> m_fieldDescs;
    int m_fieldCount = 0;
    std::size_t m_bookmarkSize = 0;
    DbiFilterHandle m_filter = nullptr;
    int m_writeGroupDepth = 0;
    bool m_writeGroupFailed = false;
    std::vector<UndoEntry> m_undo;
    DbiResult m_lastResult = 0;
};

// --- Templates --------------------------------------------------------------

// Reflectances: 35 words, the 31 reflectances first; each word little-endian.
template <class R>
bool CDbTable::PackReflectances(const void* member, std::uint8_t* bytes)
{
    std::uint16_t words[35] = {};
    // GetAllAsWords need not be const in the value's interface.
    static_cast<R*>(const_cast<void*>(member))->GetAllAsWords(words);
    for (int i = 0; i < 35; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
    }
    return true;
}

template <class R>
bool CDbTable::UnpackReflectances(void* member, const std::uint8_t* bytes)
{
    std::uint16_t words[35];
    for (int i = 0; i < 35; ++i)
        words[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    static_cast<R*>(member)->SetAllFromWords(words);
    return true;
}

template <class C>
bool CDbTable::PackColorValue(const void* member, std::uint8_t* bytes)
{
    // WriteField is not const in the colour value's interface.
    return static_cast<C*>(const_cast<void*>(member))->WriteField(bytes) != 0;
}

template <class C>
bool CDbTable::UnpackColorValue(void* member, const std::uint8_t* bytes)
{
    return static_cast<C*>(member)->ReadField(bytes) != 0;
}

template <class R>
bool CDbTable::BindReflectances(int field, R* member)
{
    return AddField({field, member, DbValue::Reflectances, false, &PackReflectances<R>, &UnpackReflectances<R>});
}

template <class C>
bool CDbTable::BindColorValue(int field, C* member)
{
    return AddField({field, member, DbValue::ColorValue, false, &PackColorValue<C>, &UnpackColorValue<C>});
}

template <class C>
bool CDbTable::GetColorValueField(int field, C* value)
{
    return GetPacked(field, kColorValueFieldSize, value, &UnpackColorValue<C>);
}

template <class R>
bool CDbTable::GetReflectancesField(int field, R* value)
{
    return GetPacked(field, kReflectancesFieldSize, value, &UnpackReflectances<R>);
}

template <class C>
bool CDbTable::PutColorValueField(int field, const C* value)
{
    return PutPacked(field, kColorValueFieldSize, value, &PackColorValue<C>);
}

template <class R>
bool CDbTable::PutReflectancesField(int field, const R* value)
{
    return PutPacked(field, kReflectancesFieldSize, value, &PackReflectances<R>);
}
