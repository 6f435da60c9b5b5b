// Every table of the catalogue is created afresh and its stored layout (field
// names, types, sizes and order, and its primary index) is compared with the
// layouts of CatalogueLayouts.h, which are written out by hand from the table
// descriptions and not taken from the table classes.

#include "CatalogueLayouts.h"
#include "DbTestTables.h"

#include "data/CbrContextTable.h"
#include "data/ColorBarTable.h"
#include "data/CustomReportTable.h"
#include "data/DbEngine.h"
#include "data/GraphSetTable.h"
#include "data/InkTable.h"
#include "data/JobInfoTable.h"
#include "data/LimitSetTable.h"
#include "data/LimitTable.h"
#include "data/PatchTable.h"
#include "data/PatchValueTable.h"
#include "data/PressTable.h"
#include "data/ProjectTable.h"
#include "data/ReflTable.h"
#include "data/ReportTables.h"
#include "data/SheetInfoTable.h"
#include "data/SheetTable.h"
#include "data/StdReflTable.h"
#include "data/TagTable.h"
#include "data/TargetGroupTable.h"
#include "data/TargetSheetTable.h"
#include "platform/system/Paths.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace cataloguetest;

// The table class that stores each file, and the file name it is given
// (the spot colours and the target press values are the ink and patch value
// classes under another name).
struct Maker {
    // Creates a fresh, unopened object of the table class that stores the file.
    std::function<std::unique_ptr<CDbTable>()> make;
    // Set only for classes reused for a second file: the patch value class for TARGETPV.DB and the
    // ink class for SPTCLR.DB.
    const char* renamedTo; // null: the class's own file name
};

const std::map<std::string, Maker>& makers()
{
    // One maker per catalogue file name. The first test checks that the two counts agree, and Make
    // reports any layout that has no maker.
    static const std::map<std::string, Maker> byFile = {
        {"JOBINFO.DB", {[] { return std::make_unique<CJobInfoTable>(); }, nullptr}},
        {"SHEET.DB", {[] { return std::make_unique<CSheetTable>(); }, nullptr}},
        {"PATCHVAL.DB", {[] { return std::make_unique<CPatchValueTable>(); }, nullptr}},
        {"TARGETPV.DB", {[] { return std::make_unique<CPatchValueTable>(); }, "TARGETPV.DB"}},
        {"REFL.DB", {[] { return std::make_unique<CReflTable>(); }, nullptr}},
        {"SHTINFO.DB", {[] { return std::make_unique<CSheetInfoTable>(); }, nullptr}},
        {"INK.DB", {[] { return std::make_unique<CInkTable>(); }, nullptr}},
        {"SPTCLR.DB", {[] { return std::make_unique<CInkTable>(); }, "SPTCLR.DB"}},
        {"CBRCTX.DB", {[] { return std::make_unique<CCbrContextTable>(); }, nullptr}},
        {"TARGTSHT.DB", {[] { return std::make_unique<CTargetSheetTable>(); }, nullptr}},
        {"TAG.DB", {[] { return std::make_unique<CTagTable>(); }, nullptr}},
        {"COLORBAR.DB", {[] { return std::make_unique<CColorBarTable>(); }, nullptr}},
        {"PATCH.DB", {[] { return std::make_unique<CPatchTable>(); }, nullptr}},
        {"LIMITSET.DB", {[] { return std::make_unique<CLimitSetTable>(); }, nullptr}},
        {"LIMIT.DB", {[] { return std::make_unique<CLimitTable>(); }, nullptr}},
        {"PRESS.DB", {[] { return std::make_unique<CPressTable>(); }, nullptr}},
        {"TGTGROUP.DB", {[] { return std::make_unique<CTargetGroupTable>(); }, nullptr}},
        {"PRSTYPE.DB", {[] { return std::make_unique<CPressTypeTable>(); }, nullptr}},
        {"GRSET.DB", {[] { return std::make_unique<CGraphSetTable>(); }, nullptr}},
        {"GRSETITM.DB", {[] { return std::make_unique<CGraphSetItemTable>(); }, nullptr}},
        {"CUSTRPT.DB", {[] { return std::make_unique<CCustomReportTable>(); }, nullptr}},
        {"TAVREFLS.DB", {[] { return std::make_unique<CStdReflTable>(); }, nullptr}},
        {"PROJECT.DB", {[] { return std::make_unique<CProjectTable>(); }, nullptr}},
        {"JOBNAME.DB", {[] { return std::make_unique<CJobNameTable>(); }, nullptr}},
        {"RPTVALUE.DB", {[] { return std::make_unique<CReportValueTable>(); }, nullptr}},
        {"RPTJOBSM.DB", {[] { return std::make_unique<CReportJobSummaryTable>(); }, nullptr}},
        {"RPTINFO.DB", {[] { return std::make_unique<CReportInfoTable>(); }, nullptr}},
    };
    return byFile;
}

// Position of a named field in the layout, which is also its field number in the table when the
// layouts match. An unknown name adds a test failure and gives -1.
int FieldNumber(const ExpectedTable& table, const char* name)
{
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        if (std::strcmp(table.fields[i].name, name) == 0)
            return static_cast<int>(i);
    }
    ADD_FAILURE() << name << " is not a field of " << table.fileName;
    return -1;
}

class CatalogueTest : public ::testing::Test {
protected:
    // Every test needs an open database session; without one the test stops here.
    void SetUp() override { ASSERT_TRUE(testsupport::OpenDbSession()); }

    // Builds the table object for one layout and renames it where needed. It checks that the
    // object's file name is the layout's, then points it at the test's temporary folder, so Create
    // writes there.
    std::unique_ptr<CDbTable> Make(const ExpectedTable& expected)
    {
        const auto found = makers().find(expected.fileName);
        if (found == makers().end()) {
            ADD_FAILURE() << "no table class for " << expected.fileName;
            return nullptr;
        }
        std::unique_ptr<CDbTable> table = found->second.make();
        if (found->second.renamedTo != nullptr)
            table->SetFileName(found->second.renamedTo);
        EXPECT_EQ(expected.fileName, table->GetFileName());
        table->SetDirectory(m_dir.path());
        return table;
    }

    // A zeroed row with the given key values and a first non-key field of
    // `payload`, inserted; the engine's result.
    DbiResult InsertRow(CDbTable& table, const ExpectedTable& expected, const std::vector<int>& key, int payload)
    {
        // Zeroing first means every field not set below is stored as zero, so the rows differ only
        // in their keys and payload.
        std::memset(table.GetRecordBuffer(), 0, table.GetRecordSize());
        for (std::size_t k = 0; k < key.size(); ++k)
            Put(table, expected, FieldNumber(expected, expected.indexFields[k]), key[k]);
        // Puts the payload into the first field that is not a key, memo, timestamp or
        // auto-increment field, since Put has no test value for those. For LIMIT.DB, keyed on LINK
        // ID and NUMBER, that field is UNIQUE ID. In a table with no key it is field 0, which the
        // no-index check reads back.
        for (std::size_t i = 0; i < expected.fields.size(); ++i) {
            const bool isKey = std::any_of(expected.indexFields.begin(), expected.indexFields.end(),
                                           [&](const char* name) { return std::strcmp(name, expected.fields[i].name) == 0; });
            const Kind kind = expected.fields[i].kind;
            if (!isKey && kind != Kind::Memo && kind != Kind::TimeStamp && kind != Kind::AutoInc) {
                Put(table, expected, static_cast<int>(i), payload);
                break;
            }
        }
        // The engine's code for this insert is taken from GetLastResult, so the caller can tell a
        // key violation from success.
        table.InsertRecord();
        return table.GetLastResult();
    }

    // Writes the value in the form its field's kind takes: a 32-bit integer, its decimal text, a
    // double, or the field's size in bytes each set to the value. For example, 2 in an 8-byte
    // BYTES field gives eight bytes of 2. A memo or timestamp field ends the helper with a
    // failure.
    void Put(CDbTable& table, const ExpectedTable& expected, int field, int value)
    {
        const std::int32_t number = value;
        const double real = value;
        const std::string text = std::to_string(value);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(expected.fields[static_cast<std::size_t>(field)].size),
                                        static_cast<std::uint8_t>(value));
        switch (expected.fields[static_cast<std::size_t>(field)].kind) {
        case Kind::Int32:
        case Kind::AutoInc: ASSERT_TRUE(table.PutLongField(field, &number)); break;
        case Kind::String: ASSERT_TRUE(table.PutStringField(field, &text)); break;
        case Kind::Float: ASSERT_TRUE(table.PutRawFloatField(field, &real)); break;
        case Kind::Bytes: ASSERT_TRUE(table.PutBytesField(field, bytes)); break;
        default: FAIL() << "no test value for field " << field;
        }
    }

    // The key values of every row, in the table's order.
    std::vector<std::vector<int>> Keys(CDbTable& table, const ExpectedTable& expected)
    {
        std::vector<std::vector<int>> rows;
        EXPECT_TRUE(table.SetToBegin());
        bool atEnd = false;
        // NextRow returns false once the rows run out and sets atEnd; the check after the loop
        // tells a normal end from a failed read.
        while (table.NextRow(atEnd)) {
            std::vector<int> key;
            for (const char* name : expected.indexFields) {
                const int field = FieldNumber(expected, name);
                // Put wrote string keys as decimal text, so std::stoi turns them back into the
                // integers that were inserted.
                if (expected.fields[static_cast<std::size_t>(field)].kind == Kind::String) {
                    std::string text;
                    EXPECT_TRUE(table.GetStringField(field, &text));
                    key.push_back(std::stoi(text));
                } else {
                    std::int32_t value = 0;
                    EXPECT_TRUE(table.GetLongField(field, &value));
                    key.push_back(value);
                }
            }
            rows.push_back(key);
        }
        EXPECT_TRUE(atEnd);
        return rows;
    }

    testsupport::TempDir m_dir;
};

// Compares each table's field count, then each field's name, engine type, subtype and size, in
// order. The count is asserted first, so every layout index stays within the table's fields.
TEST_F(CatalogueTest, EveryTableIsCreatedWithItsFieldsInOrder)
{
    ASSERT_EQ(catalogue().size(), makers().size());
    for (const ExpectedTable& expected : catalogue()) {
        SCOPED_TRACE(expected.fileName);
        std::unique_ptr<CDbTable> table = Make(expected);
        ASSERT_TRUE(table);
        ASSERT_TRUE(table->Create());
        ASSERT_TRUE(table->Open());
        ASSERT_EQ(static_cast<int>(expected.fields.size()), table->GetFieldCount());
        for (std::size_t i = 0; i < expected.fields.size(); ++i) {
            const ExpectedField& field = expected.fields[i];
            SCOPED_TRACE(std::to_string(i) + " " + field.name);
            const DbiFieldDesc* desc = table->GetFieldDesc(static_cast<int>(i));
            ASSERT_NE(nullptr, desc);
            EXPECT_STREQ(field.name, desc->name);
            EXPECT_EQ(EngineType(field.kind), desc->type);
            EXPECT_EQ(EngineSubType(field.kind), desc->subType);
            EXPECT_EQ(field.size, desc->size);
        }
    }
}

// The primary index: its name, its field count, and, by the rows it admits
// and the order it keeps, which fields it is made of and in which order.
TEST_F(CatalogueTest, EveryTableHasItsPrimaryIndex)
{
    for (const ExpectedTable& expected : catalogue()) {
        SCOPED_TRACE(expected.fileName);
        std::unique_ptr<CDbTable> table = Make(expected);
        ASSERT_TRUE(table);
        ASSERT_TRUE(table->Create());
        ASSERT_TRUE(table->Open());
        // The cursor properties give the number of indexes and of key fields.
        DbiCursorProps props{};
        ASSERT_EQ(dbi::ok, DbiGetCursorProps(table->GetCursorHandle(), &props));

        // With no index, all three rows must be accepted, even the two identical ones. Field 0 of
        // the first row holds 2, the first payload, which shows that rows come back in the order
        // they were inserted.
        if (expected.indexName == nullptr) {
            EXPECT_EQ(0, props.indexCount);
            // No key: equal rows are all kept, in the order they came.
            EXPECT_EQ(dbi::ok, InsertRow(*table, expected, {}, 2));
            EXPECT_EQ(dbi::ok, InsertRow(*table, expected, {}, 2));
            EXPECT_EQ(dbi::ok, InsertRow(*table, expected, {}, 1));
            std::int32_t first = 0;
            ASSERT_TRUE(table->SetToBegin());
            bool atEnd = false;
            ASSERT_TRUE(table->NextRow(atEnd));
            ASSERT_TRUE(table->GetLongField(0, &first));
            EXPECT_EQ(2, first);
            continue;
        }

        EXPECT_EQ(1, props.indexCount);
        EXPECT_EQ(expected.indexFields.size(), props.keyFieldCount);
        // The index must be found by its own name, and the same name with X added must be refused,
        // so the check depends on the exact name.
        EXPECT_TRUE(table->SwitchToIndex(expected.indexName, 0));
        EXPECT_FALSE(table->SwitchToIndex(std::string(expected.indexName) + "X", 0));

        // The same key twice is refused, whatever the other fields hold.
        const std::size_t keyCount = expected.indexFields.size();
        const std::vector<int> base(keyCount, 1);
        // base holds 1 in every key field. The second insert differs from the first only in its
        // payload (4 instead of 3) and must be refused.
        ASSERT_EQ(dbi::ok, InsertRow(*table, expected, base, 3));
        EXPECT_EQ(dbi::errKeyViolation, InsertRow(*table, expected, base, 4));
        // Each key field counts: a key differing in one field only is a new row.
        // Inserted from the first field on, they are in descending key order.
        std::vector<std::vector<int>> inserted = {base};
        // With three key fields the loop inserts (2,1,1), (1,2,1) and (1,1,2). Sorted together
        // with base they read (1,1,1), (1,1,2), (1,2,1), (2,1,1). The table returns that order
        // only if its index compares the fields in the layout's order, so a swapped or missing key
        // field gives a different sequence.
        for (std::size_t k = 0; k < keyCount; ++k) {
            std::vector<int> key = base;
            key[k] = 2;
            EXPECT_EQ(dbi::ok, InsertRow(*table, expected, key, 5));
            inserted.push_back(key);
        }
        // std::sort orders the vectors lexicographically, which matches a key compared field by
        // field.
        std::sort(inserted.begin(), inserted.end());
        EXPECT_EQ(inserted, Keys(*table, expected));
    }
}

TEST_F(CatalogueTest, CreatingOverAnExistingTableLeavesItEmpty)
{
    for (const ExpectedTable& expected : catalogue()) {
        SCOPED_TRACE(expected.fileName);
        std::unique_ptr<CDbTable> table = Make(expected);
        ASSERT_TRUE(table);
        ASSERT_TRUE(table->Create());
        ASSERT_TRUE(table->Open());
        // A row is inserted first, so an empty table afterwards shows that the second Create
        // replaced the file rather than reopening it.
        ASSERT_EQ(dbi::ok, InsertRow(*table, expected, std::vector<int>(expected.indexFields.size(), 1), 7));
        ASSERT_TRUE(table->Close());

        // A new object, so nothing held by the first one carries over.
        std::unique_ptr<CDbTable> again = Make(expected);
        ASSERT_TRUE(again->Create());
        ASSERT_TRUE(again->Open());
        ASSERT_TRUE(again->SetToBegin());
        bool atEnd = false;
        EXPECT_FALSE(again->NextRow(atEnd));
        EXPECT_TRUE(atEnd);
        // The field count is checked too, so the recreated table must have the full layout.
        EXPECT_EQ(static_cast<int>(expected.fields.size()), again->GetFieldCount());
    }
}

// The standard-reflectance table takes the program-wide file name when it is
// made, so a table made after the switch walks the user colour library.
TEST_F(CatalogueTest, StandardReflectanceTableFollowsTheProgramWideName)
{
    // A CStdReflTable reads the program-wide name and directory when it is constructed, so user
    // keeps USRCOLOR.DB in the temporary folder even after the globals are set back.
    SetStdReflTableName("USRCOLOR.DB");
    SetStdReflTableDirectory(m_dir.path());
    CStdReflTable user;
    // Set back before any check can end the test, so later tests see the default name and
    // directory.
    SetStdReflTableName("TAVREFLS.DB");
    SetStdReflTableDirectory(".");
    EXPECT_EQ("USRCOLOR.DB", user.GetFileName());
    EXPECT_EQ(m_dir.path(), user.GetDirectory());
    ASSERT_TRUE(user.Create());
    // The file must exist under the user name in the temporary folder; the lookup ignores the case
    // of the name.
    EXPECT_TRUE(platform::paths::findIgnoreCase(m_dir.path(), "USRCOLOR.DB").has_value());
    CStdReflTable standard;
    // A table constructed after the globals were set back takes the default name.
    EXPECT_EQ("TAVREFLS.DB", standard.GetFileName());
}

} // namespace
