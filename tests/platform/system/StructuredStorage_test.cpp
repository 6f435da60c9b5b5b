/*
 * Tests a compound-file writer and reader working on bytes in memory. StorageWriter adds storages
 * and streams by path, and each parent must exist first; finish returns the file bytes.
 * StorageReader opens such bytes and answers by path, ignoring case: whether a storage exists,
 * what it contains, how large a stream is, and up to a given number of a stream's bytes. A path
 * that misses, or names a stream where a storage is needed or the reverse, gives an empty or
 * absent result. Invalid, truncated or damaged input must fail to open or read without going out
 * of bounds.
 */
#include "platform/system/StructuredStorage.h"

#include <gtest/gtest.h>

#include <numeric>

namespace storage = platform::storage;
using storage::Bytes;
using storage::Path;

namespace {

// Copies the characters without a terminating zero, so "Process Cyan" is 12 bytes.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes counting(std::size_t n)
{
    Bytes b(n);
    // The i / 256 term shifts the pattern on each pass through 256 bytes. i = 0 gives 0, but i =
    // 256 gives (1792 + 1) mod 256 = 1, so a misplaced block shows as a mismatch.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return b;
}

// A file shaped like a clipboard colour: nested storages, small and large streams, an
// empty stream, names in mixed case.
class StructuredStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each storage is added before anything inside it, since the writer refuses a path whose
        // parent is missing.
        storage::StorageWriter w;
        ASSERT_TRUE(w.addStorage({"CF_QCB100"}));
        ASSERT_TRUE(w.addStream({"CF_QCB100", "Name"}, text("Process Cyan")));
        ASSERT_TRUE(w.addStream({"CF_QCB100", "Empty"}, {}));
        ASSERT_TRUE(w.addStorage({"CF_QCB100", "Reflectances"}));
        ASSERT_TRUE(w.addStream({"CF_QCB100", "Reflectances", "Reflectance0"}, counting(132)));
        ASSERT_TRUE(w.addStream({"Big"}, counting(10000))); // beyond the small-block limit
        const auto bytes = w.finish();
        ASSERT_TRUE(bytes);
        file = *bytes;
    }
    Bytes file;
};

} // namespace

TEST_F(StructuredStorageTest, WrittenFileReadsBack)
{
    storage::StorageReader r;
    ASSERT_TRUE(r.open(file));
    EXPECT_TRUE(r.isOpen());
    EXPECT_TRUE(r.hasStorage({}));
    EXPECT_TRUE(r.hasStorage({"CF_QCB100"}));
    EXPECT_TRUE(r.hasStorage({"CF_QCB100", "Reflectances"}));
    EXPECT_EQ(r.children({"CF_QCB100", "Reflectances"}), std::vector<std::string>{"Reflectance0"});
    auto top = r.children({"CF_QCB100"});
    // The order of children is not part of what is checked, so they are sorted first.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"Empty", "Name", "Reflectances"}));

    EXPECT_EQ(r.streamSize({"CF_QCB100", "Name"}), 12u);
    EXPECT_EQ(r.readStream({"CF_QCB100", "Name"}, 100), text("Process Cyan"));
    EXPECT_EQ(r.readStream({"CF_QCB100", "Empty"}, 100), Bytes{});
    EXPECT_EQ(r.readStream({"CF_QCB100", "Reflectances", "Reflectance0"}, 1000), counting(132));
    // Asking for 20000 bytes returns the 10000 stored.
    EXPECT_EQ(r.readStream({"Big"}, 20000), counting(10000));
}

TEST_F(StructuredStorageTest, NamesCompareIgnoringCase)
{
    storage::StorageReader r;
    ASSERT_TRUE(r.open(file));
    EXPECT_TRUE(r.hasStorage({"cf_qcb100", "REFLECTANCES"}));
    EXPECT_EQ(r.readStream({"Cf_Qcb100", "name"}, 100), text("Process Cyan"));
}

TEST_F(StructuredStorageTest, ReadsAtMostTheBytesAskedFor)
{
    storage::StorageReader r;
    ASSERT_TRUE(r.open(file));
    const auto head = r.readStream({"Big"}, 8);
    ASSERT_TRUE(head);
    const Bytes all = counting(10000);
    EXPECT_EQ(*head, Bytes(all.begin(), all.begin() + 8));
    // A limit of 0 gives an empty value, not an absent one.
    EXPECT_EQ(r.readStream({"Big"}, 0), Bytes{});
}

TEST_F(StructuredStorageTest, PathsThatNameNoSuchElement)
{
    storage::StorageReader r;
    ASSERT_TRUE(r.open(file));
    struct Row {
        const char* why;
        Path path;
    } rows[] = {
        {"missing name", {"CF_QCB100", "Missing"}},
        {"stream used as a storage", {"CF_QCB100", "Name", "Inner"}},
        {"missing top level", {"Nothing"}},
        {"prefix of a name", {"CF_QCB"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_FALSE(r.hasStorage(row.path));
        EXPECT_FALSE(r.readStream(row.path, 10));
        EXPECT_FALSE(r.streamSize(row.path));
        // The children of a path that names nothing are an empty list, not an error.
        EXPECT_TRUE(r.children(row.path).empty());
    }
    // A storage is not a stream, a stream not a storage.
    EXPECT_FALSE(r.readStream({"CF_QCB100", "Reflectances"}, 10));
    EXPECT_FALSE(r.streamSize({"CF_QCB100"}));
    // The root is a storage and cannot be read as a stream.
    EXPECT_FALSE(r.readStream({}, 10));
    EXPECT_FALSE(r.hasStorage({"CF_QCB100", "Name"}));
    EXPECT_TRUE(r.children({"CF_QCB100", "Name"}).empty());
}

TEST(StructuredStorageWriter, RefusesBadPathsAndNames)
{
    storage::StorageWriter w;
    ASSERT_TRUE(w.addStorage({"Top"}));
    ASSERT_TRUE(w.addStream({"Top", "Data"}, text("x")));
    EXPECT_FALSE(w.addStream({"Missing", "Data"}, {})) << "parent not added";
    EXPECT_FALSE(w.addStream({"Top", "Data", "Inner"}, {})) << "parent is a stream";
    EXPECT_FALSE(w.addStorage({"top"})) << "taken, ignoring case";
    EXPECT_FALSE(w.addStream({"Top", "DATA"}, {})) << "taken, ignoring case";
    EXPECT_FALSE(w.addStream({}, {})) << "no name";
    // Refused: an empty name, names with '/', '\\', ':' or '!', and a 32-character name; a
    // 31-character name is allowed next.
    for (const std::string& bad : std::vector<std::string>{"", "a/b", "a\\b", "a:b", "a!b", std::string(32, 'n')})
        EXPECT_FALSE(w.addStream({"Top", bad}, {})) << bad;
    EXPECT_TRUE(w.addStream({"Top", std::string(31, 'n')}, {}));
    EXPECT_TRUE(storage::isValidElementName("Reflectance0"));

    const auto bytes = w.finish();
    ASSERT_TRUE(bytes);
    storage::StorageReader r;
    ASSERT_TRUE(r.open(*bytes));
    EXPECT_EQ(r.children({}), std::vector<std::string>{"Top"});
    // Top holds Data and the 31-character stream; none of the refused additions were stored.
    EXPECT_EQ(r.children({"Top"}).size(), 2u);
}

TEST(StructuredStorageReader, NotACompoundFile)
{
    storage::StorageReader r;
    // A null pointer with zero length is refused like any other input that is not a compound file.
    EXPECT_FALSE(r.open(nullptr, 0));
    EXPECT_FALSE(r.open(Bytes{}));
    EXPECT_FALSE(r.open(text("just some clipboard text, not a storage")));
    EXPECT_FALSE(r.open(Bytes(4096, 0)));
    EXPECT_FALSE(r.isOpen());
    EXPECT_FALSE(r.hasStorage({}));
    EXPECT_FALSE(r.readStream({"CF_QCB100"}, 10));
}

TEST_F(StructuredStorageTest, FailedOpenClosesTheFileOpenBefore)
{
    storage::StorageReader r;
    ASSERT_TRUE(r.open(file));
    // A failed open also drops the file opened before, leaving the reader closed.
    EXPECT_FALSE(r.open(text("garbage")));
    EXPECT_FALSE(r.isOpen());
    EXPECT_FALSE(r.readStream({"CF_QCB100", "Name"}, 100));
}

TEST_F(StructuredStorageTest, MovedReaderKeepsItsFile)
{
    storage::StorageReader r;
    ASSERT_TRUE(r.open(file));
    // The reader moved to still reads the stream.
    storage::StorageReader moved = std::move(r);
    EXPECT_EQ(moved.readStream({"CF_QCB100", "Name"}, 100), text("Process Cyan"));
}

TEST_F(StructuredStorageTest, TruncatedAndDamagedFilesNeverCrash)
{
    // Every prefix length on a coarse grid, then single damaged bytes across the file: each
    // either fails to open or reads (possibly wrong) bytes, and nothing reads out of bounds.
    for (std::size_t length = 0; length < file.size(); length += 61) {
        storage::StorageReader r;
        if (r.open(file.data(), length)) {
            (void)r.readStream({"CF_QCB100", "Reflectances", "Reflectance0"}, 1000);
            (void)r.readStream({"Big"}, 20000);
        }
    }
    for (std::size_t at = 0; at < file.size(); at += 37) {
        Bytes damaged = file;
        // XOR with 0xA5 changes the byte whatever its value.
        damaged[at] ^= 0xA5;
        storage::StorageReader r;
        if (r.open(damaged)) {
            // Also walks one level below each top-level name.
            for (const auto& name : r.children({})) (void)r.children({name});
            (void)r.readStream({"CF_QCB100", "Reflectances", "Reflectance0"}, 1000);
            (void)r.readStream({"Big"}, 20000);
        }
    }
    // Reaching this line without a crash is the pass condition.
    SUCCEED();
}
