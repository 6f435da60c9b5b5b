/*
 * Builds the shared setup for the engine's conformance tests, so each test starts from a known
 * state. The helpers field and index fill engine descriptors with null-terminated names, and a
 * Layout gathers them into a table descriptor. EngineTest starts the engine, one session and one
 * database, all working in its own temporary directory, and ends the engine after each test. Table
 * wraps one open cursor and a record buffer sized to that cursor. Its typed put and get calls go
 * through that buffer, and its navigation calls refill it.
 */
#pragma once
// Helpers of the engine's conformance tests: a started engine with one session
// and one database working in a fresh directory, table layouts, and an open
// cursor with its record buffer and typed field access.

#include "platform/dbengine/Dbi.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace enginetest {

inline DbiFieldDesc field(const char* name, std::uint16_t type, std::uint16_t size = 0,
                          std::uint16_t subType = dbi::subNone, std::uint16_t oldNumber = 0)
{
    // Zero-filling first means the length-limited copy below always leaves a terminator, even when
    // the name is truncated.
    DbiFieldDesc desc{};
    std::strncpy(desc.name, name, sizeof desc.name - 1);
    desc.type = type;
    desc.size = size;
    desc.subType = subType;
    // The caller's field number is passed through here; the default 0 is what new fields use.
    desc.fieldNumber = oldNumber;
    return desc;
}

// Field numbers here are 1-based positions in the layout's field list; numbersLayout's key {1} is
// NUMBER.
inline DbiIndexDesc index(const char* name, std::initializer_list<std::uint16_t> fields, bool primary = true,
                          bool unique = true)
{
    DbiIndexDesc desc{};
    std::strncpy(desc.name, name, sizeof desc.name - 1);
    desc.fieldCount = static_cast<std::uint16_t>(fields.size());
    std::uint16_t i = 0;
    for (std::uint16_t f : fields) desc.fields[i++] = f;
    desc.primary = primary;
    // A primary index is always marked unique, even when unique is passed as false.
    desc.unique = unique || primary;
    desc.maintained = true;
    return desc;
}

struct Layout {
    std::string name;
    std::vector<DbiFieldDesc> fields;
    std::vector<DbiIndexDesc> indexes;

    // The returned descriptor points into this Layout's vectors, so the Layout must outlive it and
    // stay unchanged while the descriptor is in use.
    DbiTableDesc desc() const
    {
        DbiTableDesc table{};
        std::strncpy(table.tableName, name.c_str(), sizeof table.tableName - 1);
        std::strcpy(table.driverType, "PARADOX");
        table.fieldCount = static_cast<std::uint16_t>(fields.size());
        table.fields = fields.data();
        table.indexCount = static_cast<std::uint16_t>(indexes.size());
        table.indexes = indexes.data();
        return table;
    }
};

// NUMBER (key), NAME string 20, VALUE double, DATA 8 bytes.
inline Layout numbersLayout(const std::string& name = "NUMBERS.DB")
{
    return {name,
            {field("NUMBER", dbi::fldInt32), field("NAME", dbi::fldString, 20), field("VALUE", dbi::fldFloat),
             field("DATA", dbi::fldBytes, 8)},
            {index("NUMBERS", {1})}};
}

// LINK ID and NUMBER (key), UNIQUE ID auto-increment, NOTE memo, STAMP time stamp.
inline Layout detailLayout(const std::string& name = "DETAIL.DB")
{
    return {name,
            {field("LINK ID", dbi::fldInt32), field("NUMBER", dbi::fldInt32),
             field("UNIQUE ID", dbi::fldInt32, 0, dbi::subAutoInc), field("NOTE", dbi::fldBlob, 5, dbi::subMemo),
             field("STAMP", dbi::fldTimeStamp)},
            {index("DETAIL", {1, 2})}};
}

class EngineTest : public ::testing::Test {
protected:
    // Settings for DbiInitFn; null: the defaults.
    virtual const DbiEnv* environment() { return nullptr; }

    // The steps run in order: init, a session in the temporary directory, a database, then the
    // directory. A failed ASSERT ends SetUp, so the test body does not run.
    void SetUp() override
    {
        ASSERT_EQ(DbiInitFn(dbi::interfaceVersion, environment()), dbi::ok);
        ASSERT_EQ(DbiStartSession(nullptr, &session, dir.path().c_str()), dbi::ok);
        ASSERT_EQ(DbiOpenDatabase(nullptr, nullptr, dbi::openReadWrite, dbi::shareShared, nullptr, 0, nullptr,
                                  nullptr, &db),
                  dbi::ok);
        ASSERT_EQ(DbiSetDirectory(db, dir.path().c_str()), dbi::ok);
    }

    // Each test must leave the engine started, because DbiExit is expected to succeed here.
    void TearDown() override { EXPECT_EQ(DbiExit(), dbi::ok); }

    DbiResult create(const Layout& layout, bool overwrite = true)
    {
        DbiTableDesc desc = layout.desc();
        return DbiCreateTable(db, overwrite, &desc);
    }

    testsupport::TempDir dir;
    DbiSessionHandle session = nullptr;
    DbiDatabaseHandle db = nullptr;
};

// An open cursor with a record buffer of its size.
class Table {
public:
    // The constructor records the open result in opened. The record buffer is sized only when both
    // the open and the property query succeed; otherwise it stays empty.
    Table(DbiDatabaseHandle db, const std::string& name, std::uint16_t openMode = dbi::openReadWrite)
    {
        opened = DbiOpenTable(db, name.c_str(), "PARADOX", nullptr, nullptr, 0, openMode, dbi::shareShared,
                              dbi::xltField, false, nullptr, &cursor);
        if (opened == dbi::ok && DbiGetCursorProps(cursor, &props) == dbi::ok) record.assign(props.recordSize, 0);
    }
    ~Table() { close(); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // The close call clears cursor, as ExportsSessionTest checks. After that, a second close or
    // the destructor returns ok without calling the engine.
    DbiResult close() { return cursor ? DbiCloseCursor(&cursor) : dbi::ok; }

    void clear() { std::fill(record.begin(), record.end(), 0); }
    DbiResult putInt(std::uint16_t field, std::int32_t value) { return DbiPutField(cursor, field, record.data(), &value); }
    std::int32_t getInt(std::uint16_t field) const
    {
        // The sentinel stays in place when the engine does not write the value, and the failed
        // EXPECT is still reported.
        std::int32_t value = -999999;
        EXPECT_EQ(DbiGetField(cursor, field, record.data(), &value, nullptr), dbi::ok);
        return value;
    }
    DbiResult putDouble(std::uint16_t field, double value) { return DbiPutField(cursor, field, record.data(), &value); }
    double getDouble(std::uint16_t field) const
    {
        double value = -1;
        EXPECT_EQ(DbiGetField(cursor, field, record.data(), &value, nullptr), dbi::ok);
        return value;
    }
    DbiResult putString(std::uint16_t field, const std::string& value)
    {
        return DbiPutField(cursor, field, record.data(), value.c_str());
    }
    std::string getString(std::uint16_t field) const
    {
        // The string is built from the buffer up to the first terminator the engine writes.
        std::vector<char> value(1021 + 1, 'x');
        EXPECT_EQ(DbiGetField(cursor, field, record.data(), value.data(), nullptr), dbi::ok);
        return value.data();
    }
    DbiResult putBytes(std::uint16_t field, const std::vector<std::uint8_t>& value)
    {
        return DbiPutField(cursor, field, record.data(), value.data());
    }
    std::vector<std::uint8_t> getBytes(std::uint16_t field, std::size_t size) const
    {
        // Bytes the engine leaves unwritten keep 0xEE, so short writes show up in comparisons.
        std::vector<std::uint8_t> value(size, 0xEE);
        EXPECT_EQ(DbiGetField(cursor, field, record.data(), value.data(), nullptr), dbi::ok);
        return value;
    }

    DbiResult next() { return DbiGetNextRecord(cursor, dbi::lockNone, record.data(), nullptr); }
    DbiResult prior() { return DbiGetPriorRecord(cursor, dbi::lockNone, record.data(), nullptr); }
    DbiResult current() { return DbiGetRecord(cursor, dbi::lockNone, record.data(), nullptr); }
    DbiResult append() { return DbiAppendRecord(cursor, record.data()); }
    DbiResult modify() { return DbiModifyRecord(cursor, record.data(), true); }
    DbiResult remove() { return DbiDeleteRecord(cursor, nullptr); }

    // A row with NUMBER and NAME (and VALUE = NUMBER / 2) in the numbers layout.
    DbiResult appendNumber(std::int32_t number, const std::string& name = {})
    {
        // Clearing first keeps DATA and other fields from carrying over from the previous row.
        // Only append's result is returned, so put failures go unchecked. For example, 7 gives
        // NAME "n7" and VALUE 3.5.
        clear();
        putInt(1, number);
        putString(2, name.empty() ? std::string("n").append(std::to_string(number)) : name);
        putDouble(3, number / 2.0);
        return append();
    }

    // The int field `field` of every row from the current position on.
    std::vector<std::int32_t> walk(std::uint16_t field = 1)
    {
        std::vector<std::int32_t> values;
        while (next() == dbi::ok) values.push_back(getInt(field));
        return values;
    }
    std::vector<std::int32_t> walkAll(std::uint16_t field = 1)
    {
        // Moving to the beginning first makes the first next() deliver the first row.
        EXPECT_EQ(DbiSetToBegin(cursor), dbi::ok);
        return walk(field);
    }

    DbiResult opened = dbi::errInvalidHandle;
    DbiCursorHandle cursor = nullptr;
    DbiCursorProps props{};
    std::vector<std::uint8_t> record;
};

} // namespace enginetest
