// The database session: engine start and end, the database directory setting
// and its default, and the table operations that open the session first.

#include "data/DbSession.h"

#include "app/App.h"
#include "data/DbEngine.h"
#include "FakeUserInterface.h"
#include "TempDir.h"
#include "platform/system/Paths.h"
#include "platform/system/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
namespace registry = platform::registry;
using testsupport::FakeUserInterface;
using testsupport::ScopedUserInterface;
using testsupport::TempDir;

namespace {

// Each test gets a fresh temporary root with a program subfolder used as the program directory;
// the registry store and the profile file are redirected into that root, and the engine path is
// written under the local-machine key, so the settings the tests read and write live in the
// temporary root.
class DbSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine is unloaded first, so every test starts with it not loaded, whatever an
        // earlier test left behind.
        UnloadDatabaseEngine();
        // The folder has to exist before it becomes the program directory, because the
        // default-folder tests create DATABASE inside it and expect it to become the current
        // directory.
        fs::create_directory(program);
        platform::paths::setProgramDirectory(program);
        registry::setStoreDirectory(root.path());
        // The entry points at the real program directory read at construction; one test deletes
        // the key and another points it at partialDirectory.
        useEngine(engineDirectory);
        GetApp()->SetProfileFile(root.file("Korvex32.INI"));
    }
    void TearDown() override
    {
        // The teardown runs in reverse order. The starting current directory is restored because
        // opening with the default setting makes the program folder current.
        UnloadDatabaseEngine();
        GetApp()->SetProfileFile({});
        registry::setStoreDirectory({});
        platform::paths::setProgramDirectory({});
        fs::current_path(startDirectory);
    }

    // If the ASSERT fails, only this helper returns, not the calling test.
    void useEngine(const std::string& directory)
    {
        ASSERT_TRUE(registry::writeString(registry::Root::LocalMachine, kDatabaseEngineKey, kDatabaseEnginePathValue,
                                          directory));
    }
    // The "(none)" default tells a missing entry apart from an empty one.
    std::string setting() const { return GetApp()->GetProfileString("Options", "DatabaseDirectory", "(none)"); }
    void setSetting(const std::string& value) { GetApp()->WriteProfileString("Options", "DatabaseDirectory", value); }

    // A one-field table in the temporary folder, by full name.
    struct Table {
        DbiFieldDesc field{};
        DbiIndexDesc index{};
        DbiTableDesc desc{};
        explicit Table(const std::string& path)
        {
            std::strcpy(field.name, "NUMBER");
            field.type = dbi::fldInt32;
            std::strcpy(index.name, "PRIMARY");
            index.fieldCount = 1;
            // Field numbers count from 1, so 1 names NUMBER.
            index.fields[0] = 1;
            index.primary = true;
            // Copying at most size minus 1 leaves the zero-initialized last byte in place, so a
            // long path is cut off but stays terminated.
            std::strncpy(desc.tableName, path.c_str(), sizeof desc.tableName - 1);
            std::strcpy(desc.driverType, "PARADOX");
            desc.fieldCount = 1;
            desc.fields = &field;
            desc.indexCount = 1;
            desc.indexes = &index;
        }
    };

    // Members are initialized before SetUp runs, so this captures the real program directory
    // before SetUp replaces it with the temporary one.
    const std::string engineDirectory = platform::paths::programDirectory();
    // An engine whose end fails; AFailedEngineEndKeepsTheLibraryLoaded relies on that.
    const std::string partialDirectory = platform::paths::programDirectory() + "/partial-engine";
    const fs::path startDirectory = fs::current_path();
    TempDir root;
    const std::string program = root.file("program");
    FakeUserInterface ui;
    // While the fixture lives, message boxes go to ui.messageBoxes, where the tests count and read
    // them.
    ScopedUserInterface useUi{ui};
};

TEST_F(DbSessionTest, ConstructionStartsTheEngineAndTheEndUnloadsIt)
{
    {
        // The engine starts in the constructor, not in Open: a second init call from outside
        // reports that it is already initialized.
        CDbSession session;
        EXPECT_TRUE(IsDatabaseEngineLoaded());
        EXPECT_EQ(DbiInitFn(dbi::interfaceVersion, nullptr), dbi::errAlreadyInitialized) << "the engine was started";
        EXPECT_FALSE(session.IsOpen());
        ASSERT_TRUE(session.Open());
        EXPECT_TRUE(session.IsOpen());
        EXPECT_NE(session.GetDatabaseHandle(), nullptr);
    }
    // Destroying the session at the end of the block unloads the engine.
    EXPECT_FALSE(IsDatabaseEngineLoaded());
    EXPECT_TRUE(ui.messageBoxes.empty());
}

TEST_F(DbSessionTest, AnEmptySettingMakesTheDatabaseFolderBesideTheProgram)
{
    CDbSession session;
    ASSERT_TRUE(session.Open());
    // With no directory configured, Open writes the DATABASE folder beside the program back into
    // the profile and creates the folder.
    EXPECT_EQ(setting(), program + "/DATABASE");
    EXPECT_TRUE(fs::is_directory(program + "/DATABASE"));
    EXPECT_EQ(fs::current_path(), fs::path(program)) << "the program directory became the current directory";
}

TEST_F(DbSessionTest, AnExistingDatabaseFolderIsTaken)
{
    fs::create_directory(program + "/DATABASE");
    fs::create_directory(program + "/DATABASE/KEEP");
    CDbSession session;
    ASSERT_TRUE(session.Open());
    EXPECT_EQ(setting(), program + "/DATABASE");
    // An existing folder is reused without being emptied.
    EXPECT_TRUE(fs::exists(program + "/DATABASE/KEEP"));
}

TEST_F(DbSessionTest, WhenTheFolderCannotBeMadeTheProgramDirectoryIsStored)
{
    // A file named DATABASE blocks the folder, yet Open still succeeds and stores the program
    // directory itself.
    testsupport::writeFile(program + "/DATABASE", "a file in the way");
    CDbSession session;
    ASSERT_TRUE(session.Open());
    EXPECT_EQ(setting(), program);
}

TEST_F(DbSessionTest, AConfiguredDirectoryIsUsedAsItIs)
{
    setSetting(root.path());
    CDbSession session;
    ASSERT_TRUE(session.Open());
    EXPECT_EQ(setting(), root.path());
    // A configured directory is stored unchanged, and no default folder is created.
    EXPECT_FALSE(fs::exists(program + "/DATABASE"));
}

TEST_F(DbSessionTest, CloseThenOpenReadsTheSettingAgain)
{
    setSetting(root.path());
    CDbSession session;
    ASSERT_TRUE(session.Open());
    EXPECT_TRUE(session.Close());
    EXPECT_FALSE(session.IsOpen());
    // Close on a session that is already closed reports false.
    EXPECT_FALSE(session.Close()) << "no session is left to close";
    setSetting("");
    // Open reads the setting again, so clearing it brings back the default folder.
    ASSERT_TRUE(session.Open());
    EXPECT_EQ(setting(), program + "/DATABASE");
    EXPECT_TRUE(session.IsOpen());
}

TEST_F(DbSessionTest, TableOperationsOpenAClosedSessionFirst)
{
    CDbSession session;
    Table table(root.file("T.DB"));
    ASSERT_TRUE(session.CreateTable(&table.desc, true));
    EXPECT_TRUE(session.IsOpen());
    EXPECT_TRUE(fs::exists(root.file("T.DB")));

    // The session is closed before each operation, so each operation is shown opening it again on
    // its own.
    ASSERT_TRUE(session.Close());
    DbiIndexDesc second{};
    std::strcpy(second.name, "SECOND");
    second.id = 1;
    second.fieldCount = 1;
    second.fields[0] = 1;
    EXPECT_TRUE(session.AddIndex(root.file("T.DB"), "PARADOX", &second));
    EXPECT_TRUE(session.IsOpen());

    ASSERT_TRUE(session.Close());
    DbiFieldDesc fields[2] = {table.field, {}};
    // fieldNumber 1 ties the first entry to the existing NUMBER field, which opKeep keeps, while
    // opAdd appends ADDED.
    fields[0].fieldNumber = 1;
    std::strcpy(fields[1].name, "ADDED");
    fields[1].type = dbi::fldInt32;
    std::uint16_t ops[2] = {dbi::opKeep, dbi::opAdd};
    table.desc.fieldCount = 2;
    table.desc.fields = fields;
    table.desc.fieldOps = ops;
    table.desc.indexCount = 0;
    EXPECT_TRUE(session.Restructure(&table.desc));

    ASSERT_TRUE(session.SetDirectory(root.path()));
    // After SetDirectory, a bare table name is resolved in that folder; a missing table or folder
    // fails.
    EXPECT_TRUE(session.EmptyTable("T.DB"));
    EXPECT_FALSE(session.EmptyTable("MISSING.DB"));
    EXPECT_FALSE(session.SetDirectory(root.file("missing")));
}

TEST_F(DbSessionTest, WithoutAnEngineTheTableOperationsFailAndTouchNothing)
{
    // Without the key the engine cannot be found: the constructor shows exactly one message box,
    // and afterwards every operation fails without creating a file or showing anything more.
    registry::deleteKey(registry::Root::LocalMachine, kDatabaseEngineKey);
    CDbSession session;
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].text, "The Borland Database Engine is not installed correctly!");
    Table table(root.file("T.DB"));
    DbiIndexDesc index = table.index;
    EXPECT_FALSE(session.Open());
    EXPECT_FALSE(session.CreateTable(&table.desc, true));
    EXPECT_FALSE(session.AddIndex(root.file("T.DB"), "PARADOX", &index));
    EXPECT_FALSE(session.Restructure(&table.desc));
    EXPECT_FALSE(session.IsOpen());
    EXPECT_FALSE(fs::exists(root.file("T.DB")));
    EXPECT_EQ(session.GetErrorInfoText(), "");
    EXPECT_EQ(ui.messageBoxes.size(), 1u) << "the session itself shows nothing";
}

TEST_F(DbSessionTest, ErrorInformationIsTheEnginesLastError)
{
    CDbSession session;
    ASSERT_TRUE(session.Open());
    EXPECT_EQ(session.GetErrorInfoText(), "") << "no error so far";
    ASSERT_TRUE(session.SetDirectory(root.path()));
    EXPECT_FALSE(session.EmptyTable("MISSING.DB"));
    // The text joins the engine's message and its context entries, each followed by " \n\r"; here
    // the first entry is the full path that the bare name resolved to, and the others are empty.
    EXPECT_EQ(session.GetErrorInfoText(),
              "The table file does not exist. \n\r" + root.file("MISSING.DB") + " \n\r \n\r \n\r");
    EXPECT_NE(session.GetErrorInfoText(), "") << "reading does not clear it";
}

TEST_F(DbSessionTest, CheckDbiResultAcceptsOnlyZero)
{
    CDbSession session;
    // Only dbi::ok counts as success; every error code fails, even after the engine has been
    // unloaded.
    EXPECT_TRUE(CheckDbiResult(dbi::ok));
    EXPECT_FALSE(CheckDbiResult(dbi::errKeyViolation));
    EXPECT_FALSE(CheckDbiResult(dbi::errEntryNotAvailable));
    UnloadDatabaseEngine();
    EXPECT_FALSE(CheckDbiResult(dbi::errEOF)) << "also without an engine to ask for the text";
}

TEST_F(DbSessionTest, ARestartedSessionKeepsAUsableDatabase)
{
    CDbSession session;
    ASSERT_TRUE(session.Open());
    ASSERT_TRUE(session.RestartSession(root.path()));
    EXPECT_TRUE(session.IsOpen());
    ASSERT_TRUE(session.SetDirectory(root.path()));
    // After the restart, a bare table name lands in root, the directory just set.
    Table table("R.DB");
    EXPECT_TRUE(session.CreateTable(&table.desc, true));
    EXPECT_TRUE(fs::exists(root.file("R.DB")));
}

TEST_F(DbSessionTest, AFailedEngineEndKeepsTheLibraryLoaded)
{
    // The partial engine is set before the session is constructed, because the constructor loads
    // whatever engine the key names.
    useEngine(partialDirectory);
    {
        CDbSession session;
        EXPECT_TRUE(IsDatabaseEngineLoaded());
    }
    EXPECT_TRUE(IsDatabaseEngineLoaded()) << "the partial engine's end fails";
    useEngine(engineDirectory);
    {
        CDbSession session;
        // An explicit Exit unloads the working engine. The second call, like the one the
        // destructor makes, changes nothing.
        session.Exit();
        EXPECT_FALSE(IsDatabaseEngineLoaded());
        session.Exit();  // the destructor runs it a second time: nothing happens
    }
}

TEST_F(DbSessionTest, TheGlobalSessionIsOneObject)
{
    // Every call returns the same non-null pointer.
    EXPECT_NE(GetDbSession(), nullptr);
    EXPECT_EQ(GetDbSession(), GetDbSession());
}

} // namespace
