// The binding of the engine library: finding it through the registry store,
// its two messages, binding by name on first use, and what the stubs do while
// a function or the whole library is missing.

#include "data/DbEngine.h"

#include "FakeUserInterface.h"
#include "TempDir.h"
#include "platform/system/Paths.h"
#include "platform/system/Registry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace registry = platform::registry;
using testsupport::FakeUserInterface;
using testsupport::ScopedUserInterface;
using testsupport::TempDir;

namespace {

// Every test starts and ends with the engine unloaded and the registry store redirected into a
// fresh temporary directory. The binding state is global to the program, so no test sees a library
// or value another test left behind.
class DbEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UnloadDatabaseEngine();
        registry::setStoreDirectory(store.path());
    }
    void TearDown() override
    {
        UnloadDatabaseEngine();
        // An empty directory hands the store back to its default location before the temporary
        // directory is removed.
        registry::setStoreDirectory({});
    }

    // Writes the value that LoadDatabaseEngine reads under the local-machine root to find the
    // library. An ASSERT failing inside this void helper returns only from the helper, not from
    // the test.
    void pointTo(const std::string& directory)
    {
        ASSERT_TRUE(registry::writeString(registry::Root::LocalMachine, kDatabaseEngineKey, kDatabaseEnginePathValue,
                                          directory));
    }

    // Where the build put the engine library, and the library that lacks most functions.
    const std::string engineDirectory = platform::paths::programDirectory();
    // The partial library sits in a subdirectory, so pointing the registry there loads it in place
    // of the full one.
    const std::string partialDirectory = platform::paths::programDirectory() + "/partial-engine";

    TempDir store;
    FakeUserInterface ui;
    // Constructed after ui, which it refers to. For the fixture's lifetime it routes the loader's
    // message boxes into ui.messageBoxes, where the tests count and read them.
    ScopedUserInterface useUi{ui};
};

TEST_F(DbEngineTest, AMissingRegistryKeyIsReportedAndNothingIsLoaded)
{
    // The empty store has no key at all. The load fails with one OK-only message, and the stubs
    // reach no library, returning errEntryNotAvailable.
    EXPECT_FALSE(LoadDatabaseEngine());
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].text, "The Borland Database Engine is not installed correctly!");
    EXPECT_EQ(ui.messageBoxes[0].type, app::mb::Ok);
    EXPECT_FALSE(IsDatabaseEngineLoaded());
    EXPECT_EQ(DbiInitFn(dbi::interfaceVersion, nullptr), dbi::errEntryNotAvailable);
}

TEST_F(DbEngineTest, AMissingLibraryIsReported)
{
    // The key exists but names the store directory, which holds no library, so the second message
    // is shown and not the first.
    pointTo(store.path());
    EXPECT_FALSE(LoadDatabaseEngine());
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].text, "Unable to load the Borland Database Engine DLL (IDAPI32.DLL)!");
    EXPECT_FALSE(IsDatabaseEngineLoaded());
}

TEST_F(DbEngineTest, ExactlyOneSeparatorComesBeforeTheFileName)
{
    // One or two trailing slashes, or a backslash, end up as exactly one slash before the file
    // name. "/" keeps its root slash, and an empty directory gives the bare name.
    struct Row {
        const char* directory;
        const char* path;
    } rows[] = {
        {"/opt/engine", "/opt/engine/libidapi32.so"},
        {"/opt/engine/", "/opt/engine/libidapi32.so"},
        {"/opt/engine//", "/opt/engine/libidapi32.so"},
        {"/opt/engine\\", "/opt/engine/libidapi32.so"},
        {"/", "/libidapi32.so"},
        {"", "libidapi32.so"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.directory);
        const std::string directory = row.directory;
        EXPECT_EQ(DatabaseEnginePath(&directory), row.path);
    }
    // A null pointer stands for no registry value. The bare name is then resolved along the
    // dynamic loader's search path.
    EXPECT_EQ(DatabaseEnginePath(nullptr), "libidapi32.so") << "no value: the search path decides";

    // A trailing slash on a real directory still loads with no message, so the trimmed path is the
    // one opened.
    pointTo(engineDirectory + "/");
    EXPECT_TRUE(LoadDatabaseEngine());
    EXPECT_TRUE(ui.messageBoxes.empty());
}

TEST_F(DbEngineTest, StubsForwardToTheLoadedEngine)
{
    pointTo(engineDirectory);
    ASSERT_TRUE(LoadDatabaseEngine());
    DbiDate date = 0;
    ASSERT_EQ(DbiDateEncode(2, 29, 2000, &date), dbi::ok);
    EXPECT_EQ(date, 730179);
    ASSERT_EQ(DbiInitFn(dbi::interfaceVersion, nullptr), dbi::ok);
    // Only the engine's own state can answer the second init with errAlreadyInitialized, so this
    // shows the stub forwards both arguments and result.
    EXPECT_EQ(DbiInitFn(dbi::interfaceVersion, nullptr), dbi::errAlreadyInitialized);
    char text[128] = {};
    ASSERT_EQ(DbiGetErrorString(dbi::errKeyViolation, text), dbi::ok);
    EXPECT_STREQ(text, "Key violation: a record with this key already exists.");
    EXPECT_EQ(DbiExit(), dbi::ok);
}

TEST_F(DbEngineTest, AMissingFunctionFailsAloneAndIsBoundOnceItExists)
{
    // The partial library has DbiGetErrorString but not DbiOpenDatabase. The missing function
    // fails on both calls without writing db, while the present one works.
    pointTo(partialDirectory);
    ASSERT_TRUE(LoadDatabaseEngine());
    char text[128] = {};
    ASSERT_EQ(DbiGetErrorString(dbi::ok, text), dbi::ok);
    EXPECT_STREQ(text, "partial engine");
    DbiDatabaseHandle db = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(DbiOpenDatabase(nullptr, nullptr, 0, 0, nullptr, 0, nullptr, nullptr, &db), dbi::errEntryNotAvailable);
    EXPECT_EQ(db, nullptr) << "nothing was called";

    pointTo(engineDirectory);
    // Reloading from the full library makes the same stub reach the engine. DbiGetErrorString now
    // returns the full library's text, so addresses are dropped on reload and looked up again.
    ASSERT_TRUE(LoadDatabaseEngine());
    EXPECT_EQ(DbiOpenDatabase(nullptr, nullptr, 0, 0, nullptr, 0, nullptr, nullptr, &db), dbi::errNotInitialized)
        << "the engine answers now";
    ASSERT_EQ(DbiGetErrorString(dbi::ok, text), dbi::ok);
    EXPECT_STREQ(text, "Operation succeeded.") << "an address bound in the library before is not kept";
}

TEST_F(DbEngineTest, WithoutALibraryEveryStubReturnsEntryNotAvailable)
{
    pointTo(engineDirectory);
    ASSERT_TRUE(LoadDatabaseEngine());
    // Binds DbiInitFn first, so the rows below show that an address bound before the unload is not
    // used afterwards.
    ASSERT_EQ(DbiInitFn(dbi::interfaceVersion, nullptr), dbi::ok);  // bound while loaded
    EXPECT_TRUE(UnloadDatabaseEngine());
    EXPECT_FALSE(IsDatabaseEngineLoaded());
    EXPECT_TRUE(UnloadDatabaseEngine()) << "unloading twice is harmless";

    DbiDate date = 77;
    DbiSessionHandle session = nullptr;
    char text[128] = "untouched";
    struct Row {
        const char* name;
        DbiResult result;
    } rows[] = {
        {"DbiInitFn", DbiInitFn(dbi::interfaceVersion, nullptr)},
        {"DbiExit", DbiExit()},
        {"DbiStartSession", DbiStartSession(nullptr, &session, nullptr)},
        {"DbiGetErrorString", DbiGetErrorString(dbi::errEOF, text)},
        {"DbiUseIdleTime", DbiUseIdleTime()},
        {"DbiDateEncode", DbiDateEncode(1, 1, 2000, &date)},
        {"DbiSetToBegin", DbiSetToBegin(nullptr)},
        {"DbiFreeBlob", DbiFreeBlob(nullptr, nullptr, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result, dbi::errEntryNotAvailable);
    }
    EXPECT_EQ(date, 77);
    EXPECT_EQ(session, nullptr);
    EXPECT_STREQ(text, "untouched");
}

TEST_F(DbEngineTest, TheProgramExportsNoEngineSymbolOfItsOwn)
{
    pointTo(engineDirectory);
    ASSERT_TRUE(LoadDatabaseEngine());
    // The stubs have C++ linkage and the library is loaded privately, so a
    // plain name finds nothing in the program's own symbol space.
    for (const char* name : {"DbiInitFn", "DbiOpenTable", "DbiGetErrorString", "DbiExit"}) {
        SCOPED_TRACE(name);
        // RTLD_DEFAULT searches the global symbol scope, so a null result for each name shows that
        // neither the program nor the loaded library put it there.
        EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr);
    }
}

} // namespace
