// Upgrades of the catalogue's tables from the layouts older versions left: each
// older table is built with the engine from the leading fields of the layouts
// in CatalogueLayouts.h (written from the table descriptions), given a few
// rows, upgraded, and checked for the new fields, the kept data and the row
// fixes. A table that is already current is left byte for byte as it was, and
// a second upgrade changes nothing.

#include "CatalogueLayouts.h"
#include "DbTestTables.h"

#include "data/ColorBarTable.h"
#include "data/DbSession.h"
#include "data/GraphSetTable.h"
#include "data/InkTable.h"
#include "data/JobInfoTable.h"
#include "data/JobTables.h"
#include "data/LimitSetTable.h"
#include "data/LimitTable.h"
#include "data/PatchTable.h"
#include "data/ReflTable.h"
#include "data/ReportTables.h"
#include "data/SheetInfoTable.h"
#include "data/SheetTable.h"
#include "data/TargetGroupTable.h"
#include "platform/system/Paths.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

using namespace cataloguetest;
using testsupport::readFile;

using Value = std::variant<std::int32_t, double, std::string, std::vector<std::uint8_t>>;
using Row = std::vector<std::pair<const char*, Value>>;

// A table file of any layout, reached by field names.
class RawTable : public CDbTable {
public:
    // The constructor only names the folder and file; the field layout is read when Open is
    // called, so Field and Get need an opened table.
    RawTable(const std::string& directory, const std::string& fileName)
    {
        SetDirectory(directory);
        SetFileName(fileName);
    }
    // Opens whatever layout is on disk, with no expected fields, so old and current tables can
    // both be read by name.
    bool Open() override { return OpenTable(); }

    // Linear search over the stored field descriptions by exact name. Returns -1 when the name is
    // absent, for instance a field the old layout lacked.
    int Field(const char* name) const
    {
        for (int i = 0; i < GetFieldCount(); ++i) {
            if (std::strcmp(GetFieldDesc(i)->name, name) == 0)
                return i;
        }
        return -1;
    }

    // Picks the writer from the variant's alternative: int32 as long, double as raw float, string
    // as text, and anything else as bytes. The caller's value type decides this, so it must match
    // the field's stored type.
    bool Put(const char* name, const Value& value)
    {
        const int field = Field(name);
        if (const auto* number = std::get_if<std::int32_t>(&value))
            return PutLongField(field, number);
        if (const auto* real = std::get_if<double>(&value))
            return PutRawFloatField(field, real);
        if (const auto* text = std::get_if<std::string>(&value))
            return PutStringField(field, text);
        return PutBytesField(field, std::get<std::vector<std::uint8_t>>(value));
    }

    // The reader is chosen by the field's stored type, not by what the test expects. A field
    // stored with another type therefore returns another variant alternative and compares unequal.
    Value Get(const char* name)
    {
        const int field = Field(name);
        const DbiFieldDesc* desc = GetFieldDesc(field);
        // A name with no description comes back as the text "<no field NAME>", so a failed row
        // comparison shows which field was missing.
        if (desc == nullptr)
            return std::string("<no field ") + name + ">";
        switch (desc->type) {
        case dbi::fldInt32: {
            std::int32_t number = 0;
            GetLongField(field, &number);
            return number;
        }
        case dbi::fldFloat: {
            double real = 0;
            GetRawFloatField(field, &real);
            return real;
        }
        case dbi::fldString: {
            std::string text;
            GetStringField(field, &text);
            return text;
        }
        default: {
            // Byte fields are read at their full stored size, so a 70-byte REFLECTANCES field
            // yields a 70-element vector with any padding included.
            std::vector<std::uint8_t> bytes(desc->size);
            GetBytesField(field, bytes);
            return bytes;
        }
        }
    }
};

// The table `expected` as an older program made it: its first `fieldCount`
// fields (sizes changed where `sizes` says), its primary index.
void CreateOld(const std::string& directory, const ExpectedTable& expected, std::size_t fieldCount,
               const std::vector<std::pair<const char*, int>>& sizes = {})
{
    // The fields and index descriptions are kept alive in this function's locals, because
    // table.fields and table.indexes point into them until CreateTable returns.
    std::vector<DbiFieldDesc> fields;
    for (std::size_t i = 0; i < fieldCount; ++i) {
        const ExpectedField& field = expected.fields.at(i);
        DbiFieldDesc desc{};
        // Engine field numbers are 1-based, so the first layout field is field 1.
        desc.fieldNumber = static_cast<std::uint16_t>(i + 1);
        // desc was value-initialised, so copying at most size - 1 characters leaves a terminating
        // zero even for a name that fills the buffer.
        std::strncpy(desc.name, field.name, sizeof desc.name - 1);
        desc.type = EngineType(field.kind);
        desc.subType = EngineSubType(field.kind);
        desc.size = static_cast<std::uint16_t>(field.size);
        // A size override replaces the layout size for a matching name. For example,
        // {"REFLECTANCES", 62} builds the older 62-byte field instead of the current one.
        for (const auto& [name, size] : sizes) {
            if (std::strcmp(name, field.name) == 0)
                desc.size = static_cast<std::uint16_t>(size);
        }
        fields.push_back(desc);
    }
    DbiIndexDesc index{};
    if (expected.indexName != nullptr) {
        std::strncpy(index.name, expected.indexName, sizeof index.name - 1);
        index.fieldCount = static_cast<std::uint16_t>(expected.indexFields.size());
        for (std::size_t k = 0; k < expected.indexFields.size(); ++k) {
            // Index field numbers are found by searching the whole expected layout and stored
            // 1-based, matching fieldNumber above.
            for (std::size_t i = 0; i < expected.fields.size(); ++i) {
                if (std::strcmp(expected.fields[i].name, expected.indexFields[k]) == 0)
                    index.fields[k] = static_cast<std::uint16_t>(i + 1);
            }
        }
        // The single index is created as the primary, unique and maintained key, as the current
        // tables declare it.
        index.primary = true;
        index.unique = true;
        index.maintained = true;
    }
    DbiTableDesc table{};
    std::strncpy(table.tableName, expected.fileName, sizeof table.tableName - 1);
    std::strncpy(table.driverType, "PARADOX", sizeof table.driverType - 1);
    table.fieldCount = static_cast<std::uint16_t>(fields.size());
    table.fields = fields.data();
    // Layouts with no index name get a table with zero indexes and a null index pointer.
    table.indexCount = expected.indexName != nullptr ? 1 : 0;
    table.indexes = expected.indexName != nullptr ? &index : nullptr;
    CDbSession* session = GetDbSession();
    // The session's folder is switched to the target before creating, so the table file lands in
    // that folder.
    ASSERT_TRUE(session->SetDirectory(directory));
    ASSERT_TRUE(session->CreateTable(&table, true));
}

void AddRows(const std::string& directory, const std::string& fileName, const std::vector<Row>& rows)
{
    RawTable table(directory, fileName);
    ASSERT_TRUE(table.Open());
    for (const Row& row : rows) {
        // The record buffer is zeroed before each row, so every field a row does not name is
        // stored as zero or empty. This is why the expectations below show 0 for unset fields.
        std::memset(table.GetRecordBuffer(), 0, table.GetRecordSize());
        for (const auto& [name, value] : row)
            ASSERT_TRUE(table.Put(name, value)) << name;
        // Each row is inserted as soon as its fields are set; changes are saved only once, after
        // the last row.
        ASSERT_TRUE(table.InsertRecord());
    }
    ASSERT_TRUE(table.SaveChanges());
}

// The named fields of every row, in the table's order.
std::vector<std::vector<Value>> Rows(const std::string& directory, const std::string& fileName,
                                     const std::vector<const char*>& names)
{
    // Rows are read from the start until NextRow returns false. atEnd must then be true, which
    // separates a normal end from a failed read.
    std::vector<std::vector<Value>> rows;
    RawTable table(directory, fileName);
    // EXPECT rather than ASSERT is used because the function returns a value; a failed open still
    // yields whatever rows were read.
    EXPECT_TRUE(table.Open());
    EXPECT_TRUE(table.SetToBegin());
    bool atEnd = false;
    while (table.NextRow(atEnd)) {
        std::vector<Value> row;
        for (const char* name : names)
            row.push_back(table.Get(name));
        rows.push_back(row);
    }
    EXPECT_TRUE(atEnd);
    return rows;
}

// The stored field names, in order.
std::vector<std::string> FieldNames(const std::string& directory, const std::string& fileName)
{
    // Names are taken in stored order, so comparing with ExpectedNames checks both the set and the
    // order of fields.
    std::vector<std::string> names;
    RawTable table(directory, fileName);
    EXPECT_TRUE(table.Open());
    for (int i = 0; i < table.GetFieldCount(); ++i)
        names.emplace_back(table.GetFieldDesc(i)->name);
    return names;
}

// Gives the current layout's names in order, to compare with what an upgrade produced.
std::vector<std::string> ExpectedNames(const ExpectedTable& expected)
{
    std::vector<std::string> names;
    for (const ExpectedField& field : expected.fields)
        names.emplace_back(field.name);
    return names;
}

// Fills consecutive byte values starting at first; for example, Bytes(62, 100) holds 100 through
// 161. The cast wraps values past 255.
std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t first)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

class UpgradeTest : public ::testing::Test {
protected:
    // Every test needs the shared database session open before any table is created or upgraded.
    void SetUp() override { ASSERT_TRUE(testsupport::OpenDbSession()); }

    std::string Dir() const { return m_dir.path(); }
    // Reads the whole file into a string, so two reads can be compared byte for byte.
    std::string File(const std::string& name) const { return readFile(m_dir.file(name)); }

    template <class T>
    std::unique_ptr<T> Table()
    {
        // Each call makes a new table object, so no state carries over from one upgrade to the
        // next.
        auto table = std::make_unique<T>();
        table->SetDirectory(Dir());
        return table;
    }

    // Upgrades, then upgrades once more and checks the second run changed
    // nothing (and left no working copy behind).
    template <class T>
    bool UpgradeTwice(const std::string& version)
    {
        // If the first upgrade fails, false is returned at once and no second run or folder check
        // is made.
        if (!Table<T>()->Upgrade(version))
            return false;
        const std::string fileName = Table<T>()->GetFileName();
        const std::string once = File(fileName);
        EXPECT_TRUE(Table<T>()->Upgrade(version));
        EXPECT_EQ(once, File(fileName)) << "the second upgrade changed " << fileName;
        // Runs after both upgrades, so a working copy left by either one is caught.
        ExpectOnlyTables();
        return true;
    }

    // Nothing but table files in the folder.
    void ExpectOnlyTables()
    {
        // Every entry in the folder must carry the .DB extension; any other file left by an
        // upgrade fails the test with its name.
        for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(".DB", platform::paths::extensionOf(name)) << "left behind: " << name;
        }
    }

    // Each test gets its own temporary folder, so tables from one test never meet another.
    testsupport::TempDir m_dir;
};

// --- Job tables ----------------------------------------------------------------------

TEST_F(UpgradeTest, SheetFrom100KeepsEverySheetAndAddsTheSixNewerFieldsEmpty)
{
    // The old SHEET.DB has only the layout's first 8 fields; the two rows set different fields so
    // that each kept field is seen with a nonzero value.
    const ExpectedTable& sheet = Expected("SHEET.DB");
    CreateOld(Dir(), sheet, 8);
    AddRows(Dir(), "SHEET.DB",
            {{{"NUMBER", 1}, {"UNIQUE ID", 11}, {"NAME", std::string("Make Ready 1")}, {"CURRENT_STATUS", 2}},
             {{"NUMBER", 2}, {"UNIQUE ID", 12}, {"NAME", std::string("Run")}, {"RETARGET_OCCUR", 1}}});

    ASSERT_TRUE(UpgradeTwice<CSheetTable>("1.00"));

    EXPECT_EQ(ExpectedNames(sheet), FieldNames(Dir(), "SHEET.DB"));
    // Fields no row set read back as 0, and the byte fields as zero-filled vectors of their full
    // sizes, 8 and 70.
    const std::vector<std::vector<Value>> expected = {
        {1, 11, std::string("Make Ready 1"), 2, 0, 0, std::vector<std::uint8_t>(8), std::vector<std::uint8_t>(70)},
        {2, 12, std::string("Run"), 0, 1, 0, std::vector<std::uint8_t>(8), std::vector<std::uint8_t>(70)},
    };
    EXPECT_EQ(expected, Rows(Dir(), "SHEET.DB",
                             {"NUMBER", "UNIQUE ID", "NAME", "CURRENT_STATUS", "RETARGET_OCCUR", "TARGET ID",
                              "SHEET TAGS", "BLUE FILTER2"}));
}

TEST_F(UpgradeTest, SheetOfLaterVersionsIsLeftAsItIs)
{
    // The table still has only 8 fields, yet a version of 2.00 or later must return true and leave
    // the file unchanged.
    CreateOld(Dir(), Expected("SHEET.DB"), 8);
    AddRows(Dir(), "SHEET.DB", {{{"NUMBER", 1}}});
    const std::string before = File("SHEET.DB");
    for (const char* version : {"2.00", "2.10", "2.50", "2.52"}) {
        SCOPED_TRACE(version);
        EXPECT_TRUE(Table<CSheetTable>()->Upgrade(version));
        EXPECT_EQ(before, File("SHEET.DB"));
    }
}

TEST_F(UpgradeTest, ReflectancesGrowTo70BytesKeepingThe31Words)
{
    const ExpectedTable& refl = Expected("REFL.DB");
    // The old REFLECTANCES field is built at 62 bytes, which is 31 two-byte words.
    CreateOld(Dir(), refl, 4, {{"REFLECTANCES", 62}});
    AddRows(Dir(), "REFL.DB",
            {{{"LINK ID", 3}, {"NUMBER", 0}, {"REFLECTANCES", Bytes(62, 1)}, {"IS DUD", 0}},
             {{"LINK ID", 3}, {"NUMBER", 1}, {"REFLECTANCES", Bytes(62, 100)}, {"IS DUD", 1}}});

    ASSERT_TRUE(UpgradeTwice<CReflTable>("2.10"));

    std::vector<std::uint8_t> first = Bytes(62, 1), second = Bytes(62, 100);
    // resize appends zero bytes, so the expected value is the 62 original bytes followed by 8
    // zeros, 70 in all.
    first.resize(70);
    second.resize(70);
    const std::vector<std::vector<Value>> expected = {{3, 0, first, 0}, {3, 1, second, 1}};
    EXPECT_EQ(expected, Rows(Dir(), "REFL.DB", {"LINK ID", "NUMBER", "REFLECTANCES", "IS DUD"}));
}

TEST_F(UpgradeTest, JobInformationGetsTheFieldsItLacksWhateverTheVersion)
{
    const ExpectedTable& jobInfo = Expected("JOBINFO.DB");
    // Tables of 18, 21, 33 and 37 fields are each upgraded with version "2.52", so the fields
    // added must follow from the table's own layout, not the version.
    for (std::size_t old : {18u, 21u, 33u, 37u}) {
        SCOPED_TRACE(old);
        CreateOld(Dir(), jobInfo, old);
        AddRows(Dir(), "JOBINFO.DB", {{{"LINK ID", 1}, {"COMMENTS", std::string("Spring")}, {"ILLUM OBS", 4}}});

        ASSERT_TRUE(UpgradeTwice<CJobInfoTable>("2.52"));

        EXPECT_EQ(ExpectedNames(jobInfo), FieldNames(Dir(), "JOBINFO.DB"));
        // Whatever the old field count, the kept COMMENTS and ILLUM OBS values survive, and JOB
        // SUBTYPE and WIDE TOL FACTOR read back as 0 and 0.0.
        const std::vector<std::vector<Value>> expected = {{1, std::string("Spring"), 4, 0, 0.0}};
        EXPECT_EQ(expected, Rows(Dir(), "JOBINFO.DB", {"LINK ID", "COMMENTS", "ILLUM OBS", "JOB SUBTYPE",
                                                       "WIDE TOL FACTOR"}));
    }
}

TEST_F(UpgradeTest, SheetInformationKeysBecomeHundredthsBefore250)
{
    struct Case {
        const char* version;
        bool ok;
        std::int32_t key; // ALIGNMENT KEY afterwards, from a stored 7
    };
    // A stored key of 7 becomes 700 for versions before 2.50 and stays 7 for 2.50 and 2.52. An
    // empty version string is refused and changes nothing.
    const Case cases[] = {{"1.00", true, 700}, {"2.00", true, 700}, {"2.10", true, 700},
                          {"2.50", true, 7},   {"2.52", true, 7},   {"", false, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("version \"") + c.version + "\"");
        CreateOld(Dir(), Expected("SHTINFO.DB"), 7);
        AddRows(Dir(), "SHTINFO.DB", {{{"LINK ID", 0}, {"WIDTH", 1020.5}, {"ALIGNMENT KEY", 7}}});
        const std::string before = File("SHTINFO.DB");

        EXPECT_EQ(c.ok, Table<CSheetInfoTable>()->Upgrade(c.version));

        const std::vector<std::vector<Value>> expected = {{1020.5, c.key}};
        EXPECT_EQ(expected, Rows(Dir(), "SHTINFO.DB", {"WIDTH", "ALIGNMENT KEY"}));
        // Only the cases that keep the key are compared with the bytes taken before the upgrade.
        if (c.key == 7) {
            EXPECT_EQ(before, File("SHTINFO.DB"));
        }
    }
}

// Whole keys run from 1 to 80 and become multiples of 100. A second run from
// the same old version (a job conversion that failed after this table and is
// tried again) must not multiply them once more, nor touch the file.
TEST_F(UpgradeTest, SheetInformationKeysAreConvertedOnlyOnce)
{
    CreateOld(Dir(), Expected("SHTINFO.DB"), 7);
    AddRows(Dir(), "SHTINFO.DB",
            {{{"LINK ID", 1}, {"ALIGNMENT KEY", 7}},
             {{"LINK ID", 2}, {"ALIGNMENT KEY", 0}},
             {{"LINK ID", 3}, {"ALIGNMENT KEY", 80}},
             {{"LINK ID", 4}, {"ALIGNMENT KEY", -3}}});

    ASSERT_TRUE(UpgradeTwice<CSheetInfoTable>("2.10"));

    // Each key is multiplied by 100 once: 7 to 700, 80 to 8000, -3 to -300 and 0 to 0.
    // UpgradeTwice then checks that the second "2.10" run leaves, for example, 700 alone instead
    // of making 70000.
    const std::vector<std::vector<Value>> expected = {{1, 700}, {2, 0}, {3, 8000}, {4, -300}};
    EXPECT_EQ(expected, Rows(Dir(), "SHTINFO.DB", {"LINK ID", "ALIGNMENT KEY"}));
}

// --- Definition tables ---------------------------------------------------------------

TEST_F(UpgradeTest, ColorBarsGainFloppedAndOffDuringMakeready)
{
    const ExpectedTable& bars = Expected("COLORBAR.DB");
    // An old colour bar table has the layout's first 10 fields; after the upgrade FLOPPED and
    // OFFDURINGMAKEREADY read as 0.
    CreateOld(Dir(), bars, 10);
    AddRows(Dir(), "COLORBAR.DB",
            {{{"LINK ID", 0}, {"NUMBER", 0}, {"UNIQUE ID", 5}, {"NAME", std::string("Bar")}, {"ENABLED", 1}}});

    ASSERT_TRUE(UpgradeTwice<CColorBarTable>("2.00"));

    EXPECT_EQ(ExpectedNames(bars), FieldNames(Dir(), "COLORBAR.DB"));
    const std::vector<std::vector<Value>> expected = {{5, std::string("Bar"), 1, 0, 0}};
    EXPECT_EQ(expected, Rows(Dir(), "COLORBAR.DB", {"UNIQUE ID", "NAME", "ENABLED", "FLOPPED", "OFFDURINGMAKEREADY"}));
}

// A table that has FLOPPED but not OFFDURINGMAKEREADY keeps its FLOPPED values
// and gains the last field, by either conversion; once restructured from
// its first 10 fields it would have lost them, and left alone (11 fields or
// more) it could not be read.
TEST_F(UpgradeTest, ColorBarsWithFloppedKeepItAndGainTheLastField)
{
    for (bool verifying : {false, true}) {
        SCOPED_TRACE(verifying ? "verifying conversion" : "upgrade");
        // The table is built with 11 fields, so FLOPPED exists and holds 1. Both VerifyAndUpgrade
        // and Upgrade("2.10") must keep that 1 and add OFFDURINGMAKEREADY as 0.
        CreateOld(Dir(), Expected("COLORBAR.DB"), 11);
        AddRows(Dir(), "COLORBAR.DB", {{{"UNIQUE ID", 5}, {"FLOPPED", 1}}});

        auto table = Table<CColorBarTable>();
        ASSERT_TRUE(verifying ? table->VerifyAndUpgrade() : table->Upgrade("2.10"));

        const std::vector<std::vector<Value>> expected = {{5, 1, 0}};
        EXPECT_EQ(expected, Rows(Dir(), "COLORBAR.DB", {"UNIQUE ID", "FLOPPED", "OFFDURINGMAKEREADY"}));
    }
}

TEST_F(UpgradeTest, VerifyingColorBarConversionUpgradesOnlyShortTables)
{
    CreateOld(Dir(), Expected("COLORBAR.DB"), 10);
    ASSERT_TRUE(Table<CColorBarTable>()->VerifyAndUpgrade());
    // A 10-field table comes out with 12 fields.
    EXPECT_EQ(12u, FieldNames(Dir(), "COLORBAR.DB").size());

    const std::string once = File("COLORBAR.DB");
    // A table that already has 12 fields is not rewritten by a second VerifyAndUpgrade.
    ASSERT_TRUE(Table<CColorBarTable>()->VerifyAndUpgrade());
    EXPECT_EQ(once, File("COLORBAR.DB"));

    std::filesystem::remove(m_dir.file("COLORBAR.DB"));
    // With the file removed, VerifyAndUpgrade returns false.
    EXPECT_FALSE(Table<CColorBarTable>()->VerifyAndUpgrade());
}

// The old patch type codes 0..10 and the (type, tint) each becomes.
struct CodeCase {
    std::int32_t oldCode;
    std::int32_t patchType;
    std::int32_t tintType;
};
// Traced by code: old 1, 2 and 3 all become type 1, with tints 75, 50 and 25. Old 6 becomes type
// 5, and 9 and 10 both become 8.
const CodeCase kCodes[] = {{0, 0, 0}, {1, 1, 75}, {2, 1, 50}, {3, 1, 25}, {4, 2, 0},  {5, 3, 0},
                           {6, 5, 0}, {7, 6, 0},  {8, 7, 0},  {9, 8, 0},  {10, 8, 0}};

// Names each row after its old code, for example "P7", so a row can be matched to its code after
// conversion.
std::string PatchName(int code)
{
    std::string name(1, 'P');
    name += std::to_string(code);
    return name;
}

TEST_F(UpgradeTest, PatchesFromBeforeTintTypeSplitTheirOldCodes)
{
    const ExpectedTable& patches = Expected("PATCH.DB");
    for (const char* version : {"1.00", "2.00", "2.10"}) {
        SCOPED_TRACE(version);
        // PATCH.DB from before TINT TYPE has 13 fields; one row per old code, 0 through 10, is
        // added with KEY 4 to check other fields are kept.
        CreateOld(Dir(), patches, 13);
        std::vector<Row> rows;
        for (const CodeCase& c : kCodes)
            rows.push_back({{"ID", 9}, {"NUMBER", c.oldCode}, {"NAME", PatchName(c.oldCode)},
                            {"PATCH TYPE", c.oldCode}, {"KEY", 4}});
        AddRows(Dir(), "PATCH.DB", rows);

        ASSERT_TRUE(UpgradeTwice<CPatchTable>(version));

        EXPECT_EQ(ExpectedNames(patches), FieldNames(Dir(), "PATCH.DB"));
        std::vector<std::vector<Value>> expected;
        for (const CodeCase& c : kCodes)
            expected.push_back({c.oldCode, PatchName(c.oldCode), 4, c.patchType, c.tintType});
        EXPECT_EQ(expected, Rows(Dir(), "PATCH.DB", {"NUMBER", "NAME", "KEY", "PATCH TYPE", "TINT TYPE"}));
    }
}

TEST_F(UpgradeTest, PatchesWithACodeNoLayoutWroteAreLeftAsTheyWere)
{
    CreateOld(Dir(), Expected("PATCH.DB"), 13);
    AddRows(Dir(), "PATCH.DB", {{{"ID", 1}, {"NUMBER", 0}, {"PATCH TYPE", 2}},
                                {{"ID", 1}, {"NUMBER", 1}, {"PATCH TYPE", 11}},
                                {{"ID", 1}, {"NUMBER", 2}, {"PATCH TYPE", 3}}});
    const std::string before = File("PATCH.DB");

    // Code 11 is not in the table, so the whole upgrade fails. The rows with codes 2 and 3 are not
    // converted either, since the file's bytes must be unchanged.
    EXPECT_FALSE(Table<CPatchTable>()->Upgrade("2.10"));

    EXPECT_EQ(before, File("PATCH.DB"));
    ExpectOnlyTables();
}

TEST_F(UpgradeTest, PatchesOf252OrWithTintTypeAreLeftAsTheyAre)
{
    CreateOld(Dir(), Expected("PATCH.DB"), 13);
    AddRows(Dir(), "PATCH.DB", {{{"ID", 1}, {"PATCH TYPE", 2}}});
    std::string before = File("PATCH.DB");
    // From 2.50 and 2.52 a 13-field table is left alone, even though code 2 would convert from an
    // older version.
    for (const char* version : {"2.50", "2.52"}) {
        EXPECT_TRUE(Table<CPatchTable>()->Upgrade(version));
        EXPECT_EQ(before, File("PATCH.DB"));
    }

    // Already converted: its codes are current and must not be converted again.
    CreateOld(Dir(), Expected("PATCH.DB"), 14);
    AddRows(Dir(), "PATCH.DB", {{{"ID", 1}, {"PATCH TYPE", 2}, {"TINT TYPE", 0}}});
    before = File("PATCH.DB");
    // A 14-field table already has TINT TYPE, so even from "2.10" its PATCH TYPE 2 stays 2 and the
    // file is unchanged.
    EXPECT_TRUE(Table<CPatchTable>()->Upgrade("2.10"));
    EXPECT_EQ(before, File("PATCH.DB"));
}

TEST_F(UpgradeTest, LimitsGainStatusFilterAndTintType)
{
    const ExpectedTable& limits = Expected("LIMIT.DB");
    struct Case {
        const char* version;
        std::size_t oldFields;
    };
    // Tables from 1.00 and 2.00 have 18 fields and lack STATUS and FILTER; a 2.10 table has 20
    // fields and holds them.
    for (const Case& c : {Case{"1.00", 18}, Case{"2.00", 18}, Case{"2.10", 20}}) {
        SCOPED_TRACE(c.version);
        CreateOld(Dir(), limits, c.oldFields);
        Row row = {{"LINK ID", 7}, {"NUMBER", 0}, {"COMPUTATION TYPE", 1}, {"PATCH TYPE", 2}, {"INK", 0},
                   {"TARGET", 12.5}};
        // STATUS and FILTER can only be written when the old table has them.
        if (c.oldFields == 20)
            row.insert(row.end(), {{"STATUS", 3}, {"FILTER", 2}});
        AddRows(Dir(), "LIMIT.DB", {row, {{"LINK ID", 7}, {"NUMBER", 1}, {"PATCH TYPE", 7}, {"INK", -1}}});

        ASSERT_TRUE(UpgradeTwice<CLimitTable>(c.version));

        EXPECT_EQ(ExpectedNames(limits), FieldNames(Dir(), "LIMIT.DB"));
        const std::int32_t status = c.oldFields == 20 ? 3 : 0, filter = c.oldFields == 20 ? 2 : 0;
        // PATCH TYPE 2 becomes type 1 with tint 50, and 7 becomes 6 with tint 0, as in kCodes.
        // STATUS and FILTER are 0 when the old table lacked them, and INK -1 is kept.
        const std::vector<std::vector<Value>> expected = {{1, 0, 12.5, status, filter, 1, 50},
                                                          {0, -1, 0.0, 0, 0, 6, 0}};
        EXPECT_EQ(expected, Rows(Dir(), "LIMIT.DB", {"COMPUTATION TYPE", "INK", "TARGET", "STATUS", "FILTER",
                                                     "PATCH TYPE", "TINT TYPE"}));
    }
}

TEST_F(UpgradeTest, LimitSetsFrom100GainTheLibraryColoursAndUnlinkedSetsAreRenumbered)
{
    const ExpectedTable& sets = Expected("LIMITSET.DB");
    CreateOld(Dir(), sets, 7);
    // Two sets with ID 0 and numbers 4 and 9 are unlinked, while the set with ID 3 is linked.
    AddRows(Dir(), "LIMITSET.DB",
            {{{"ID", 0}, {"NUMBER", 4}, {"UNIQUE ID", 20}, {"LO NAME", std::string("a")}},
             {{"ID", 0}, {"NUMBER", 9}, {"UNIQUE ID", 21}, {"LO NAME", std::string("b")}},
             {{"ID", 3}, {"NUMBER", 0}, {"UNIQUE ID", 22}, {"LO NAME", std::string("c")}}});

    auto table = Table<CLimitSetTable>();
    ASSERT_TRUE(table->Upgrade("1.00"));
    // The two ID 0 rows are counted as renumbered: they move to ID 1 with numbers 0 and 1 in their
    // old order, the ID 3 row is untouched, and LIB NAME1 reads empty.
    EXPECT_EQ(2, table->GetRenumberedCount());

    EXPECT_EQ(ExpectedNames(sets), FieldNames(Dir(), "LIMITSET.DB"));
    const std::vector<std::vector<Value>> expected = {{1, 0, 20, std::string("a"), std::string()},
                                                      {1, 1, 21, std::string("b"), std::string()},
                                                      {3, 0, 22, std::string("c"), std::string()}};
    EXPECT_EQ(expected, Rows(Dir(), "LIMITSET.DB", {"ID", "NUMBER", "UNIQUE ID", "LO NAME", "LIB NAME1"}));

    const std::string once = File("LIMITSET.DB");
    auto again = Table<CLimitSetTable>();
    // A second run finds no ID 0 rows, so it renumbers none and does not rewrite the file.
    ASSERT_TRUE(again->Upgrade("1.00"));
    EXPECT_EQ(0, again->GetRenumberedCount());
    EXPECT_EQ(once, File("LIMITSET.DB"));
}

TEST_F(UpgradeTest, LimitSetsOfEveryVersionLoseTheirIdZero)
{
    CreateOld(Dir(), Expected("LIMITSET.DB"), 14);
    AddRows(Dir(), "LIMITSET.DB", {{{"ID", 0}, {"NUMBER", 5}, {"UNIQUE ID", 30}},
                                   {{"ID", 2}, {"NUMBER", 0}, {"UNIQUE ID", 31}}});
    auto table = Table<CLimitSetTable>();
    // Even from "2.52" and with all 14 fields, the ID 0 row (number 5) becomes ID 1 number 0, and
    // exactly that one row is counted.
    ASSERT_TRUE(table->Upgrade("2.52"));
    EXPECT_EQ(1, table->GetRenumberedCount());
    const std::vector<std::vector<Value>> expected = {{1, 0, 30}, {2, 0, 31}};
    EXPECT_EQ(expected, Rows(Dir(), "LIMITSET.DB", {"ID", "NUMBER", "UNIQUE ID"}));
}

// --- Library tables ------------------------------------------------------------------

TEST_F(UpgradeTest, GraphSetItemsGainTintType)
{
    const ExpectedTable& items = Expected("GRSETITM.DB");
    CreateOld(Dir(), items, 11);
    AddRows(Dir(), "GRSETITM.DB", {{{"LINK ID", 1}, {"COUNT", 0}, {"PATCH TYPE", 2}, {"INK NAME 1", std::string("Cyan")}},
                                   {{"LINK ID", 1}, {"COUNT", 1}, {"PATCH TYPE", 6}, {"POLARIZATION", 1}}});

    ASSERT_TRUE(UpgradeTwice<CGraphSetItemTable>("2.10"));

    EXPECT_EQ(ExpectedNames(items), FieldNames(Dir(), "GRSETITM.DB"));
    // PATCH TYPE 2 becomes 1 with tint 50, and 6 becomes 5 with tint 0, as in kCodes. The ink name
    // and polarization values are kept.
    const std::vector<std::vector<Value>> expected = {{std::string("Cyan"), 0, 1, 50}, {std::string(), 1, 5, 0}};
    EXPECT_EQ(expected, Rows(Dir(), "GRSETITM.DB", {"INK NAME 1", "POLARIZATION", "PATCH TYPE", "TINT TYPE"}));
}

TEST_F(UpgradeTest, TargetGroupsGetTheDefaultGroupOnce)
{
    CreateOld(Dir(), Expected("TGTGROUP.DB"), 5);
    AddRows(Dir(), "TGTGROUP.DB", {{{"ID", 0}, {"NUMBER", 0}, {"UNIQUE ID", 2}, {"NAME", std::string("Coated")}}});

    ASSERT_TRUE(UpgradeTwice<CTargetGroupTable>("2.00"));

    // A group with unique id 1 named "(None)" is added ahead of the existing group. UpgradeTwice
    // confirms that the second run adds no second one.
    const std::vector<std::vector<Value>> expected = {{1, 0, std::string("(None)")}, {2, 0, std::string("Coated")}};
    EXPECT_EQ(expected, Rows(Dir(), "TGTGROUP.DB", {"UNIQUE ID", "NUMBERLIMITSETS", "NAME"}));
}

TEST_F(UpgradeTest, TargetGroupOfIdOneIsKeptWithItsName)
{
    CreateOld(Dir(), Expected("TGTGROUP.DB"), 5);
    AddRows(Dir(), "TGTGROUP.DB", {{{"UNIQUE ID", 1}, {"NAME", std::string("Shop")}}});
    const std::string before = File("TGTGROUP.DB");
    // A group with unique id 1 already exists, so nothing is added and its name "Shop" stays.
    ASSERT_TRUE(Table<CTargetGroupTable>()->Upgrade("2.00"));
    EXPECT_EQ(before, File("TGTGROUP.DB"));
}

// --- Report tables -------------------------------------------------------------------

// Old report rows hold a patch type's name, or its old code as a number: the
// code is converted, a name kept with the tint unknown.
TEST_F(UpgradeTest, ReportTablesGainTintType)
{
    struct Case {
        const char* file;
        std::function<bool(const std::string&)> upgrade;
    };
    // Both report tables are driven through the same checks; each lambda makes a fresh table of
    // its own type.
    const Case cases[] = {
        {"RPTVALUE.DB", [this](const std::string& v) { return Table<CReportValueTable>()->Upgrade(v); }},
        {"RPTJOBSM.DB", [this](const std::string& v) { return Table<CReportJobSummaryTable>()->Upgrade(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ExpectedTable& report = Expected(c.file);
        // Each old table has one field fewer than the current layout, so it lacks only the last
        // field.
        CreateOld(Dir(), report, report.fields.size() - 1);
        AddRows(Dir(), c.file, {{{"IDENTIFICATION", 1}, {"PATCH TYPE", std::string("2")}, {"INK NAME", std::string("Cyan")}},
                                {{"IDENTIFICATION", 2}, {"PATCH TYPE", std::string("Solid")}},
                                {{"IDENTIFICATION", 3}, {"PATCH TYPE", std::string("9")}}});

        ASSERT_TRUE(c.upgrade("2.10"));
        const std::string once = File(c.file);
        ASSERT_TRUE(c.upgrade("2.10"));
        EXPECT_EQ(once, File(c.file));

        EXPECT_EQ(ExpectedNames(report), FieldNames(Dir(), c.file));
        // Code "2" becomes "1" with tint 50, and "9" becomes "8" with tint 0, as in kCodes. The
        // name "Solid" is kept with tint -1.
        const std::vector<std::vector<Value>> expected = {{1, std::string("1"), std::string("Cyan"), 50},
                                                          {2, std::string("Solid"), std::string(), -1},
                                                          {3, std::string("8"), std::string(), 0}};
        EXPECT_EQ(expected, Rows(Dir(), c.file, {"IDENTIFICATION", "PATCH TYPE", "INK NAME", "TINT TYPE"}));
    }
}

TEST_F(UpgradeTest, ReportTablesWithAnUnknownCodeAreLeftAsTheyWere)
{
    const ExpectedTable& report = Expected("RPTVALUE.DB");
    CreateOld(Dir(), report, 25);
    // Code "12" is not in the conversion table, so the upgrade fails and the file stays byte for
    // byte.
    AddRows(Dir(), "RPTVALUE.DB", {{{"PATCH TYPE", std::string("12")}}});
    const std::string before = File("RPTVALUE.DB");
    EXPECT_FALSE(Table<CReportValueTable>()->Upgrade("1.00"));
    EXPECT_EQ(before, File("RPTVALUE.DB"));
    ExpectOnlyTables();
}

// --- Tables already current ----------------------------------------------------------

// Every table with an upgrade, created in the current layout with a row, is
// left byte for byte as it was by the upgrade from every version.
TEST_F(UpgradeTest, CurrentTablesAreLeftUntouched)
{
    struct Case {
        const char* file;
        std::function<std::unique_ptr<CDbTable>()> make;
        Row row;
        std::vector<const char*> versions;
    };
    const std::vector<const char*> all = {"1.00", "2.00", "2.10", "2.50", "2.52"};
    // SHTINFO.DB is upgraded only from 2.50 and 2.52, because earlier versions multiply its keys
    // by 100, as the tests above show.
    const Case cases[] = {
        {"JOBINFO.DB", [] { return std::make_unique<CJobInfoTable>(); }, {{"LINK ID", 1}}, all},
        {"SHEET.DB", [] { return std::make_unique<CSheetTable>(); }, {{"NUMBER", 1}}, all},
        {"REFL.DB", [] { return std::make_unique<CReflTable>(); }, {{"LINK ID", 1}}, all},
        {"SHTINFO.DB", [] { return std::make_unique<CSheetInfoTable>(); }, {{"ALIGNMENT KEY", 700}}, {"2.50", "2.52"}},
        {"COLORBAR.DB", [] { return std::make_unique<CColorBarTable>(); }, {{"UNIQUE ID", 3}}, all},
        {"PATCH.DB", [] { return std::make_unique<CPatchTable>(); }, {{"ID", 3}, {"PATCH TYPE", 4}}, all},
        {"LIMITSET.DB", [] { return std::make_unique<CLimitSetTable>(); }, {{"ID", 1}}, all},
        {"LIMIT.DB", [] { return std::make_unique<CLimitTable>(); }, {{"PATCH TYPE", 4}}, all},
        {"TGTGROUP.DB", [] { return std::make_unique<CTargetGroupTable>(); }, {{"UNIQUE ID", 1}}, all},
        {"GRSETITM.DB", [] { return std::make_unique<CGraphSetItemTable>(); }, {{"PATCH TYPE", 4}}, all},
        {"RPTVALUE.DB", [] { return std::make_unique<CReportValueTable>(); }, {{"PATCH TYPE", std::string("4")}}, all},
        {"RPTJOBSM.DB", [] { return std::make_unique<CReportJobSummaryTable>(); }, {{"PATCH TYPE", std::string("4")}},
         all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<CDbTable> table = c.make();
        table->SetDirectory(Dir());
        ASSERT_TRUE(table->Create());
        // The creating object is released before AddRows opens the same file through its own table
        // object.
        table.reset();
        AddRows(Dir(), c.file, {c.row});
        const std::string before = File(c.file);
        for (const char* version : c.versions) {
            SCOPED_TRACE(version);
            std::unique_ptr<CDbTable> upgrading = c.make();
            upgrading->SetDirectory(Dir());
            EXPECT_TRUE(upgrading->Upgrade(version));
            // Every version is compared against the single snapshot, so a change by any one run
            // shows up.
            EXPECT_EQ(before, File(c.file));
        }
    }
    ExpectOnlyTables();
}

// --- The job's tables together -------------------------------------------------------

class JobUpgradeTest : public UpgradeTest {
protected:
    // A "2.10" job: PATCH.DB and LIMIT.DB before TINT TYPE, alignment keys in
    // whole keys, everything else current.
    void SetUp() override
    {
        UpgradeTest::SetUp();
        // These tables get their whole current layouts, so the job upgrade should leave them as
        // they are.
        for (const char* file : {"SHEET.DB", "REFL.DB", "JOBINFO.DB", "PRESS.DB", "INK.DB",
                                 "LIMITSET.DB", "SHTINFO.DB", "CBRCTX.DB"})
            CreateOld(Dir(), Expected(file), Expected(file).fields.size());
        CreateOld(Dir(), Expected("COLORBAR.DB"), 10);
        CreateOld(Dir(), Expected("PATCH.DB"), 13);
        CreateOld(Dir(), Expected("LIMIT.DB"), 20);
        // SPTCLR.DB is created from INK.DB's layout under its own file name.
        ExpectedTable spots = Expected("INK.DB");
        spots.fileName = "SPTCLR.DB";
        CreateOld(Dir(), spots, spots.fields.size());
        AddRows(Dir(), "SHTINFO.DB", {{{"ALIGNMENT KEY", 5}}});
        AddRows(Dir(), "LIMIT.DB", {{{"PATCH TYPE", 1}}});
    }
};

TEST_F(JobUpgradeTest, EveryTableIsUpgradedFromTheJobVersion)
{
    // COLORBAR.DB grows from 10 to 12 fields and PATCH.DB from 13 to 14. LIMIT.DB's PATCH TYPE 1
    // becomes (1, 75) as in kCodes, and the key 5 becomes 500.
    ASSERT_TRUE(UpgradeJobTables(Dir(), "2.10"));

    EXPECT_EQ(12u, FieldNames(Dir(), "COLORBAR.DB").size());
    EXPECT_EQ(14u, FieldNames(Dir(), "PATCH.DB").size());
    const std::vector<std::vector<Value>> limits = {{1, 75}};
    EXPECT_EQ(limits, Rows(Dir(), "LIMIT.DB", {"PATCH TYPE", "TINT TYPE"}));
    const std::vector<std::vector<Value>> keys = {{500}};
    EXPECT_EQ(keys, Rows(Dir(), "SHTINFO.DB", {"ALIGNMENT KEY"}));
}

// PATCH.DB fails: the tables before it in the order are converted, the ones
// after it are not touched, and PATCH.DB itself is as it was.
TEST_F(JobUpgradeTest, TheFirstFailureStopsTheRest)
{
    // Code 40 is outside kCodes, so converting PATCH.DB must fail. The snapshots are taken after
    // this row is added.
    AddRows(Dir(), "PATCH.DB", {{{"PATCH TYPE", 40}}});
    const std::string patches = File("PATCH.DB");
    const std::string limits = File("LIMIT.DB");
    const std::string sheetInfo = File("SHTINFO.DB");

    EXPECT_FALSE(UpgradeJobTables(Dir(), "2.10"));

    EXPECT_EQ(12u, FieldNames(Dir(), "COLORBAR.DB").size());
    EXPECT_EQ(patches, File("PATCH.DB"));
    EXPECT_EQ(limits, File("LIMIT.DB"));
    EXPECT_EQ(sheetInfo, File("SHTINFO.DB"));
}

TEST_F(UpgradeTest, OnlyJobsOf100GetTheNewerTables)
{
    // For a 2.00 job nothing is created, and the folder stays empty.
    ASSERT_TRUE(CreateNewJobTables(Dir(), "2.00"));
    EXPECT_TRUE(std::filesystem::is_empty(Dir()));

    ASSERT_TRUE(CreateNewJobTables(Dir(), "1.00"));
    // For a 1.00 job each of these four tables exists with the current layout's fields in order.
    for (const char* file : {"TARGTSHT.DB", "PATCHVAL.DB", "TARGETPV.DB", "TAG.DB"}) {
        SCOPED_TRACE(file);
        ExpectedTable expected = Expected(file);
        EXPECT_EQ(ExpectedNames(expected), FieldNames(Dir(), file));
    }
}

} // namespace
