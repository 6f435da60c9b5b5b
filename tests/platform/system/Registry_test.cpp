/*
 * Tests a registry emulation kept in files under a store directory. The fixture points the store
 * at a fresh temporary folder and resets it with an empty string afterwards, so tests never share
 * values. Key paths compare ignoring case and ignore leading, trailing and doubled backslashes.
 * Values are typed, so a string and a DWORD never read as each other, and each root is separate.
 * Keys are created with their parents and deleted with their children. Names that could not be
 * read back are refused on write.
 */
#include "platform/system/Registry.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace reg = platform::registry;
using reg::Root;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { reg::setStoreDirectory(dir.path()); }
    void TearDown() override { reg::setStoreDirectory(""); }
    testsupport::TempDir dir;
};

TEST_F(RegistryTest, StringsAndDwordsRoundTripUnderCaseInsensitivePaths)
{
    ASSERT_TRUE(reg::writeString(Root::LocalMachine, "Software\\Borland\\Database Engine", "DLLPath", "/opt/k"));
    // 0xFFFFFFFF checks that the full unsigned 32-bit range survives storage.
    ASSERT_TRUE(reg::writeDword(Root::LocalMachine, "Software\\Microsoft\\System", "Config", 0xFFFFFFFFu));
    EXPECT_EQ(reg::readString(Root::LocalMachine, "SOFTWARE\\borland\\database engine", "dllpath"), "/opt/k");
    // Leading, doubled and trailing backslashes are ignored.
    EXPECT_EQ(reg::readString(Root::LocalMachine, "\\Software\\\\Borland\\Database Engine\\", "DLLPath"), "/opt/k");
    EXPECT_EQ(reg::readDword(Root::LocalMachine, "software\\microsoft\\system", "Config"), 0xFFFFFFFFu);
}

TEST_F(RegistryTest, MissingOrMistypedValuesAreAbsent)
{
    ASSERT_TRUE(reg::writeString(Root::CurrentUser, "Software\\K", "Text", "12"));
    ASSERT_TRUE(reg::writeDword(Root::CurrentUser, "Software\\K", "Number", 12));
    // A value of the other type reads as absent, even though the text "12" and the number 12
    // agree.
    EXPECT_FALSE(reg::readDword(Root::CurrentUser, "Software\\K", "Text"));
    EXPECT_FALSE(reg::readString(Root::CurrentUser, "Software\\K", "Number"));
    EXPECT_FALSE(reg::readString(Root::CurrentUser, "Software\\K", "Absent"));
    EXPECT_FALSE(reg::readString(Root::CurrentUser, "Software\\Absent", "Text"));
    EXPECT_FALSE(reg::readString(Root::LocalMachine, "Software\\K", "Text")) << "roots are separate";
}

TEST_F(RegistryTest, StringsKeepBlanksQuotesBackslashesAndLineEnds)
{
    const std::string awkward = "  C:\\Program Files\\\"Q\"\r\nnext line  ";
    // The empty name is the key's default value. The string mixes leading and trailing blanks,
    // quotes, backslashes and CRLF.
    ASSERT_TRUE(reg::writeString(Root::LocalMachine, "Software\\K", "", awkward));
    EXPECT_EQ(reg::readString(Root::LocalMachine, "Software\\K", ""), awkward);
    // The default value is listed under an empty name.
    EXPECT_EQ(reg::valueNames(Root::LocalMachine, "Software\\K"), std::vector<std::string>{""});
}

TEST_F(RegistryTest, KeysAreCreatedWithParentsAndDeletedWithChildren)
{
    ASSERT_TRUE(reg::createKey(Root::LocalMachine, "Software\\Quarlo\\Korvex32\\Options"));
    EXPECT_TRUE(reg::keyExists(Root::LocalMachine, "software"));
    EXPECT_TRUE(reg::keyExists(Root::LocalMachine, "Software\\Quarlo"));
    ASSERT_TRUE(reg::writeDword(Root::LocalMachine, "Software\\Quarlo\\Other", "X", 1));
    // Subkeys come back with their stored spelling, although the parent is asked for in lower
    // case.
    EXPECT_EQ(reg::subKeys(Root::LocalMachine, "Software\\quarlo"),
              (std::vector<std::string>{"Korvex32", "Other"}));

    ASSERT_TRUE(reg::deleteKey(Root::LocalMachine, "Software\\Quarlo"));
    EXPECT_FALSE(reg::keyExists(Root::LocalMachine, "Software\\Quarlo\\Korvex32\\Options"));
    EXPECT_FALSE(reg::readDword(Root::LocalMachine, "Software\\Quarlo\\Other", "X"));
    // Deleting a key takes its whole subtree but not its parent.
    EXPECT_TRUE(reg::keyExists(Root::LocalMachine, "Software"));
}

TEST_F(RegistryTest, DeleteValueLeavesTheKey)
{
    ASSERT_TRUE(reg::writeDword(Root::CurrentUser, "A", "X", 5));
    ASSERT_TRUE(reg::deleteValue(Root::CurrentUser, "a", "x"));
    EXPECT_FALSE(reg::readDword(Root::CurrentUser, "A", "X"));
    EXPECT_TRUE(reg::keyExists(Root::CurrentUser, "A"));
}

TEST_F(RegistryTest, NamesThatCannotBeStoredAreRefused)
{
    EXPECT_FALSE(reg::writeString(Root::CurrentUser, "A", "x=y", "v"));
    EXPECT_FALSE(reg::writeString(Root::CurrentUser, "A]\n[B", "x", "v"));
    // Refused: a name containing "=", a key path that would break out of its section header, and a
    // path made only of separators.
    EXPECT_FALSE(reg::createKey(Root::CurrentUser, "\\\\"));
    // Stored as they are, these would read back as a comment line or as the
    // key's default value, so the write would claim a value it cannot return.
    EXPECT_FALSE(reg::writeString(Root::CurrentUser, "A", ";note", "v"));
    EXPECT_FALSE(reg::writeDword(Root::CurrentUser, "A", " ;note", 1));
    ASSERT_TRUE(reg::writeString(Root::CurrentUser, "A", "", "default"));
    // "@" is refused once a default value exists, and the default stays unchanged.
    EXPECT_FALSE(reg::writeString(Root::CurrentUser, "A", "@", "other"));
    EXPECT_EQ(reg::readString(Root::CurrentUser, "A", ""), "default");
}

TEST_F(RegistryTest, StoreFollowsTheDirectoryOverride)
{
    ASSERT_TRUE(reg::writeDword(Root::LocalMachine, "A", "X", 1));
    testsupport::TempDir other;
    reg::setStoreDirectory(other.path());
    // The value written under the first directory is not visible from the second; TearDown later
    // resets the store.
    EXPECT_FALSE(reg::readDword(Root::LocalMachine, "A", "X"));
}

} // namespace
