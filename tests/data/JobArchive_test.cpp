/*
 * Exercises the job archive's backup and restore against a temporary job folder and checks the
 * volume bytes with its own parser, not the archive's reader. Local helpers implode and explode
 * whole strings through the DCL read and write callbacks, write and read little-endian fields, and
 * take apart a current-layout volume: a 12-byte version, a 260-byte name, three 16-bit fields,
 * then for each piece a 260-byte name, a 32-bit compressed size, a 32-bit offset and the stream.
 * The fixture installs a recording user interface, whose hook runs before each answer is taken,
 * and a disk-space source driven by a script; both stay installed for the fixture's life. The
 * tests cover volume splitting, the operator's questions, aborts, overwrites, damaged save sets,
 * the earlier layout, and stored names that try to leave the temporary folder.
 */
#include "data/JobArchive.h"

#include "FakeUserInterface.h"
#include "TempDir.h"
#include "app/App.h"
#include "data/Implode.h"
#include "platform/system/DiskSpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// ---------------------------------------------------------------------------
// Stream helpers over whole strings.

struct Io {
    // Io borrows the input string, which must outlive it. position counts how much the read
    // callback has handed out so far, and out gathers whatever the write callback receives.
    explicit Io(const std::string* input) : in(input) {}
    const std::string* in;
    std::size_t position = 0;
    std::string out;
};

// Copies at most *size bytes from the current position and returns the count. Once the input is
// used up the count is 0, which ends the stream. For a 10-byte input read with *size 4 the calls
// return 4, 4, 2 and then 0.
unsigned readIo(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& io = *static_cast<Io*>(param);
    const std::size_t n = std::min<std::size_t>(*size, io.in->size() - io.position);
    std::copy_n(io.in->data() + io.position, n, buffer);
    io.position += n;
    return static_cast<unsigned>(n);
}

void writeIo(std::uint8_t* buffer, unsigned* size, void* param)
{
    static_cast<Io*>(param)->out.append(reinterpret_cast<const char*>(buffer), *size);
}

// Compresses the whole string with the archive's implode in binary mode. A result other than Ok
// fails the test, but whatever output was produced is still returned.
std::string implode(const std::string& data)
{
    auto work = std::make_unique<data::DclWorkBuffer>();
    Io io{&data};
    EXPECT_EQ(data::DclImplode(readIo, writeIo, *work, &io, data::kDclBinary, 1024), data::DclResult::Ok);
    return io.out;
}

// The result pointer is optional, so only callers that check for damage need to pass one. The
// output is returned even when the explode fails.
std::string explode(const std::string& stream, data::DclResult* result = nullptr)
{
    auto work = std::make_unique<data::DclWorkBuffer>();
    Io io{&stream};
    const data::DclResult r = data::DclExplode(readIo, writeIo, *work, &io);
    if (result) *result = r;
    return io.out;
}

// ---------------------------------------------------------------------------
// Little-endian fields, written and read here independently of the archive.

void put16(std::string& s, std::uint16_t v)
{
    // The low byte is written first and the high byte second; put32 follows the same order over
    // four bytes.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

void put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Assembles `bytes` bytes starting at `at`, low byte first. The cast through unsigned char stops
// bytes above 127 from sign-extending. s.at throws past the end of the string, so a truncated
// volume fails loudly instead of reading garbage. For example, the bytes 0x34 0x12 give 0x1234.
std::uint32_t get(const std::string& s, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s.at(at + i))) << (8 * i);
    return v;
}

// Cuts or zero-pads the text to exactly size bytes. A text of size bytes or longer gets no
// terminator at all, which is what the "no terminating zero" row relies on.
std::string field(const std::string& text, std::size_t size)
{
    std::string f = text.substr(0, size);
    f.resize(size, '\0');
    return f;
}

// Reads the field up to its first zero byte. When the field has no zero, find returns npos and the
// whole field is kept.
std::string zeroTerminated(const std::string& s, std::size_t at, std::size_t size)
{
    const std::string f = s.substr(at, size);
    return f.substr(0, f.find('\0'));
}

struct Piece {
    std::string name;
    std::uint32_t size;
    std::uint32_t offset;
    std::string data; // decompressed
};

struct Volume {
    std::string version;
    std::string name;
    unsigned number, continuation, count;
    std::vector<Piece> pieces;
};

// Reads a volume of the current layout as the table in the archive header says.
Volume parseVolume(const std::string& bytes)
{
    // The header sits at fixed offsets: version at 0 to 11, name at 12 to 271, number at 272,
    // continuation at 274, count at 276. The first piece starts at 278. Each piece has a 268-byte
    // header (260 + 4 + 4) followed by size bytes of compressed stream.
    Volume v;
    v.version = bytes.substr(0, 12);
    v.name = zeroTerminated(bytes, 12, 260);
    v.number = get(bytes, 272, 2);
    v.continuation = get(bytes, 274, 2);
    v.count = get(bytes, 276, 2);
    std::size_t at = 278;
    for (unsigned i = 0; i < v.count; ++i) {
        Piece p;
        p.name = zeroTerminated(bytes, at, 260);
        p.size = get(bytes, at + 260, 4);
        p.offset = get(bytes, at + 264, 4);
        data::DclResult result;
        // If size runs past the end of the buffer, substr simply stops at the end, and the explode
        // then reports the short stream as a failure.
        p.data = explode(bytes.substr(at + 268, p.size), &result);
        EXPECT_EQ(result, data::DclResult::Ok) << "piece " << p.name;
        at += 268 + p.size;
        v.pieces.push_back(p);
    }
    // Any bytes left after count pieces would show that the count or a size is wrong, or that an
    // older file was not truncated.
    EXPECT_EQ(at, bytes.size()) << "bytes after the last piece";
    return v;
}

// The fixed seed makes every run produce the same bytes. Random bytes hardly compress, so this
// text fills volumes quickly.
std::string randomText(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Builds 64-byte records holding a row number, an alternating colour name and slowly varying
// bytes, so the text compresses well, unlike randomText. The result is cut to exactly n bytes,
// even in the middle of a record.
std::string tableLike(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s;
    for (unsigned row = 0; s.size() < n; ++row) {
        std::string record(64, '\0');
        record.replace(0, 4, std::to_string(row % 10000));
        record.replace(8, 7, row % 2 ? "Magenta" : "Cyan   ");
        // Each value lies between 100 and 131: 100, plus a cycle of 0 to 29, plus 0 to 2 at
        // random.
        for (int k = 0; k < 8; ++k) record[24 + 2 * k] = static_cast<char>(100 + (row + k) % 30 + rng() % 3);
        s += record;
    }
    s.resize(n);
    return s;
}

// The recording fake, with a hook that runs when a question is asked (the
// operator doing something before answering).
struct OperatorUi : testsupport::FakeUserInterface {
    // The hook runs before the recorded answer is taken, so a test can change files, such as
    // making a folder or swapping a volume, just as an operator would before clicking.
    int messageBox(const std::string& text, const std::string& caption, unsigned type) override
    {
        if (beforeAnswer) beforeAnswer();
        return FakeUserInterface::messageBox(text, caption, type);
    }
    std::function<void()> beforeAnswer;
};

// Free space as the test wants it: a script of answers, then a fixed figure.
class FakeSpace : public platform::disk::DiskSpace {
public:
    // The counter goes up first, so onQuery sees a count that includes the current call. Scripted
    // figures are used up one per call, and after that every call answers freeBytes. The removable
    // flag decides which wording the archive picks.
    std::optional<platform::disk::Space> query(const std::string& path) override
    {
        ++queries;
        if (onQuery) onQuery(path);
        std::uint64_t bytes = freeBytes;
        if (!script.empty()) {
            bytes = script.front();
            script.pop_front();
        }
        return platform::disk::Space{bytes, removable};
    }

    // One gibibyte by default, so tests that set nothing never run out of room.
    std::uint64_t freeBytes = 1u << 30;
    std::deque<std::uint64_t> script;
    bool removable = false;
    int queries = 0;
    std::function<void(const std::string&)> onQuery;
};

class JobArchiveTest : public testing::Test {
protected:
    // Builds Spring/Brochure with the five files in `files`, which are the only ones a backup
    // should store. Among them is an empty file, a compressible table and a random one. The
    // volumes go into the separate folder out.
    JobArchiveTest() : useUi(ui), useSpace(space)
    {
        job = dir.file("Spring/Brochure");
        fs::create_directories(job);
        fs::create_directories(dir.file("out"));
        files = {
            {"JOB.INI", "[Identification]\r\nJobName=Brochure\r\nProject=Spring\r\nVersion=2.52\r\n"},
            {"SHEET.DB", tableLike(60000, 1)},
            {"REFLECT.DB", randomText(9000, 2)},
            {"NOTES.TXT", std::string(3000, 'n') + "end"},
            {"EMPTY.DAT", ""},
        };
        for (const auto& [name, bytes] : files) writeFile(job + "/" + name, bytes);
        // Left out of every backup: an earlier export and a sub-folder.
        writeFile(job + "/OLD.001", "an earlier export");
        fs::create_directories(job + "/sub");
        writeFile(job + "/sub/INNER.DB", "not archived");
        // This is a base name; the volumes are this name plus ".001", ".002" and so on.
        archive = dir.file("out/BROCHURE");
    }

    // Maps the name of each regular file directly in the folder to its content, ignoring
    // sub-folders, so the result can be compared with `files`.
    std::map<std::string, std::string> folderFiles(const std::string& folder) const
    {
        std::map<std::string, std::string> result;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) result[entry.path().filename().string()] = readFile(entry.path().string());
        return result;
    }

    // Returns full paths in sorted order. With three-digit suffixes, ".001" sorts before ".002",
    // so the position in the list matches the volume number.
    std::vector<std::string> volumeFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.file("out"))) names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Each call uses a fresh CJobArchive, so no state carries over from one backup or restore to
    // the next within a test. The source is given as a wildcard pattern over the job folder.
    bool backup() { return CJobArchive().Backup(job + "/*.*", archive); }

    bool restore(const std::string& destination, ArchiveCatalogue& catalogue)
    {
        return CJobArchive().Restore(archive, destination, catalogue);
    }

    // The texts of every question asked, as "title: line1 / line2".
    std::vector<std::string> questions() const
    {
        std::vector<std::string> q;
        for (const auto& box : ui.messageBoxes) {
            std::string text = box.text;
            const auto feed = text.find('\n');
            if (feed != std::string::npos) text.replace(feed, 1, " / ");
            q.push_back(box.caption + ": " + text);
        }
        return q;
    }

    testsupport::TempDir dir;
    OperatorUi ui;
    // Members are constructed in declaration order, so each scope object is built after the fake
    // it installs and destroyed before it. useSpace and space have the same relationship.
    testsupport::ScopedUserInterface useUi;
    FakeSpace space;
    platform::disk::ScopedDiskSpace useSpace;
    std::string job;
    std::string archive;
    std::map<std::string, std::string> files;
};

} // namespace

// ---------------------------------------------------------------------------

TEST_F(JobArchiveTest, BackupWritesOneVolumeInTheDocumentedLayout)
{
    ASSERT_TRUE(backup());
    EXPECT_TRUE(ui.messageBoxes.empty());
    ASSERT_EQ(volumeFiles(), std::vector<std::string>{archive + ".001"});

    const Volume v = parseVolume(readFile(archive + ".001"));
    // The expected value is 12 bytes long: the eleven characters plus a zero byte.
    EXPECT_EQ(v.version, std::string("VERSION2.00", 12));
    // The volume records its own full path. A continuation of 0 marks it as the last volume.
    EXPECT_EQ(v.name, archive + ".001");
    EXPECT_EQ(v.number, 1u);
    EXPECT_EQ(v.continuation, 0u);
    // Every file of the folder once, whole, from offset 0; not the earlier
    // export ".001" and nothing from the sub-folder.
    ASSERT_EQ(v.count, files.size());
    std::map<std::string, std::string> stored;
    for (const Piece& p : v.pieces) {
        EXPECT_EQ(p.offset, 0u);
        // Pieces store the full source path; the "job/" prefix is stripped so the result can be
        // keyed like `files`.
        EXPECT_EQ(p.name.substr(0, job.size() + 1), job + "/") << p.name;
        stored[p.name.substr(job.size() + 1)] = p.data;
    }
    EXPECT_EQ(stored, files);

    // The archive window: title, what is done and where to.
    ASSERT_FALSE(ui.waitOpens.empty());
    EXPECT_EQ(ui.waitOpens[0].title, "Import and Export");
    EXPECT_TRUE(ui.waitOpens[0].allowAbort);
    EXPECT_EQ(ui.waitOpens[0].message1, "Backing Up");
    EXPECT_EQ(ui.waitOpens[0].message2, "to " + archive + ".001");
    // The wait window opened for the backup is closed again by the time Backup returns.
    EXPECT_FALSE(ui.waitShown);
}

TEST_F(JobArchiveTest, RestoreGivesTheFolderBackAndTheCatalogue)
{
    ASSERT_TRUE(backup());
    ArchiveCatalogue catalogue;
    const std::string destination = dir.file("Summer/Restored");
    fs::create_directories(dir.file("Summer"));
    // Only the parent folder Summer exists beforehand; the restore creates Restored itself.
    ASSERT_TRUE(restore(destination, catalogue));
    EXPECT_EQ(folderFiles(destination), files);
    // The catalogue is taken from the Identification section of the restored JOB.INI.
    EXPECT_EQ(catalogue.jobName, "Brochure");
    EXPECT_EQ(catalogue.project, "Spring");
    EXPECT_TRUE(ui.messageBoxes.empty());
    // The temporary folder beside the destination is gone again.
    EXPECT_FALSE(fs::exists(dir.file("Summer/BARTEMP")));
    EXPECT_FALSE(ui.waitShown);
}

TEST_F(JobArchiveTest, FileLargerThanAVolumeIsSplitAndRestoresByteForByte)
{
    // Every volume gets a few kilobytes: a diskette's worth in miniature.
    files["BIG.DB"] = tableLike(120000, 7) + randomText(20000, 8);
    files["HUGE.RND"] = randomText(30000, 9);
    for (const auto& [name, bytes] : files) writeFile(job + "/" + name, bytes);
    // Every disk-space query now answers 6000 bytes, so every volume must fit within 6000.
    space.freeBytes = 6000;

    ASSERT_TRUE(backup());
    EXPECT_TRUE(ui.messageBoxes.empty());
    const std::vector<std::string> names = volumeFiles();
    ASSERT_GT(names.size(), 8u);

    // Each volume fits its space; all but the last continue; the pieces of
    // each file follow each other without gap or overlap.
    std::map<std::string, std::string> rebuilt;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        char expectedName[32];
        // The volumes must be named ".001", ".002" and so on, in order, with no gaps.
        std::snprintf(expectedName, sizeof expectedName, ".%03zu", i + 1);
        EXPECT_EQ(names[i], archive + expectedName);
        const std::string bytes = readFile(names[i]);
        EXPECT_LE(bytes.size(), space.freeBytes);
        const Volume v = parseVolume(bytes);
        EXPECT_EQ(v.number, i + 1);
        // Every volume except the last carries continuation 1, and the last one carries 0.
        EXPECT_EQ(v.continuation, i + 1 < names.size() ? 1u : 0u);
        EXPECT_GE(v.count, 1u);
        for (const Piece& p : v.pieces) {
            std::string& file = rebuilt[p.name.substr(job.size() + 1)];
            // Each piece must start exactly where the bytes already rebuilt for that file end,
            // which rules out both gaps and overlaps.
            EXPECT_EQ(p.offset, file.size()) << p.name;
            file += p.data;
        }
    }
    EXPECT_EQ(rebuilt, files);

    // The restore asks for each further volume and gets them in turn.
    ui.defaultAnswer = app::id::Ok;
    ArchiveCatalogue catalogue;
    ASSERT_TRUE(restore(dir.file("Spring/Again"), catalogue));
    EXPECT_EQ(folderFiles(dir.file("Spring/Again")), files);
    const auto asked = questions();
    // Exactly one question is asked for each volume after the first.
    ASSERT_EQ(asked.size(), names.size() - 1);
    EXPECT_EQ(asked[0], "ATTENTION!: Insert the next diskette. / Diskette #2");
    EXPECT_EQ(asked.back(), "ATTENTION!: Insert the next diskette. / Diskette #" + std::to_string(names.size()));
}

TEST_F(JobArchiveTest, SmallFilesFillVolumesAndContinue)
{
    // Many small files and little room: volumes end when less than 512 bytes
    // are left for a piece, and the next volume goes on with the next file.
    files.clear();
    fs::remove_all(job);
    fs::create_directories(job);
    // Creates 40 random files of 150 to 423 bytes (150 + 39 × 7), each different.
    for (int i = 0; i < 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%02d.DAT", i);
        files[name] = randomText(150 + static_cast<std::size_t>(i) * 7, static_cast<unsigned>(i));
        writeFile(job + "/" + name, files[name]);
    }
    space.freeBytes = 2500;
    ASSERT_TRUE(backup());
    ASSERT_GT(volumeFiles().size(), 3u);
    ui.defaultAnswer = app::id::Ok;
    ArchiveCatalogue catalogue;
    ASSERT_TRUE(restore(dir.file("Spring/Small"), catalogue));
    EXPECT_EQ(folderFiles(dir.file("Spring/Small")), files);
    EXPECT_TRUE(catalogue.jobName.empty()); // no JOB.INI in this folder
}

TEST_F(JobArchiveTest, NoRoomAtTheStartAsksBeforeAnythingIsWritten)
{
    // Each row pairs a kind of medium with the question expected for it. A removable medium asks
    // for a new diskette, while a fixed disk only reports an error.
    struct Row {
        const char* name;
        bool removable;
        const char* question;
    } rows[] = {
        {"fixed disk", false, "Error: There is no space left on the destination."},
        {"removable medium", true, "ATTENTION!: There is no space left on the destination. / Insert a new diskette."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui.clearRecords();
        space.removable = row.removable;
        // The first query reports 1023 bytes, which counts as no room, so the question comes
        // before any volume exists. Later queries fall back to one gibibyte.
        space.script = {1023};
        bool volumeExistedWhenAskedAgain = true;
        // Records whether the volume file already existed when the second query, the re-measure
        // after Continue, was made. The counter has already been incremented by the time the hook
        // runs.
        space.onQuery = [&](const std::string& path) {
            if (space.queries == 2) volumeExistedWhenAskedAgain = fs::exists(path);
        };
        space.queries = 0;

        // Abort: the backup fails and nothing is written.
        ui.answers = {app::id::Cancel};
        EXPECT_FALSE(backup());
        EXPECT_EQ(questions(), std::vector<std::string>{row.question});
        EXPECT_TRUE(volumeFiles().empty());

        // Continue measures again: now there is room.
        ui.clearRecords();
        space.queries = 0;
        // The first query reports 100 bytes, so the same question is asked. After Continue, the
        // second query answers one gibibyte and the backup goes ahead.
        space.script = {100};
        ui.answers = {app::id::Ok};
        EXPECT_TRUE(backup());
        EXPECT_EQ(space.queries, 2);
        // The space is measured again before the volume is created.
        EXPECT_FALSE(volumeExistedWhenAskedAgain);
        EXPECT_EQ(questions(), std::vector<std::string>{row.question});
        // Removing the volume lets the next row start with an empty out folder, without an
        // "already exists" question.
        fs::remove(archive + ".001");
    }
}

TEST_F(JobArchiveTest, VolumeThatCannotBeCreatedIsRetriedOnContinue)
{
    archive = dir.file("later/BROCHURE"); // its folder does not exist yet
    // The first Continue retries the creation, which fails again because the folder is still
    // missing, and then Cancel ends the backup. That makes two identical questions.
    ui.answers = {app::id::Ok, app::id::Cancel};
    EXPECT_FALSE(backup());
    EXPECT_EQ(questions(), std::vector<std::string>(2, "Error: Error creating the save set."));

    // The operator makes the folder before answering Continue.
    ui.clearRecords();
    ui.answers = {app::id::Ok};
    // The folder is made just before Continue is taken, so the single retry succeeds.
    ui.beforeAnswer = [&] { fs::create_directories(dir.file("later")); };
    ASSERT_TRUE(backup());
    EXPECT_EQ(questions(), std::vector<std::string>{"Error: Error creating the save set."});
    EXPECT_EQ(parseVolume(readFile(archive + ".001")).count, files.size());
}

TEST_F(JobArchiveTest, DestinationThatCannotBeMadeFailsTheRestore)
{
    ASSERT_TRUE(backup());
    ArchiveCatalogue catalogue;
    // Neither the destination nor any of its parents exist, and the restore neither creates them
    // nor leaves anything behind.
    EXPECT_FALSE(restore(dir.file("no/such/folder/Job"), catalogue));
    EXPECT_EQ(questions(), std::vector<std::string>{"Error: Unable to restore to destination."});
    EXPECT_FALSE(fs::exists(dir.file("no")));
}

TEST_F(JobArchiveTest, ExistingVolumeIsOverwrittenOnlyWhenAgreedAndThenTruncated)
{
    // The junk is larger than the new volume will be, so any leftover tail would show up.
    const std::string junk = randomText(200000, 3);
    writeFile(archive + ".001", junk);

    ui.answers = {app::id::Cancel};
    EXPECT_FALSE(backup());
    EXPECT_EQ(questions(),
              std::vector<std::string>{"ATTENTION!: That save set already exists. / 'Continue' will overwrite it."});
    // After Cancel the existing file is still byte for byte the same.
    EXPECT_EQ(readFile(archive + ".001"), junk);

    ui.clearRecords();
    ui.answers = {app::id::Ok};
    ASSERT_TRUE(backup());
    // Nothing of the old file is left behind the new volume.
    const std::string written = readFile(archive + ".001");
    // The file is shorter than the junk, so it was truncated rather than overwritten from the
    // start. parseVolume also fails on any trailing bytes.
    EXPECT_LT(written.size(), junk.size());
    const Volume v = parseVolume(written);
    EXPECT_EQ(v.count, files.size());
    ArchiveCatalogue catalogue;
    ASSERT_TRUE(restore(dir.file("Spring/Copy"), catalogue));
    EXPECT_EQ(folderFiles(dir.file("Spring/Copy")), files);
}

TEST_F(JobArchiveTest, AbortDuringBackupKeepsWhatWasWrittenAndFails)
{
    files["BIG.DB"] = tableLike(200000, 5);
    writeFile(job + "/BIG.DB", files["BIG.DB"]);
    // With 20000 bytes per volume, the 200000-byte table needs several volumes.
    space.freeBytes = 20000;
    // A whole backup first, to know how long it runs; then Abort half way.
    ASSERT_TRUE(backup());
    // waitSteps counts the progress steps of a complete run, so aborting after half of them stops
    // the backup part way through.
    const int steps = ui.waitSteps;
    const std::size_t volumes = volumeFiles().size();
    ASSERT_GE(volumes, 3u);
    // Removing the volumes lets the second run start without an "already exists" question.
    for (const auto& name : volumeFiles()) fs::remove(name);
    ui.clearRecords();
    ui.abortWaitAfterSteps = steps / 2;

    EXPECT_FALSE(backup());
    EXPECT_TRUE(ui.messageBoxes.empty()); // the operator's own Abort needs no message
    EXPECT_FALSE(ui.waitShown);
    const auto names = volumeFiles();
    ASSERT_GE(names.size(), 2u);
    // The aborted run has no more volumes than the full run.
    EXPECT_LT(names.size(), volumes + 1);
    // The volumes finished before the Abort are complete and continue.
    const Volume first = parseVolume(readFile(names[0]));
    EXPECT_EQ(first.continuation, 1u);
    EXPECT_GE(first.count, 1u);
}

TEST_F(JobArchiveTest, AbortDuringRestoreLeavesNoDestination)
{
    files["BIG.DB"] = tableLike(200000, 6);
    writeFile(job + "/BIG.DB", files["BIG.DB"]);
    ASSERT_TRUE(backup());
    ui.clearRecords();
    // The wait window reports Abort after 10 progress steps, while the restore is still under way.
    ui.abortWaitAfterSteps = 10;
    ArchiveCatalogue catalogue;
    const std::string destination = dir.file("Spring/Aborted");
    EXPECT_FALSE(restore(destination, catalogue));
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(fs::exists(dir.file("Spring/BARTEMP")));
    EXPECT_TRUE(catalogue.jobName.empty());
}

TEST_F(JobArchiveTest, RestoreOverAnExistingFolderReplacesItsFiles)
{
    ASSERT_TRUE(backup());
    const std::string destination = dir.file("Spring/Existing");
    fs::create_directories(destination);
    writeFile(destination + "/STALE.DB", "left from before");
    writeFile(destination + "/JOB.INI", "[Identification]\r\nJobName=Old\r\n");

    ArchiveCatalogue catalogue;
    ui.answers = {app::id::Cancel};
    EXPECT_FALSE(restore(destination, catalogue));
    // An existing destination triggers a question. Cancel leaves both of its files as they were.
    EXPECT_EQ(questions(), std::vector<std::string>{"ATTENTION!: That save set already exists."});
    EXPECT_EQ(readFile(destination + "/STALE.DB"), "left from before");
    EXPECT_EQ(readFile(destination + "/JOB.INI"), "[Identification]\r\nJobName=Old\r\n");

    ui.answers = {app::id::Ok};
    ASSERT_TRUE(restore(destination, catalogue));
    // After Continue, the folder holds exactly the archived files and STALE.DB is gone.
    EXPECT_EQ(folderFiles(destination), files); // the stale file is gone
    EXPECT_EQ(catalogue.jobName, "Brochure");
}

TEST_F(JobArchiveTest, EarlierLayoutIsRead)
{
    // A volume of the earlier layout built by hand: a 71-byte header (name 65,
    // number, continuation, count) and 73-byte piece headers (name 65, size, offset).
    const std::string ini = "[Identification]\r\nJobName=Legacy\r\nProject=Old Times\r\n";
    const std::string table = tableLike(5000, 4);
    const std::string first = table.substr(0, 3000), rest = table.substr(3000);
    // The name field is 65 bytes, and the three 16-bit fields bring the header to 71 bytes. Each
    // piece header is 65 + 4 + 4 = 73 bytes.
    std::string volume = field("A:\\LEGACY.001", 65);
    put16(volume, 1);
    put16(volume, 0);
    put16(volume, 3);
    // SHEET.DB is split at byte 3000, and its second piece has offset 3000, so the restore must
    // join both pieces into one file. The stored names use backslashed drive paths.
    for (const auto& [name, offset, data] :
         {std::tuple{std::string("C:\\JOBS\\LEGACY\\JOB.INI"), 0u, ini},
          std::tuple{std::string("C:\\JOBS\\LEGACY\\SHEET.DB"), 0u, first},
          std::tuple{std::string("C:\\JOBS\\LEGACY\\SHEET.DB"), 3000u, rest}}) {
        const std::string stream = implode(data);
        volume += field(name, 65);
        put32(volume, static_cast<std::uint32_t>(stream.size()));
        put32(volume, offset);
        volume += stream;
    }
    ASSERT_EQ(volume.substr(0, 71).size(), 71u);
    writeFile(archive + ".001", volume);

    ArchiveCatalogue catalogue;
    ASSERT_TRUE(restore(dir.file("Spring/Legacy"), catalogue));
    // Only the last part of each backslashed name is kept in the restored folder.
    EXPECT_EQ(folderFiles(dir.file("Spring/Legacy")),
              (std::map<std::string, std::string>{{"JOB.INI", ini}, {"SHEET.DB", table}}));
    EXPECT_EQ(catalogue.jobName, "Legacy");
    EXPECT_EQ(catalogue.project, "Old Times");
}

// A current-layout volume with the given pieces (name, offset, data).
static std::string buildVolume(const std::vector<std::tuple<std::string, std::uint32_t, std::string>>& pieces,
                               unsigned number = 1, unsigned continuation = 0)
{
    // Writes the header layout that parseVolume reads, with a fixed volume name. By default the
    // number and continuation mark a single, last volume.
    std::string v = field("VERSION2.00", 12) + field("/out/X.001", 260);
    put16(v, static_cast<std::uint16_t>(number));
    put16(v, static_cast<std::uint16_t>(continuation));
    put16(v, static_cast<std::uint16_t>(pieces.size()));
    for (const auto& [name, offset, data] : pieces) {
        const std::string stream = implode(data);
        v += field(name, 260);
        put32(v, static_cast<std::uint32_t>(stream.size()));
        put32(v, offset);
        v += stream;
    }
    return v;
}

TEST_F(JobArchiveTest, PieceNamesNeverLeaveTheTemporaryFolder)
{
    // restoredAs names the file the payload must end up as. A null value means the restore must
    // refuse the whole save set.
    struct Row {
        const char* name;
        std::string stored;
        const char* restoredAs; // null: refused as unreadable
    } rows[] = {
        {"windows path", "C:\\JOBS\\X\\SHEET.DB", "SHEET.DB"},
        {"climbing out, backslashes", "..\\..\\..\\evil.db", "evil.db"},
        {"climbing out, slashes", "../../evil.db", "evil.db"},
        {"absolute", "/etc/evil.db", "evil.db"},
        {"dot dot", "..", nullptr},
        {"dot dot at the end", "C:\\JOBS\\..", nullptr},
        {"dot", "/tmp/.", nullptr},
        {"ends in a separator", "C:\\JOBS\\", nullptr},
        {"empty", "", nullptr},
        {"no terminating zero", std::string(260, 'A'), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui.clearRecords();
        const std::string parent = dir.file(std::string("names/") + row.name);
        fs::create_directories(parent);
        // The JOB.INI piece comes first, so a successful restore leaves exactly two files.
        std::string volume = buildVolume({{"JOB.INI", 0, "[Identification]\r\nJobName=N\r\n"}, {"X", 0, "payload"}});
        // Put the stored name in place of "X", byte for byte, terminator or not.
        const std::size_t at = volume.find(field("X", 260));
        ASSERT_NE(at, std::string::npos);
        // The 260-byte field is replaced in place. In the "no terminating zero" row the field is
        // filled entirely with 'A' and has no zero byte.
        volume.replace(at, 260, field(row.stored, 260));
        writeFile(archive + ".001", volume);

        ArchiveCatalogue catalogue;
        const std::string destination = parent + "/Job";
        const bool ok = restore(destination, catalogue);
        if (row.restoredAs) {
            ASSERT_TRUE(ok);
            EXPECT_EQ(readFile(destination + "/" + row.restoredAs), "payload");
            EXPECT_EQ(folderFiles(destination).size(), 2u);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(questions(), std::vector<std::string>{"Error: Unable to read the save set file."});
            EXPECT_FALSE(fs::exists(destination));
        }
        // Nothing was placed anywhere but a destination "names/<row>/Job".
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            if (entry.path().filename() != "evil.db") continue;
            EXPECT_EQ(entry.path().parent_path().filename(), "Job") << entry.path();
            EXPECT_EQ(entry.path().parent_path().parent_path().parent_path(), fs::path(dir.file("names")));
        }
        EXPECT_FALSE(fs::exists(parent + "/BARTEMP"));
    }
}

TEST_F(JobArchiveTest, DamagedSaveSetsAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(backup());
    const std::string good = readFile(archive + ".001");
    const std::string destination = dir.file("Spring/Damaged");

    struct Row {
        const char* name;
        std::function<void()> damage;
        const char* question;
    } rows[] = {
        {"missing", [&] { fs::remove(archive + ".001"); }, "ATTENTION!: The save set file was not found."},
        {"cut in a stream", [&] { writeFile(archive + ".001", good.substr(0, good.size() / 2)); },
         "Error: Unable to read the save set file."},
        {"cut in the header", [&] { writeFile(archive + ".001", good.substr(0, 100)); },
         "Error: Unable to read the save set file."},
        {"no pieces",
         [&] {
             // Keeps only the 278-byte header and zeroes the count at bytes 276 and 277.
             std::string bad = good.substr(0, 278);
             bad[276] = bad[277] = 0;
             writeFile(archive + ".001", bad);
         },
         "Error: Unable to read the save set file."},
        {"corrupt stream",
         [&] {
             std::string bad = good;
             // Flips every seventh byte, starting two bytes into the first piece's stream (278
             // header bytes plus 268 piece-header bytes) and running to the end.
             for (std::size_t i = 278 + 268 + 2; i < bad.size(); i += 7) bad[i] = static_cast<char>(bad[i] ^ 0x5A);
             writeFile(archive + ".001", bad);
         },
         "Error: Unable to read the save set file."},
        {"second volume numbered 1",
         [&] {
             std::string bad = good;
             // Sets the low byte of the continuation field, so the only volume claims to have a
             // successor.
             bad[274] = 1; // continues on a next volume that is not there
             writeFile(archive + ".001", bad);
         },
         nullptr},
        {"a piece that does not start where its file ends",
         [&] {
             // "first part" is 10 bytes long, but the second piece claims offset 20, which leaves
             // a gap.
             writeFile(archive + ".001", buildVolume({{"A.DB", 0, "first part"}, {"A.DB", 20, "gap before me"}}));
         },
         "Error: Unable to read the save set file."},
        {"a continuation without its start",
         [&] { writeFile(archive + ".001", buildVolume({{"A.DB", 5, "no start"}})); },
         "Error: Unable to read the save set file."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The good volume is written back for each row, so one row's damage does not carry into
        // the next.
        writeFile(archive + ".001", good);
        row.damage();
        ui.clearRecords();
        // Any question is answered with Cancel; for the missing-volume row that is the request for
        // diskette #2.
        ui.answers = {app::id::Cancel};
        ArchiveCatalogue catalogue;
        EXPECT_FALSE(restore(destination, catalogue));
        if (row.question) {
            EXPECT_EQ(questions(), std::vector<std::string>{row.question});
        } else {
            EXPECT_EQ(questions(), std::vector<std::string>{"ATTENTION!: Insert the next diskette. / Diskette #2"});
        }
        EXPECT_FALSE(fs::exists(destination));
        EXPECT_FALSE(fs::exists(dir.file("Spring/BARTEMP")));
    }
}

TEST_F(JobArchiveTest, WrongNextVolumeIsAskedForAgain)
{
    // 9000 random bytes, with 6000 bytes per volume, give at least three volumes.
    files["BIG.DB"] = randomText(9000, 12);
    writeFile(job + "/BIG.DB", files["BIG.DB"]);
    space.freeBytes = 6000;
    ASSERT_TRUE(backup());
    ASSERT_GE(volumeFiles().size(), 3u);
    // Volume 3 is where volume 2 should be; the operator fetches the right one
    // when asked the second time.
    const std::string two = readFile(archive + ".002");
    // The file for volume 2 now holds volume 3.
    writeFile(archive + ".002", readFile(archive + ".003"));
    int asked = 0;
    ui.beforeAnswer = [&] {
        // On the second question the real volume 2 is put back in place.
        if (++asked == 2) writeFile(archive + ".002", two);
    };
    ui.defaultAnswer = app::id::Ok;
    ArchiveCatalogue catalogue;
    ASSERT_TRUE(restore(dir.file("Spring/Swapped"), catalogue));
    EXPECT_EQ(folderFiles(dir.file("Spring/Swapped")), files);
    const auto q = questions();
    // The wrong volume causes #2 to be asked for twice before #3 is requested.
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(q[0], "ATTENTION!: Insert the next diskette. / Diskette #2");
    EXPECT_EQ(q[1], "ATTENTION!: Insert the next diskette. / Diskette #2");
    EXPECT_EQ(q[2], "ATTENTION!: Insert the next diskette. / Diskette #3");
}

// Each row gives the title and two lines for a mode, a removable flag and the number 12. In these
// rows the number appears only for NextVolume. For NoSpace and CreateRetry, a removable medium
// changes the title to ATTENTION! and adds "Insert a new diskette.".
TEST(DisketteText, EveryMode)
{
    struct Row {
        DisketteMode mode;
        bool removable;
        const char* title;
        const char* line1;
        const char* line2;
    } rows[] = {
        {DisketteMode::Unknown, false, "Error", "Unknown", ""},
        {DisketteMode::NoSpace, true, "ATTENTION!", "There is no space left on the destination.", "Insert a new diskette."},
        {DisketteMode::NoSpace, false, "Error", "There is no space left on the destination.", ""},
        {DisketteMode::SaveSetExists, false, "ATTENTION!", "That save set already exists.", "'Continue' will overwrite it."},
        {DisketteMode::CreateRetry, true, "ATTENTION!", "Error creating the save set.", "Insert a new diskette."},
        {DisketteMode::CreateRetry, false, "Error", "Error creating the save set.", ""},
        {DisketteMode::CreateFailed, false, "Error", "Error creating the save set.", ""},
        {DisketteMode::RestoreFailed, false, "Error", "Unable to restore to destination.", ""},
        {DisketteMode::Unreadable, false, "Error", "Unable to read the save set file.", ""},
        {DisketteMode::NextVolume, true, "ATTENTION!", "Insert the next diskette.", "Diskette #12"},
        {DisketteMode::NotFound, false, "ATTENTION!", "The save set file was not found.", ""},
        {DisketteMode::OutOfMemory, false, "Error", "The system is out of memory.", ""},
        {DisketteMode::DestinationExists, false, "ATTENTION!", "That save set already exists.", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        const DisketteText t = DisketteTextFor(row.mode, row.removable, 12);
        EXPECT_EQ(t.title, row.title);
        EXPECT_EQ(t.line1, row.line1);
        EXPECT_EQ(t.line2, row.line2);
    }
}

// CopyFolderFiles copies the top-level files, dot files included, overwrites files with the same
// name and keeps others, skips sub-folders, and fails when the destination is missing. ClearFolder
// removes only top-level files, and it succeeds on a folder that does not exist.
TEST(ArchiveFolders, CopyAndClearTouchFilesOnly)
{
    testsupport::TempDir dir;
    fs::create_directories(dir.file("a/sub"));
    fs::create_directories(dir.file("b"));
    writeFile(dir.file("a/ONE.DB"), "one");
    writeFile(dir.file("a/.hidden"), "h");
    writeFile(dir.file("a/sub/DEEP.DB"), "deep");
    writeFile(dir.file("b/ONE.DB"), "old one");
    writeFile(dir.file("b/KEEP.DB"), "keep");

    EXPECT_TRUE(CopyFolderFiles(dir.file("a"), dir.file("b")));
    EXPECT_EQ(readFile(dir.file("b/ONE.DB")), "one");
    EXPECT_EQ(readFile(dir.file("b/.hidden")), "h");
    EXPECT_EQ(readFile(dir.file("b/KEEP.DB")), "keep");
    EXPECT_FALSE(fs::exists(dir.file("b/sub")));
    EXPECT_FALSE(CopyFolderFiles(dir.file("a"), dir.file("missing")));

    EXPECT_TRUE(ClearFolder(dir.file("a")));
    EXPECT_FALSE(fs::exists(dir.file("a/ONE.DB")));
    EXPECT_FALSE(fs::exists(dir.file("a/.hidden")));
    EXPECT_TRUE(fs::exists(dir.file("a/sub/DEEP.DB")));
    EXPECT_TRUE(ClearFolder(dir.file("never-made")));
}
