#pragma once
// The record base: one row of one table held in program members, and the
// cursor that walks every row of a table into one record.
//
// A record keeps no table open. Each load, save or delete makes the record's
// table object (NewTable), opens it, lets the record bind its members to the
// table's binding lists (BindFields) and runs one exchange (ExchangeFields)
// over those lists: the row itself, its memo, its child records (one row each
// in another table) and its detail arrays (rows of another table keyed by the
// master's link value and a running NUMBER). Then the table is closed and
// deleted.
//
// Record keys, shared by every stored entity:
//   LINK ID    the key tying a detail or child row to its master (the master's
//              link value, as a rule its UNIQUE ID)
//   UNIQUE ID  the row's own identity, often an auto-increment field
//   NUMBER     the row's place among the details of one master: 0, 1, 2, ...

#include <cstdint>
#include <memory>
#include <string>

class CDbTable;

// Exchange modes.
namespace DbMode {
constexpr int Read = 0;  // the row into the members
constexpr int Write = 1; // the members into the row
} // namespace DbMode

// Exchange flags. Bits not listed here belong to the record classes.
namespace DbFlag {
constexpr std::uint32_t SkipDetails = 0x001;      // no detail arrays
constexpr std::uint32_t SkipMemos = 0x002;        // no memo fields
constexpr std::uint32_t KeysOnly = 0x004;         // no plain fields
constexpr std::uint32_t SkipLink = 0x010;         // no link field
constexpr std::uint32_t Fetch = 0x020;            // keys come from the current row instead of finding it
constexpr std::uint32_t Delete = 0x040;           // delete the row and its details
constexpr std::uint32_t SkipChildren = 0x080;     // no child records
constexpr std::uint32_t Update = 0x100;           // seek the key and modify; append when missing
constexpr std::uint32_t SkipFirstDetail = 0x400;  // not the first detail array
constexpr std::uint32_t SkipSecondDetail = 0x800; // not the second detail array
} // namespace DbFlag

class CDbRecord {
public:
    CDbRecord() = default;
    virtual ~CDbRecord();

    // Loads (mode 0) or saves (mode 1) the record in the table file of its
    // class, in `directory` and under `fileName` when those are not empty.
    // Opens a new table object, binds and exchanges, closes and deletes it;
    // true when the table opened and the exchange succeeded. A record class
    // without a table (NewTable answers null) answers true.
    virtual bool Open(int mode, std::uint32_t flags, const std::string& directory = {},
                      const std::string& fileName = {});
    // The delete entry: Open in write mode with DbFlag::Delete added.
    virtual bool OpenWithFlags(std::uint32_t flags, const std::string& directory = {},
                               const std::string& fileName = {});
    // Record classes append their bindings to the table, then call the base,
    // which runs ExchangeFields.
    virtual bool BindFields(CDbTable& table);
    // Deletes the bound row and the stored number of rows of each detail array.
    virtual bool DeleteMatching(CDbTable& table);
    // A new table object of the record's class; null for the base.
    virtual std::unique_ptr<CDbTable> NewTable();
    // The record's name where it has one.
    virtual std::string GetName();

    // Copies LINK ID, UNIQUE ID and NUMBER of `other`; clears mode and flags.
    void CopyKeys(const CDbRecord& other);

    // 1 when no row of the table holds `name` in string field `field` (exact,
    // case-sensitive), 0 when one does, -1 when the table cannot be made,
    // opened or read.
    int IsNameUnique(int field, const std::string& name, const std::string& directory = {},
                     const std::string& fileName = {});

    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    std::uint32_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint32_t flags) { m_flags = flags; }

    std::int32_t GetLinkId() const { return m_linkId; }
    void SetLinkId(std::int32_t id) { m_linkId = id; }
    std::int32_t GetUniqueId() const { return m_uniqueId; }
    void SetUniqueId(std::int32_t id) { m_uniqueId = id; }
    std::int32_t GetNumber() const { return m_number; }
    void SetNumber(std::int32_t number) { m_number = number; }

protected:
    // The exchange of the bound members with the table's current row, its
    // memo, child records and detail arrays (see DbRecord.cpp for the steps).
    bool ExchangeFields(CDbTable& table);

    int m_mode = DbMode::Read;
    std::uint32_t m_flags = 0;
    std::int32_t m_linkId = 0;
    std::int32_t m_uniqueId = 0;
    std::int32_t m_number = 0;

private:
    friend class CDbCursor;
    bool ExchangeSteps(CDbTable& table);
    bool ExchangeChildren(CDbTable& table);
    bool ExchangeDetails(CDbTable& table);
    bool WriteDetail(CDbTable& table, int index);
    bool ReadDetail(CDbTable& table, int index);
    bool ReadChild(CDbTable& table, int index);
};

// Walks the rows of one table into one record. Owns its table from
// construction to destruction; the record is the caller's.
class CDbCursor {
public:
    // Makes the record's table, sets directory and file name when given, opens
    // it and moves before the first row. Any failure leaves the cursor closed,
    // and every operation then answers false.
    CDbCursor(CDbRecord* record, const std::string& directory = {}, const std::string& fileName = {});
    virtual ~CDbCursor();
    CDbCursor(const CDbCursor&) = delete;
    CDbCursor& operator=(const CDbCursor&) = delete;

    bool IsOpen() const;

    // The next row into the record (read mode, `flags` plus fetch mode);
    // false at the end.
    bool FetchNext(std::uint32_t flags = 0);
    // The row with the record's key values (read mode, exactly `flags`).
    bool ReadByKey(std::uint32_t flags = 0);
    bool ReadRecordByKey(CDbRecord* other, std::uint32_t flags = 0);
    // Write mode with `flags`.
    bool WriteRecord(std::uint32_t flags = 0);
    bool WriteOtherRecord(CDbRecord* other, std::uint32_t flags = 0);
    // Deletes the row the cursor is on.
    bool DeleteCurrent();
    // Back before the first row.
    bool MoveToBegin();

    // From the first row on, the first row whose string field `field` equals
    // `text` exactly: `found` is set and the cursor stays there. False only on
    // a read error.
    bool FindString(int field, const std::string& text, bool& found);
    // Puts `newText` in place of the first row's `oldText` in string field
    // `field`; false when no row matches or the engine refuses.
    bool ReplaceString(int field, const std::string& oldText, const std::string& newText);

    // Limits the walk to rows whose key field `field` (counted from 1) lies
    // strictly between `low` and `high`.
    bool SetRange(int field, std::int32_t low, std::int32_t high);
    bool ResetRange();

    CDbTable* GetTable() const { return m_table.get(); }

private:
    bool Exchange(CDbRecord* record, int mode, std::uint32_t flags);

    std::unique_ptr<CDbTable> m_table;
    CDbRecord* m_record = nullptr;
    bool m_open = false;
};
