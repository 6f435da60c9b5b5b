/*
 * Tests CStringEx, which loads texts from the program's string table by numeric id and treats null
 * text as empty. It also overwrites its characters when destroyed or moved from. The last test
 * reads resources/strings.txt, decodes each line's escapes and compares the result with
 * stringTableText, so the file and the compiled table cannot drift apart.
 */
#include "app/StringEx.h"
#include "app/StringTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <sstream>
#include <string>

namespace {

TEST(StringEx, LoadsTextsByIdAndEmptyForUnknownIds)
{
    // Unknown ids give an empty text rather than an error.
    struct Row { unsigned id; const char* text; } rows[] = {
        {59011, "COLORBAR.DB"},
        {60000, "PRESS.DB"},
        {59079, "Unable to create library directory!"},
        {61299, " - Default Job"},                // a leading blank is part of the text
        {59040, "Found the following Duplicate Jobs:\n%sIgnoring one of the copies."},
        {1, ""},                                  // ids the table lacks
        {59021, ""},
        {65535, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(CStringEx(row.id).str(), row.text);
        // Starts non-empty, so the checks show LoadString returns true and replaces the old text
        // even for an unknown id.
        CStringEx loaded("previous");
        EXPECT_TRUE(loaded.LoadString(row.id));
        EXPECT_EQ(loaded.str(), row.text);
    }
}

TEST(StringEx, NullTextIsEmpty)
{
    EXPECT_TRUE(CStringEx(static_cast<const char*>(nullptr)).IsEmpty());
    CStringEx s("something");
    s.Assign(static_cast<const char*>(nullptr));
    EXPECT_TRUE(s.IsEmpty());
}

TEST(StringEx, AssignFromItsOwnText)
{
    CStringEx s("Could Not Copy File!");
    // The view points into s's own characters. Skipping the first 10 characters, "Could Not ",
    // must still leave the tail "Copy File!".
    s.Assign(std::string_view(s).substr(10));
    EXPECT_EQ(s.str(), "Copy File!");
}

// Destroying a CStringEx overwrites its characters: the text is short enough
// to live inside the object, so the object's own storage shows what is left.
TEST(StringEx, DestructionOverwritesTheText)
{
    alignas(CStringEx) unsigned char storage[sizeof(CStringEx)];
    auto* s = new (storage) CStringEx("secret");
    s->~CStringEx();
    // The raw bytes are read after the destructor ran: the six letters must be gone, with six X
    // characters in their place.
    const std::string left(reinterpret_cast<const char*>(storage), sizeof storage);
    EXPECT_EQ(left.find("secret"), std::string::npos);
    EXPECT_NE(left.find("XXXXXX"), std::string::npos);
}

TEST(StringEx, MoveLeavesNoCopyBehind)
{
    alignas(CStringEx) unsigned char storage[sizeof(CStringEx)];
    auto* source = new (storage) CStringEx("secret");
    // The move must not leave the text in the source's storage. The source is destroyed by hand
    // afterward because placement new built it.
    CStringEx target(std::move(*source));
    EXPECT_EQ(target.str(), "secret");
    const std::string left(reinterpret_cast<const char*>(storage), sizeof storage);
    EXPECT_EQ(left.find("secret"), std::string::npos);
    source->~CStringEx();
}

// Every line of the resource file reaches the program with its escapes decoded.
TEST(StringTable, HoldsEveryLineOfTheResourceFile)
{
    std::istringstream in(testsupport::readFile(testsupport::sourceDir() + "/resources/strings.txt"));
    std::string line;
    int lines = 0;
    unsigned previous = 0;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with # are skipped as comments.
        if (line.empty() || line[0] == '#') continue;
        SCOPED_TRACE(line);
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        // Each data line is a decimal id, a tab, then the text.
        const unsigned id = static_cast<unsigned>(std::stoul(line.substr(0, tab)));
        EXPECT_GT(id, previous) << "ids ascend";
        previous = id;
        std::string text;
        for (std::size_t i = tab + 1; i < line.size(); ++i) {
            if (line[i] != '\\') {
                text += line[i];
                continue;
            }
            ASSERT_LT(i + 1, line.size());
            const char c = line[++i];
            // Backslash escapes: n and t become newline and tab, and any other escaped character
            // stands for itself, so a doubled backslash gives one.
            text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        EXPECT_EQ(app::stringTableText(id), text);
        ++lines;
    }
    // The count of data lines must equal the table size, so the table holds no entries the file
    // lacks.
    EXPECT_EQ(static_cast<std::size_t>(lines), app::detail::kStringTableSize);
}

} // namespace
