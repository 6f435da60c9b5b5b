// Every table of the catalogue is created afresh and its stored layout (field
// names, types, sizes and order, and its primary index) is compared with the
// layouts below, which are written out by hand from the table descriptions and
// not taken from the table classes.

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

enum class Kind { String, Int32, AutoInc, Float, Bytes, TimeStamp, Memo };

struct ExpectedField {
    const char* name;
    Kind kind;
    int size; // characters of a string, bytes of a BYTES field or of a memo's in-row part; 0 otherwise
};

struct ExpectedTable {
    const char* fileName;
    std::vector<ExpectedField> fields;
    const char* indexName;               // null: the table has no index
    std::vector<const char*> indexFields; // leading fields of the primary index, in order
};

constexpr Kind S = Kind::String, I = Kind::Int32, A = Kind::AutoInc, F = Kind::Float, B = Kind::Bytes,
               T = Kind::TimeStamp, M = Kind::Memo;

const std::vector<ExpectedTable>& catalogue()
{
    static const std::vector<ExpectedTable> tables = {
        // Job tables.
        {"JOBINFO.DB",
         {{"LINK ID", I, 0},           {"COMMENTS", S, 255},          {"JOB_STATUS", I, 0},
          {"NUM SHEETS", I, 0},        {"CURRENT SHEET", I, 0},       {"LAST SHEET", I, 0},
          {"NUMBER KEYS", I, 0},       {"CURRENT KEY", I, 0},         {"FIRST KEY", I, 0},
          {"LAST KEY", I, 0},          {"PAPER TYPE", S, 21},         {"BLANKET TYPE", S, 21},
          {"BLANKET SUPPLIER", S, 21}, {"FOUNTAIN PH", S, 21},        {"FOUNTAIN SUPPLIER", S, 21},
          {"STATUS", I, 0},            {"ABSOLUTE", I, 0},            {"ILLUM OBS", I, 0},
          {"UNIQUE ID", A, 0},         {"CURRENT TARGET ID", I, 0},   {"LAST TARGET ID", I, 0},
          {"FLOATING TAGS", B, 8},     {"BASIS WEIGHT", S, 21},       {"INK TYPE", S, 21},
          {"INK SUPPLIER", S, 21},     {"PLATE TYPE", S, 21},         {"PLATE SUPPLIER", S, 21},
          {"FILM RULING", S, 21},      {"FILM SUPPLIER", S, 21},      {"DENSITY ONLY", I, 0},
          {"USE POLARIZATION", I, 0},  {"MEDIUM TOL FACTOR", F, 0},   {"WIDE TOL FACTOR", F, 0},
          {"REC. TIMESTAMP", T, 0},    {"USE DYNAMICAUTOTRACKING", I, 0}, {"APPLICATION TYPE", I, 0},
          {"JOB TYPE", I, 0},          {"JOB SUBTYPE", I, 0}},
         "JOBINFO",
         {"LINK ID"}},
        {"SHEET.DB",
         {{"NUMBER", I, 0},
          {"UNIQUE ID", I, 0},
          {"NAME", S, 30},
          {"TIMESTAMP", T, 0},
          {"CURRENT_STATUS", I, 0},
          {"RETARGET_OCCUR", I, 0},
          {"POLORIZATION", I, 0},
          {"NOTE", M, 5},
          {"TARGET ID", I, 0},
          {"SHEET TAGS", B, 8},
          {"RED FILTER", B, 70},
          {"GREEN FILTER", B, 70},
          {"BLUE FILTER1", B, 70},
          {"BLUE FILTER2", B, 70}},
         "SHEET",
         {"NUMBER"}},
        {"PATCHVAL.DB",
         {{"UNIQUEID", I, 0}, {"PATCHID", I, 0}, {"VALUES", B, 18}, {"IS DUD", I, 0}},
         "VALUES",
         {"UNIQUEID", "PATCHID"}},
        {"TARGETPV.DB",
         {{"UNIQUEID", I, 0}, {"PATCHID", I, 0}, {"VALUES", B, 18}, {"IS DUD", I, 0}},
         "VALUES",
         {"UNIQUEID", "PATCHID"}},
        {"REFL.DB",
         {{"LINK ID", I, 0}, {"NUMBER", I, 0}, {"REFLECTANCES", B, 70}, {"IS DUD", I, 0}},
         "REFLECTANCES",
         {"LINK ID", "NUMBER"}},
        {"SHTINFO.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"STOCK COLOR", B, 230},
          {"WIDTH", F, 0},
          {"CENTERED", I, 0},
          {"ALIGNMENT KEY", I, 0}},
         "SHTINFO",
         {"LINK ID"}},
        {"INK.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"NAME", S, 21},
          {"IS USED", I, 0},
          {"COLOR", B, 230}},
         "INK",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"SPTCLR.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"NAME", S, 21},
          {"IS USED", I, 0},
          {"COLOR", B, 230}},
         "INK",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"CBRCTX.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"CBAR NUMBER", I, 0},
          {"VALID", I, 0},
          {"PROFILE", B, 255},
          {"SIZE OF PROFILE", I, 0},
          {"MAX SCAN TIME", I, 0}},
         "CBRCTX",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"TARGTSHT.DB",
         {{"LINK ID", I, 0}, {"NUMBER", I, 0}, {"UNIQUE ID", A, 0}, {"NAME", S, 31}, {"NUMBER_PATCHES", I, 0}},
         "TARGTSHT",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"TAG.DB",
         {{"ID", A, 0},
          {"TAG TYPE", I, 0},
          {"TAG STYLE", I, 0},
          {"TAG GROUP", I, 0},
          {"TAG", S, 20},
          {"GROUP NAME", S, 20},
          {"FIELD ID", I, 0}},
         "SHEET",
         {"ID"}},

        // Definition, library and master tables.
        {"COLORBAR.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"NAME", S, 21},
          {"COMMENTS", S, 255},
          {"NUMBER PATCHES", I, 0},
          {"NOMINAL WIDTH", F, 0},
          {"LOCATION", I, 0},
          {"RECOGNIZED", I, 0},
          {"ENABLED", I, 0},
          {"FLOPPED", I, 0},
          {"OFFDURINGMAKEREADY", I, 0}},
         "CBARID",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"PATCH.DB",
         {{"ID", I, 0},
          {"NUMBER", I, 0},
          {"NAME", S, 21},
          {"START", F, 0},
          {"WIDTH", F, 0},
          {"ACTIVE", I, 0},
          {"PLATE ONE", I, 0},
          {"PLATE TWO", I, 0},
          {"PLATE THREE", I, 0},
          {"SCREEN PERCENTAGE", I, 0},
          {"PATCH TYPE", I, 0},
          {"COLOR", B, 230},
          {"KEY", I, 0},
          {"TINT TYPE", I, 0}},
         "PATCH",
         {"ID", "NUMBER"}},
        {"LIMITSET.DB",
         {{"ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"LO NAME", S, 21},
          {"MED NAME", S, 21},
          {"HI NAME", S, 21},
          {"ACTIVE", I, 0},
          {"LIB NAME1", S, 21},
          {"LIB NAME2", S, 21},
          {"LIB NAME3", S, 21},
          {"LIBPATCH", I, 0},
          {"LIBCOLOR1", B, 230},
          {"LIBCOLOR2", B, 230},
          {"LIBCOLOR3", B, 230}},
         "LIMITSET",
         {"ID", "NUMBER", "UNIQUE ID"}},
        {"LIMIT.DB",
         {{"LINK ID", I, 0},           {"NUMBER", I, 0},            {"UNIQUE ID", I, 0},
          {"COMPUTATION TYPE", I, 0},  {"PATCH TYPE", I, 0},        {"INK", I, 0},
          {"INK2", I, 0},              {"INK3", I, 0},              {"IS ACTIVE", I, 0},
          {"LO CONTROL LIMIT", F, 0},  {"MED CONTROL LIMIT", F, 0}, {"HI CONTROL LIMIT", F, 0},
          {"LO ACTION LIMIT", F, 0},   {"MED ACTION LIMIT", F, 0},  {"HI ACTION LIMIT", F, 0},
          {"TARGET", F, 0},            {"TARGET2", F, 0},           {"TARGET3", F, 0},
          {"STATUS", I, 0},            {"FILTER", I, 0},            {"TINT TYPE", I, 0}},
         "LIMIT",
         {"LINK ID", "NUMBER"}},
        {"PRESS.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"NAME", S, 21},
          {"TYPE", I, 0},
          {"COMMENTS", S, 255},
          {"NUM PRINTING UNITS", I, 0},
          {"NUMBER KEYS", I, 0},
          {"KEY WIDTH", F, 0},
          {"IS ASCENDING ORDER", I, 0}},
         "PRESS",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"TGTGROUP.DB",
         {{"ID", I, 0}, {"NUMBER", I, 0}, {"UNIQUE ID", A, 0}, {"NUMBERLIMITSETS", I, 0}, {"NAME", S, 21}},
         "TARGETGROUP",
         {"ID", "NUMBER", "UNIQUE ID"}},
        {"PRSTYPE.DB",
         {{"UNIQUE ID", I, 0},
          {"NAME", S, 21},
          {"COMMENTS", S, 255},
          {"NUMBER KEYS", I, 0},
          {"KEY WIDTH", F, 0},
          {"IS ASCENDING ORDER", I, 0},
          {"NUM PRINTING UNITS", I, 0},
          {"GRAPHIC NAME", S, 21},
          {"PROFILE NAME", S, 21},
          {"PROFILE USED", I, 0}},
         "PRSTYPE",
         {"UNIQUE ID"}},
        {"GRSET.DB",
         {{"UNIQUE ID", A, 0}, {"NAME", S, 21}, {"COLORIMETRIC", I, 0}, {"ORDER", I, 0}},
         "GRSET",
         {"UNIQUE ID"}},
        {"GRSETITM.DB",
         {{"LINK ID", I, 0},
          {"COUNT", I, 0},
          {"COMP TYPE", I, 0},
          {"PATCH TYPE", I, 0},
          {"INK NAME 1", S, 50},
          {"INK NAME 2", S, 50},
          {"INK NAME 3", S, 50},
          {"CALC TYPE", I, 0},
          {"DIFFERENCE", I, 0},
          {"ABSOLUTE", I, 0},
          {"POLARIZATION", I, 0},
          {"TINT TYPE", I, 0}},
         "GRSETITM",
         {"LINK ID", "COUNT"}},
        {"CUSTRPT.DB",
         {{"UNIQUE ID", A, 0},
          {"REPORT PATH", S, 81},
          {"REPORT NAME", S, 41},
          {"USE ALL SAMPLES", I, 0},
          {"DESTINATION", I, 0},
          {"FORMAT TYPE", I, 0},
          {"EXPORT FILE PATH", S, 81}},
         "CUSTRPT",
         {"UNIQUE ID"}},
        {"TAVREFLS.DB", {{"NAME", S, 50}, {"REFLECTANCES", B, 248}}, "REFLECTANCES", {"NAME"}},
        {"PROJECT.DB", {{"UNIQUE ID", A, 0}, {"PROJECT NAME", S, 21}}, "PROJECT", {"UNIQUE ID"}},
        {"JOBNAME.DB",
         {{"LINK ID", I, 0}, {"UNIQUE ID", A, 0}, {"NAME", S, 41}, {"DIRECTORY", S, 255}},
         "JOBNAME",
         {"LINK ID", "UNIQUE ID"}},

        // Report tables.
        {"RPTVALUE.DB",
         {{"IDENTIFICATION", I, 0},   {"SAMPLE NUMBER", I, 0},   {"SHEET NAME", S, 21},
          {"SHEET DATE", S, 11},      {"SHEET TIME", S, 11},     {"COMPUTATION TYPE", S, 21},
          {"PATCH TYPE", S, 21},      {"INK NAME", S, 31},       {"CALCUATION TYPE", S, 41},
          {"PRINT UNIT ONE", I, 0},   {"PRINT UNIT TWO", I, 0},  {"PRINT UNIT THREE", I, 0},
          {"ACTION LIMIT", F, 0},     {"CONTROL LIMIT", F, 0},   {"KEY NUMBER", I, 0},
          {"VALUE ONE", F, 0},        {"TARGET ONE", F, 0},      {"VALUE TWO", F, 0},
          {"TARGET TWO", F, 0},       {"VALUE THREE", F, 0},     {"TARGET THREE", F, 0},
          {"INDEPENDENT DIFF", F, 0}, {"FAILED", I, 0},          {"DUD", I, 0},
          {"Filter", S, 41},          {"TINT TYPE", I, 0}},
         nullptr,
         {}},
        {"RPTJOBSM.DB",
         {{"IDENTIFICATION", I, 0},
          {"COMPUTATION TYPE", S, 21},
          {"PATCH TYPE", S, 21},
          {"INK NAME", S, 31},
          {"TOTAL KEYS", I, 0},
          {"TOTAL KEYS OUT", I, 0},
          {"AVERAGE", F, 0},
          {"MAXIMUM", F, 0},
          {"MINIMUM", F, 0},
          {"RANGE", F, 0},
          {"STANDARD DEVIATION", F, 0},
          {"TINT TYPE", I, 0}},
         nullptr,
         {}},
        {"RPTINFO.DB",
         {{"ID", I, 0},
          {"PROJECT NAME", S, 21},
          {"JOB NAME", S, 50},
          {"COMMENTS", S, 255},
          {"CUSTOM HEADER", S, 31},
          {"RESPONSE", S, 15},
          {"POLARIZATION", S, 5},
          {"COLORBAR NAME", S, 255},
          {"COLORBAR COMMENTS", S, 255},
          {"COLORBAR TWO NAME", S, 255},
          {"COLORBAR TWO COMMENTS", S, 255},
          {"PRESS NAME", S, 21},
          {"PRESS COMMENTS", S, 255},
          {"LIMIT SET NAME", S, 21},
          {"PAPER TYPE", S, 21},
          {"BLANKET TYPE", S, 21},
          {"BLANKET SUPPLIER", S, 21},
          {"FOUNTAIN PH", S, 21},
          {"FOUNTAIN SUPPLIER", S, 21},
          {"PDE FF", S, 255}},
         "RPTINFO",
         {"ID"}},
    };
    return tables;
}

// The table class that stores each file, and the file name it is given
// (the spot colours and the target press values are the ink and patch value
// classes under another name).
struct Maker {
    std::function<std::unique_ptr<CDbTable>()> make;
    const char* renamedTo; // null: the class's own file name
};

const std::map<std::string, Maker>& makers()
{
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

std::uint16_t EngineType(Kind kind)
{
    switch (kind) {
    case Kind::String: return dbi::fldString;
    case Kind::Int32:
    case Kind::AutoInc: return dbi::fldInt32;
    case Kind::Float: return dbi::fldFloat;
    case Kind::Bytes: return dbi::fldBytes;
    case Kind::TimeStamp: return dbi::fldTimeStamp;
    case Kind::Memo: return dbi::fldBlob;
    }
    return 0;
}

std::uint16_t EngineSubType(Kind kind)
{
    return kind == Kind::AutoInc ? dbi::subAutoInc : kind == Kind::Memo ? dbi::subMemo : dbi::subNone;
}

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
    void SetUp() override { ASSERT_TRUE(dbtest::OpenSession()); }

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
        std::memset(table.GetRecordBuffer(), 0, table.GetRecordSize());
        for (std::size_t k = 0; k < key.size(); ++k)
            Put(table, expected, FieldNumber(expected, expected.indexFields[k]), key[k]);
        for (std::size_t i = 0; i < expected.fields.size(); ++i) {
            const bool isKey = std::any_of(expected.indexFields.begin(), expected.indexFields.end(),
                                           [&](const char* name) { return std::strcmp(name, expected.fields[i].name) == 0; });
            const Kind kind = expected.fields[i].kind;
            if (!isKey && kind != Kind::Memo && kind != Kind::TimeStamp && kind != Kind::AutoInc) {
                Put(table, expected, static_cast<int>(i), payload);
                break;
            }
        }
        table.InsertRecord();
        return table.GetLastResult();
    }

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
        while (table.NextRow(atEnd)) {
            std::vector<int> key;
            for (const char* name : expected.indexFields) {
                const int field = FieldNumber(expected, name);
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
        DbiCursorProps props{};
        ASSERT_EQ(dbi::ok, DbiGetCursorProps(table->GetCursorHandle(), &props));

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
        EXPECT_TRUE(table->SwitchToIndex(expected.indexName, 0));
        EXPECT_FALSE(table->SwitchToIndex(std::string(expected.indexName) + "X", 0));

        // The same key twice is refused, whatever the other fields hold.
        const std::size_t keyCount = expected.indexFields.size();
        const std::vector<int> base(keyCount, 1);
        ASSERT_EQ(dbi::ok, InsertRow(*table, expected, base, 3));
        EXPECT_EQ(dbi::errKeyViolation, InsertRow(*table, expected, base, 4));
        // Each key field counts: a key differing in one field only is a new row.
        // Inserted from the first field on, they are in descending key order.
        std::vector<std::vector<int>> inserted = {base};
        for (std::size_t k = 0; k < keyCount; ++k) {
            std::vector<int> key = base;
            key[k] = 2;
            EXPECT_EQ(dbi::ok, InsertRow(*table, expected, key, 5));
            inserted.push_back(key);
        }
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
        ASSERT_EQ(dbi::ok, InsertRow(*table, expected, std::vector<int>(expected.indexFields.size(), 1), 7));
        ASSERT_TRUE(table->Close());

        std::unique_ptr<CDbTable> again = Make(expected);
        ASSERT_TRUE(again->Create());
        ASSERT_TRUE(again->Open());
        ASSERT_TRUE(again->SetToBegin());
        bool atEnd = false;
        EXPECT_FALSE(again->NextRow(atEnd));
        EXPECT_TRUE(atEnd);
        EXPECT_EQ(static_cast<int>(expected.fields.size()), again->GetFieldCount());
    }
}

// The standard-reflectance table takes the program-wide file name when it is
// made, so a table made after the switch walks the user colour library.
TEST_F(CatalogueTest, StandardReflectanceTableFollowsTheProgramWideName)
{
    SetStdReflTableName("USRCOLOR.DB");
    SetStdReflTableDirectory(m_dir.path());
    CStdReflTable user;
    SetStdReflTableName("TAVREFLS.DB");
    SetStdReflTableDirectory(".");
    EXPECT_EQ("USRCOLOR.DB", user.GetFileName());
    EXPECT_EQ(m_dir.path(), user.GetDirectory());
    ASSERT_TRUE(user.Create());
    EXPECT_TRUE(platform::paths::findIgnoreCase(m_dir.path(), "USRCOLOR.DB").has_value());
    CStdReflTable standard;
    EXPECT_EQ("TAVREFLS.DB", standard.GetFileName());
}

} // namespace
