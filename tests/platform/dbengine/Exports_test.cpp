// The engine as a whole: starting and ending, handles, error texts and error
// information, the language driver and idle time.

#include "EngineFixture.h"

using namespace enginetest;

namespace {

// This uses plain TEST because EngineTest would start the engine. Before init, calls report
// errNotInitialized. A wrong interface version and the {4, 0, 0} environment are both refused.
// Init succeeds once and a second init is refused. DbiExit succeeds once and the next call reports
// not initialized again.
TEST(ExportsTest, NothingWorksBeforeTheEngineIsStarted)
{
    DbiSessionHandle session = nullptr;
    EXPECT_EQ(DbiStartSession(nullptr, &session, nullptr), dbi::errNotInitialized);
    EXPECT_EQ(DbiUseIdleTime(), dbi::errNotInitialized);
    EXPECT_EQ(DbiExit(), dbi::errNotInitialized);
    EXPECT_EQ(DbiInitFn(200, nullptr), dbi::errInterfaceVersion);
    DbiEnv tooSmall{4, 0, 0};
    EXPECT_EQ(DbiInitFn(dbi::interfaceVersion, &tooSmall), dbi::errInvalidParameter);
    ASSERT_EQ(DbiInitFn(dbi::interfaceVersion, nullptr), dbi::ok);
    EXPECT_EQ(DbiInitFn(dbi::interfaceVersion, nullptr), dbi::errAlreadyInitialized);
    EXPECT_EQ(DbiUseIdleTime(), dbi::ok);
    ASSERT_EQ(DbiExit(), dbi::ok);
    EXPECT_EQ(DbiExit(), dbi::errNotInitialized);
}

// This fixture uses EngineTest's started engine and database unchanged.
class ExportsSessionTest : public EngineTest {};

// Closing clears the caller's variable, but a copied stale handle is still refused. A null handle
// gives errInvalidHandle, while a null pointer to a handle gives errInvalidParameter.
TEST_F(ExportsSessionTest, ClosedAndForeignHandlesAreRefused)
{
    ASSERT_EQ(create(numbersLayout()), dbi::ok);
    DbiCursorHandle cursor = nullptr;
    ASSERT_EQ(DbiOpenTable(db, "NUMBERS.DB", nullptr, nullptr, nullptr, 0, dbi::openReadWrite, dbi::shareShared,
                           dbi::xltField, false, nullptr, &cursor),
              dbi::ok);
    DbiCursorHandle stale = cursor;
    ASSERT_EQ(DbiCloseCursor(&cursor), dbi::ok);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(DbiSetToBegin(stale), dbi::errInvalidHandle);
    EXPECT_EQ(DbiCloseCursor(&stale), dbi::errInvalidHandle);
    EXPECT_EQ(DbiSetToBegin(nullptr), dbi::errInvalidHandle);
    EXPECT_EQ(DbiCloseCursor(nullptr), dbi::errInvalidParameter);
    // The address of a local variable, cast to a database or session handle, is refused rather
    // than used.
    auto* forged = reinterpret_cast<DbiDatabaseHandle>(&stale);
    EXPECT_EQ(DbiSetDirectory(forged, "."), dbi::errInvalidHandle);
    EXPECT_EQ(DbiCloseSession(reinterpret_cast<DbiSessionHandle>(&stale)), dbi::errInvalidHandle);
    EXPECT_EQ(DbiSetDirectory(db, dir.file("missing").c_str()), dbi::errNoSuchDirectory);
    // Exclusive sharing is refused as not supported. The failed open leaves cursor null, as
    // checked below.
    EXPECT_EQ(DbiOpenTable(db, "NUMBERS.DB", nullptr, nullptr, nullptr, 0, dbi::openReadWrite, dbi::shareExclusive,
                           dbi::xltField, false, nullptr, &cursor),
              dbi::errNotSupported);
    EXPECT_EQ(DbiOpenTable(db, "NUMBERS.DB", nullptr, "NO SUCH", nullptr, 0, dbi::openReadWrite, dbi::shareShared,
                           dbi::xltField, false, nullptr, &cursor),
              dbi::errNoSuchIndex);
    EXPECT_EQ(cursor, nullptr);
}

TEST_F(ExportsSessionTest, ClosingADatabaseClosesAndCommitsItsCursors)
{
    ASSERT_EQ(create(numbersLayout()), dbi::ok);
    Table table(db, "NUMBERS.DB");
    ASSERT_EQ(table.appendNumber(1), dbi::ok);
    // Closing the database invalidates the Table's cursor and commits the appended row.
    ASSERT_EQ(DbiCloseDatabase(&db), dbi::ok);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(DbiSetToBegin(table.cursor), dbi::errInvalidHandle);
    // Clearing the cursor stops Table's destructor from closing a handle that is already gone.
    table.cursor = nullptr;
    ASSERT_EQ(DbiOpenDatabase(nullptr, nullptr, dbi::openReadWrite, dbi::shareShared, nullptr, 0, nullptr, nullptr, &db),
              dbi::ok);
    ASSERT_EQ(DbiSetDirectory(db, dir.path().c_str()), dbi::ok);
    // Reopening the database and its directory shows the row committed by the close.
    EXPECT_EQ(Table(db, "NUMBERS.DB").walkAll(), (std::vector<std::int32_t>{1}));
}

TEST_F(ExportsSessionTest, ReadOnlyCursorsDoNotWrite)
{
    ASSERT_EQ(create(numbersLayout()), dbi::ok);
    // A read-only open reports readOnly in its properties, and appends through it fail with
    // errReadOnly.
    Table table(db, "NUMBERS.DB", dbi::openReadOnly);
    EXPECT_TRUE(table.props.readOnly);
    EXPECT_EQ(table.appendNumber(1), dbi::errReadOnly);
}

TEST(ExportsErrorTest, EveryCodeHasItsText)
{
    struct Row {
        DbiResult code;
        const char* text;
    } rows[] = {
        {dbi::ok, "Operation succeeded."},
        {dbi::errKeyViolation, "Key violation: a record with this key already exists."},
        {dbi::errEntryNotAvailable, "The database engine or this function of it is not available."},
        {dbi::errEOF, "At the end of the table."},
        {dbi::errNotATable, "The file is not a table of this database engine."},
        {0x7777, "Unknown error code 0x7777."},
    };
    // The buffer is pre-filled with 'x', so the comparison only passes if the engine writes its
    // own terminator.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        char text[128];
        std::memset(text, 'x', sizeof text);
        ASSERT_EQ(DbiGetErrorString(row.code, text), dbi::ok);
        EXPECT_STREQ(text, row.text);
    }
    // Every code from 0x2100 to 0x27FF must yield some text that fits within maxMessageLength.
    for (DbiResult code = 0x2100; code < 0x2800; ++code) {
        char text[128];
        ASSERT_EQ(DbiGetErrorString(code, text), dbi::ok);
        EXPECT_LE(std::strlen(text), dbi::maxMessageLength);
    }
    EXPECT_EQ(DbiGetErrorString(dbi::ok, nullptr), dbi::errInvalidParameter);
}

TEST_F(ExportsSessionTest, ErrorInformationNamesTheLastFailure)
{
    DbiErrorInfo info{};
    // Fetching with clear set to true empties any earlier error, so the next look reports
    // errNoErrorInfo and code 0.
    DbiGetErrorInfo(true, &info);  // forget what came before
    EXPECT_EQ(DbiGetErrorInfo(false, &info), dbi::errNoErrorInfo);
    EXPECT_EQ(info.code, 0);
    Table missing(db, "ABSENT.DB");
    ASSERT_EQ(missing.opened, dbi::errNoSuchTable);
    ASSERT_EQ(DbiGetErrorInfo(false, &info), dbi::ok);
    EXPECT_EQ(info.code, dbi::errNoSuchTable);
    EXPECT_STREQ(info.message, "The table file does not exist.");
    // The first context entry holds the full path of the missing file inside the test directory.
    EXPECT_EQ(std::string(info.context[0]), dir.file("ABSENT.DB"));
    // A look with clear set to false leaves the information in place. Clear set to true returns it
    // and then empties it.
    ASSERT_EQ(DbiGetErrorInfo(true, &info), dbi::ok) << "not cleared by the first look";
    EXPECT_EQ(DbiGetErrorInfo(false, &info), dbi::errNoErrorInfo);
    EXPECT_EQ(DbiGetErrorInfo(false, nullptr), dbi::errInvalidParameter);
}

TEST_F(ExportsSessionTest, TextPassesUnchangedThroughTheLanguageDriver)
{
    ASSERT_EQ(create(numbersLayout()), dbi::ok);
    Table table(db, "NUMBERS.DB");
    DbiLanguageDriver driver = nullptr;
    ASSERT_EQ(DbiGetLdObj(table.cursor, &driver), dbi::ok);
    const char* source = "Gr\xC3\xBC\xC3\x9F" "e";
    char target[32];
    bool loss = true;
    // A length of 0 converts the whole string, and its bytes come back unchanged with loss
    // reported as false.
    ASSERT_EQ(DbiNativeToAnsi(driver, target, source, 0, &loss), dbi::ok);
    EXPECT_STREQ(target, source);
    EXPECT_FALSE(loss);
    // A length of 3 converts only the first three bytes of the source.
    ASSERT_EQ(DbiAnsiToNative(driver, target, source, 3, nullptr), dbi::ok);
    EXPECT_STREQ(target, "Gr\xC3");
    // A forged driver handle is refused, and so is a null target buffer.
    EXPECT_EQ(DbiAnsiToNative(reinterpret_cast<DbiLanguageDriver>(&loss), target, source, 0, nullptr),
              dbi::errInvalidHandle);
    EXPECT_EQ(DbiNativeToAnsi(driver, nullptr, source, 0, nullptr), dbi::errInvalidParameter);
}

} // namespace
