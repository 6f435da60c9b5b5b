#pragma once
// Two small tables for the table and record tests, declared here rather than
// taken from the job's catalogue:
//
// MASTER.DB, primary index on UNIQUE ID:
//   0 UNIQUE ID  INT32 auto-increment     6 REFL   BYTES 70 (reflectances)
//   1 NAME       string 21                7 TAGS   BYTES 8 (tag mask)
//   2 COUNT      INT32 (detail rows)      8 COLOR  BYTES 230 (colour value)
//   3 NOTE       memo                     9 SMALL  INT32 (bound as 16-bit)
//   4 WIDTH      FLOAT                   10 RATIO  FLOAT (bound as single)
//   5 STAMP      TIMESTAMP
// DETAIL.DB, primary index on LINK ID, NUMBER:
//   0 LINK ID  INT32    1 NUMBER  INT32    2 VALUE  INT32    3 LABEL  string 21
//
// MasterRecord binds every MASTER.DB field, its UNIQUE ID as the link field,
// and its details as a detail array over DETAIL.DB with COUNT as the row count.

#include "app/App.h"
#include "data/DbEngine.h"
#include "data/DbRecord.h"
#include "data/DbSession.h"
#include "data/DbTable.h"

#include "DbTestSession.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace dbtest {

inline const CDbFieldSpec kMasterFields[] = {
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"NAME", dbi::fldString, dbi::subNone, 21},
    {"COUNT", dbi::fldInt32, dbi::subNone, 0},
    {"NOTE", dbi::fldBlob, dbi::subMemo, 5},
    {"WIDTH", dbi::fldFloat, dbi::subNone, 0},
    {"STAMP", dbi::fldTimeStamp, dbi::subNone, 0},
    {"REFL", dbi::fldBytes, dbi::subNone, 70},
    {"TAGS", dbi::fldBytes, dbi::subNone, 8},
    {"COLOR", dbi::fldBytes, dbi::subNone, 230},
    {"SMALL", dbi::fldInt32, dbi::subNone, 0},
    {"RATIO", dbi::fldFloat, dbi::subNone, 0},
};

inline const CDbFieldSpec kDetailFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"VALUE", dbi::fldInt32, dbi::subNone, 0},
    {"LABEL", dbi::fldString, dbi::subNone, 21},
};

enum MasterField { fUniqueId, fName, fCount, fNote, fWidth, fStamp, fRefl, fTags, fColor, fSmall, fRatio };
enum DetailField { dLinkId, dNumber, dValue, dLabel };

class MasterTable : public CDbTable {
public:
    MasterTable() { SetFileName("MASTER.DB"); }
    bool Open() override { return OpenTable(); }
    bool Create() override { return CreateTable(kMasterFields, CDbIndexSpec{"MASTER", {0}}); }
};

class DetailTable : public CDbTable {
public:
    DetailTable() { SetFileName("DETAIL.DB"); }
    bool Open() override { return OpenTable(); }
    bool Create() override { return CreateTable(kDetailFields, CDbIndexSpec{"DETAIL", {0, 1}}); }
    bool PrepareDetail(CDbRecordArray& array, std::int32_t link, int index, int mode) override
    {
        if (index == failAt)
            return false;
        return CDbTable::PrepareDetail(array, link, index, mode);
    }

    int failAt = -1; // PrepareDetail refuses this element
};

// Stand-in with the reflectance interface the table binds: 35 values kept in
// the 16-bit hundredths form, trunc((v + 0.005) x 100) and back x 0.01.
struct Reflectances {
    double values[35] = {};
    void GetAllAsWords(std::uint16_t* words) const
    {
        for (int i = 0; i < 35; ++i)
            words[i] = static_cast<std::uint16_t>(static_cast<long>((values[i] + 0.005) * 100.0));
    }
    void SetAllFromWords(const std::uint16_t* words)
    {
        for (int i = 0; i < 35; ++i)
            values[i] = words[i] * 0.01;
    }
};

// Stand-in colour value: its name in the first 50 bytes of the 230-byte form;
// refuses to write a name of 50 characters or more.
struct ColorValue {
    std::string name;
    int ReadField(const std::uint8_t* bytes)
    {
        name.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), 50));
        return 1;
    }
    int WriteField(std::uint8_t* bytes)
    {
        if (name.size() >= 50)
            return 0;
        std::memset(bytes, 0, 230);
        std::memcpy(bytes, name.data(), name.size());
        return 1;
    }
};

class DetailRecord : public CDbRecord {
public:
    DetailRecord() = default;
    DetailRecord(std::int32_t v, std::string l) : value(v), label(std::move(l)) {}

    std::unique_ptr<CDbTable> NewTable() override { return std::make_unique<DetailTable>(); }
    bool BindFields(CDbTable& table) override
    {
        table.BindLinkKey(dLinkId, &m_linkId);
        table.BindIntKey(dNumber, &m_number);
        table.BindRawInt(dValue, &value);
        if (labelAsNumber)
            table.BindInt(dLabel, &wrongLabel);
        else
            table.BindString(dLabel, &label);
        if (link != nullptr)
            table.BindLink(dLinkId, link);
        return CDbRecord::BindFields(table);
    }
    std::string GetName() override { return label; }

    std::int32_t value = 0;
    std::string label;
    std::int32_t* link = nullptr;  // when set, bound as the link field on LINK ID
    bool labelAsNumber = false;    // binds LABEL with a numeric code
    std::int32_t wrongLabel = -77; // the member it is bound to then
};

class MasterRecord : public CDbRecord {
public:
    std::unique_ptr<CDbTable> NewTable() override { return std::make_unique<MasterTable>(); }
    bool BindFields(CDbTable& table) override
    {
        table.BindAutoIncKey(fUniqueId, &m_uniqueId);
        table.BindString(fName, &name);
        table.BindInt(fCount, &count);
        table.BindMemo(fNote, &note);
        table.BindDouble(fWidth, &width);
        table.BindTimeStamp(fStamp, &stamp);
        table.BindReflectances(fRefl, &refl);
        table.BindTagMask(fTags, &tags);
        table.BindColorValue(fColor, &color);
        table.BindShort(fSmall, &small);
        table.BindFloat(fRatio, &ratio);
        table.BindLink(fUniqueId, &m_uniqueId);
        if (extraBindings)
            extraBindings(table);
        if (withChild)
            table.AddChildRecord(&m_uniqueId, &childNumber, &child);
        if (withDetails) {
            auto rows = std::make_unique<DetailTable>();
            rows->failAt = failDetailAt;
            rows->OpenIn(table.GetDirectory(), {}, detailTableUnopened ? 0x1 : m_flags);
            table.AddDetailArray(std::move(rows), &m_uniqueId, bindCount ? &count : nullptr, details);
        }
        return CDbRecord::BindFields(table);
    }
    std::string GetName() override { return name; }

    // Fills `n` details with values base, base + 1, ... and sets the count.
    void SetDetails(int n, int base)
    {
        details.clear();
        for (int i = 0; i < n; ++i)
            details.push_back(std::make_unique<DetailRecord>(base + i, "row " + std::to_string(base + i)));
        count = n;
    }

    std::string name;
    std::int32_t count = 0;
    std::string note;
    double width = 0;
    std::time_t stamp = 0;
    Reflectances refl;
    std::uint64_t tags = 0;
    ColorValue color;
    std::int16_t small = 0;
    float ratio = 0;
    std::vector<std::unique_ptr<DetailRecord>> details;

    DetailRecord child;
    std::int32_t childNumber = 100;
    bool withChild = false;
    bool withDetails = true;
    bool bindCount = true;
    bool detailTableUnopened = false;
    int failDetailAt = -1;
    std::function<void(CDbTable&)> extraBindings;
};

// A folder holding freshly created MASTER.DB and DETAIL.DB, with the engine's
// session open.
class TablesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::OpenDbSession());
        MasterTable master;
        master.SetDirectory(Dir());
        ASSERT_TRUE(master.Create());
        DetailTable detail;
        detail.SetDirectory(Dir());
        ASSERT_TRUE(detail.Create());
    }

    const std::string& Dir() const { return m_dir.path(); }

    // Every row of DETAIL.DB as (LINK ID, NUMBER, VALUE), in key order.
    std::vector<std::tuple<int, int, int>> DetailRows()
    {
        std::vector<std::tuple<int, int, int>> rows;
        DetailTable table;
        table.SetDirectory(Dir());
        EXPECT_TRUE(table.Open());
        EXPECT_TRUE(table.SetToBegin());
        bool atEnd = false;
        while (table.NextRow(atEnd)) {
            std::int32_t link = 0, number = 0, value = 0;
            EXPECT_TRUE(table.GetLongField(dLinkId, &link));
            EXPECT_TRUE(table.GetLongField(dNumber, &number));
            EXPECT_TRUE(table.GetLongField(dValue, &value));
            rows.emplace_back(link, number, value);
        }
        EXPECT_TRUE(atEnd);
        return rows;
    }

    // Every row of MASTER.DB as (UNIQUE ID, NAME, NOTE), in key order.
    std::vector<std::tuple<int, std::string, std::string>> MasterRows()
    {
        std::vector<std::tuple<int, std::string, std::string>> rows;
        MasterTable table;
        table.SetDirectory(Dir());
        EXPECT_TRUE(table.Open());
        EXPECT_TRUE(table.SetToBegin());
        bool atEnd = false;
        while (table.NextRow(atEnd)) {
            std::int32_t id = 0;
            std::string name, note;
            EXPECT_TRUE(table.GetLongField(fUniqueId, &id));
            EXPECT_TRUE(table.GetStringField(fName, &name));
            EXPECT_TRUE(table.GetMemoField(fNote, &note));
            EXPECT_TRUE(table.FreeBlob(fNote));
            rows.emplace_back(id, name, note);
        }
        EXPECT_TRUE(atEnd);
        return rows;
    }

    // Appends a DETAIL.DB row directly through the table.
    void AppendDetailRow(int link, int number, int value)
    {
        DetailTable table;
        table.SetDirectory(Dir());
        ASSERT_TRUE(table.Open());
        std::memset(table.GetRecordBuffer(), 0, table.GetRecordSize());
        std::int32_t l = link, n = number, v = value;
        ASSERT_TRUE(table.PutLongField(dLinkId, &l));
        ASSERT_TRUE(table.PutLongField(dNumber, &n));
        ASSERT_TRUE(table.PutLongField(dValue, &v));
        ASSERT_TRUE(table.AppendOrUpdate());
    }

    testsupport::TempDir m_dir;
};

// The local time value of a date and time (daylight saving time the system's).
inline std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace dbtest
