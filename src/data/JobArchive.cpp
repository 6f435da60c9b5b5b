/*
 * Backs a list of files up into numbered volume files (name.001, name.002, …) and restores them
 * again. Each volume holds a header and then a run of pieces; each piece is a header plus one
 * implode stream covering a span of one file, so a file can spread over several pieces and
 * volumes. Backup runs through BackupFiles, OpenVolume, AddFile, UpdateVolumeHeader and
 * CloseVolume. Restore runs through RestoreFiles, ReadVolumeHeader, ReadVolume and ExtractFile,
 * which explodes each piece into a temporary folder before the files are copied to the
 * destination. The static coder callbacks get the archive back through `param` and share its
 * counters, its open files and the sticky m_abort flag.
 */
#include "data/JobArchive.h"

#include "app/App.h"
#include "platform/system/ByteOrder.h"
#include "platform/system/DiskSpace.h"
#include "platform/system/Paths.h"
#include "platform/system/Profile.h"
#include "platform/system/TkFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Takes the first 12 bytes of every current-layout volume header; a first volume that does not
// start with these bytes is read in the earlier layout.
constexpr char kVersion[12] = "VERSION2.00"; // with its terminating zero
static_assert(sizeof kVersion == 12);

constexpr const char* kWindowTitle = "Import and Export";
constexpr const char* kBackingUp = "Backing Up";
constexpr const char* kRestoring = "Restoring";
constexpr const char* kMoving = "Moving";
constexpr const char* kTo = "to";
constexpr const char* kTempFolder = "BARTEMP";
constexpr const char* kJobIni = "JOB.INI";
// Size limit passed to the profile reader for the JobName and Project values.
constexpr std::size_t kJobIniTextSize = 260;

// A piece split over volumes is compressed again with less input when its
// stream did not fit. The blocks written before the overflow cover the input
// handed over by then, less what the compressor held back: one input block and
// its look-ahead, and some more for the stream's end.
constexpr std::uint64_t kRetreat = 4096 + 519 + 1024;

using platform::bytes::get16;
using platform::bytes::get32;
using platform::bytes::put16;
using platform::bytes::put32;

// A zero-terminated text field; the rest of the field is zeros.
void putName(std::uint8_t* field, std::size_t size, const std::string& name)
{
    // Copies at most size - 1 bytes, so the last byte always stays zero: with size 4, "ABCDE" is
    // stored as "ABC" and a zero.
    std::memset(field, 0, size);
    std::memcpy(field, name.data(), std::min(name.size(), size - 1));
}

// The text of a field, or nothing when the field holds no terminating zero.
std::optional<std::string> getName(const std::uint8_t* field, std::size_t size)
{
    // The search is bounded by the field size, so a field without a zero is never read past its
    // end.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(field, 0, size));
    if (!end) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(field), static_cast<std::size_t>(end - field));
}

// A path for a name field: as it is when it fits, else only its last part.
std::string fitName(const std::string& path)
{
    // A path shorter than kNameSize is kept whole; otherwise only its file name is kept, cut to
    // kNameSize - 1 characters so that putName still has room for the zero.
    if (path.size() < CJobArchive::kNameSize) return path;
    std::string name = platform::paths::fileNameOf(path);
    if (name.size() >= CJobArchive::kNameSize) name.resize(CJobArchive::kNameSize - 1);
    return name;
}

// The part of a stored piece name a restore may use: the name after the last
// "/" or "\". Empty when nothing safe is left, so that no name can place a
// file outside the temporary folder.
std::string restorableName(const std::string& stored)
{
    // Both separators count: "a\\b/c.DB" gives "c.DB", "dir/" gives an empty name, and "." or ".."
    // is cleared too, so ExtractFile rejects the piece.
    const auto cut = stored.find_last_of("/\\");
    std::string name = cut == std::string::npos ? stored : stored.substr(cut + 1);
    if (name == "." || name == "..") name.clear();
    return name;
}

// Splits a "|"-separated list and drops empty parts: "*.DB||*.INI|" gives "*.DB" and "*.INI", and
// an empty list gives none.
std::vector<std::string> splitPatterns(const std::string& list)
{
    std::vector<std::string> patterns;
    std::size_t start = 0;
    while (start <= list.size()) {
        // find returns npos when no "|" is left; clamping it to the size takes the last part, and
        // start then passes the end, which stops the loop.
        const std::size_t bar = std::min(list.find('|', start), list.size());
        if (bar > start) patterns.push_back(list.substr(start, bar - start));
        start = bar + 1;
    }
    return patterns;
}

} // namespace

// ---------------------------------------------------------------------------
// An open file: reads and writes that either complete or report failure.

class CJobArchive::File {
public:
    static std::unique_ptr<File> open(const std::string& path, int flags)
    {
        int fd;
        // A call interrupted by a signal is retried. The 0644 mode only takes effect when O_CREAT
        // makes a new file.
        do fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) return nullptr;
        return std::unique_ptr<File>(new File(fd));
    }
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Reads until `size` bytes or the end of the file; the count read.
    std::size_t read(void* buffer, std::size_t size)
    {
        // A short count means end of file or an error; an error sets the sticky failed_ flag,
        // which callers check through failed().
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed_ = true;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    bool write(const void* buffer, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            // A write of zero bytes is treated as a failure too, which keeps the loop from
            // spinning; the expression sets failed_ and yields false.
            if (n <= 0) return !(failed_ = true);
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool seek(std::uint64_t position)
    {
        // Succeeds only when lseek lands exactly on the requested position.
        return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
    }

    std::optional<std::uint64_t> size() const
    {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    bool truncate(std::uint64_t size) { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

    // Closes the file; false when that or an earlier read or write failed.
    bool close()
    {
        // May be called more than once, since the destructor calls it again. failed_ never resets,
        // so an earlier read or write failure still makes the final close report false.
        if (fd_ >= 0) {
            if (::close(fd_) != 0) failed_ = true;
            fd_ = -1;
        }
        return !failed_;
    }

    bool failed() const { return failed_; }

private:
    explicit File(int fd) : fd_(fd) {}
    int fd_;
    bool failed_ = false;
};

// ---------------------------------------------------------------------------
// Questions and folder helpers.

DisketteText DisketteTextFor(DisketteMode mode, bool removable, int volume)
{
    constexpr const char* attention = "ATTENTION!";
    constexpr const char* error = "Error";
    // On removable media, NoSpace and CreateRetry ask for another diskette; on a fixed disk the
    // same cases show as an error with an empty second line.
    switch (mode) {
    case DisketteMode::NoSpace:
        if (removable) return {attention, "There is no space left on the destination.", "Insert a new diskette."};
        return {error, "There is no space left on the destination.", ""};
    case DisketteMode::SaveSetExists:
        return {attention, "That save set already exists.", "'Continue' will overwrite it."};
    case DisketteMode::CreateRetry:
        if (removable) return {attention, "Error creating the save set.", "Insert a new diskette."};
        return {error, "Error creating the save set.", ""};
    case DisketteMode::CreateFailed: return {error, "Error creating the save set.", ""};
    case DisketteMode::RestoreFailed: return {error, "Unable to restore to destination.", ""};
    case DisketteMode::Unreadable: return {error, "Unable to read the save set file.", ""};
    case DisketteMode::NextVolume: {
        char line[32];
        std::snprintf(line, sizeof line, "Diskette #%i", volume);
        return {attention, "Insert the next diskette.", line};
    }
    case DisketteMode::NotFound: return {attention, "The save set file was not found.", ""};
    case DisketteMode::OutOfMemory: return {error, "The system is out of memory.", ""};
    case DisketteMode::DestinationExists: return {attention, "That save set already exists.", ""};
    case DisketteMode::Unknown: break;
    }
    return {error, "Unknown", ""};
}

bool AskDiskette(DisketteMode mode, bool removable, int volume)
{
    const DisketteText text = DisketteTextFor(mode, removable, volume);
    // True only for the Ok (Continue) answer; every caller treats any other answer as giving up.
    return GetApp()->GetUserInterface().askContinueAbort(text.title, text.line1, text.line2) == app::id::Ok;
}

bool CopyFolderFiles(const std::string& source, const std::string& target)
{
    std::error_code ec;
    bool ok = true;
    // Copies regular files only, flat and overwriting. A failing file does not stop the others but
    // makes the result false; an iteration error ends the loop and also gives false.
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) continue;
        fs::copy_file(it->path(), fs::path(target) / it->path().filename(), fs::copy_options::overwrite_existing,
                      entryError);
        if (entryError) ok = false;
    }
    return ok && !ec;
}

bool ClearFolder(const std::string& folder)
{
    std::error_code ec;
    // A folder that does not exist counts as cleared. Only entries that are not folders are
    // removed, so subfolders stay.
    if (!fs::exists(fs::symlink_status(folder, ec))) return true;
    bool ok = true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // A link is a file of its own here, whatever it points to.
        if (fs::is_directory(it->symlink_status(entryError))) continue;
        if (!fs::remove(it->path(), entryError)) ok = false;
    }
    return ok && !ec;
}

// ---------------------------------------------------------------------------

CJobArchive::CJobArchive() = default;

CJobArchive::~CJobArchive()
{
    // Both files are released before the wait window that this object opened is ended.
    m_source.reset();
    m_volume.reset();
    if (m_windowShown) GetApp()->EndWait();
}

std::string CJobArchive::VolumeName(int number) const
{
    char extension[16];
    // Volume 1 gets ".001". Numbers above 999 simply get more digits, for example ".1000"; the
    // buffer holds any 16-bit number.
    std::snprintf(extension, sizeof extension, ".%03i", number);
    return m_archiveName + extension;
}

void CJobArchive::ShowAction(const std::string& action, const std::string& file, const std::string& to)
{
    m_action = file.empty() ? action : action + " " + file;
    m_to = to.empty() ? std::string() : std::string(kTo) + " " + to;
    CApp* app = GetApp();
    // The first call opens the wait window, unless another one is already showing; later calls
    // only replace its two lines. m_windowShown records whether this object has to end the window.
    if (!m_windowShown && !app->IsWaitShown()) {
        m_windowShown = app->BeginWait(nullptr, kWindowTitle, m_action, m_to, true) != 0;
        return;
    }
    app->SetWaitMessage1(m_action);
    app->SetWaitMessage2(m_to);
}

bool CJobArchive::Pump()
{
    CApp* app = GetApp();
    // m_abort stays set until the next Backup or Restore clears it, so every later Pump also
    // returns false.
    if (!app->PumpPendingMessages()) m_abort = true; // the program is quitting
    app->AnimateWait();
    if (app->IsWaitAborted()) m_abort = true;
    return !m_abort;
}

void CJobArchive::Fail(DisketteMode mode)
{
    // Shows the message only; the answer is ignored.
    AskDiskette(mode, m_removable, m_volumeNumber);
}

// ---------------------------------------------------------------------------
// Backup.

bool CJobArchive::Backup(const std::string& fileList, const std::string& archiveName)
{
    m_archiveName = archiveName;
    m_volumeNumber = 1;
    m_abort = false;
    // nothrow allocation, so a lack of memory is reported to the operator instead of throwing.
    m_work.reset(new (std::nothrow) data::DclWorkBuffer);
    if (!m_work) {
        Fail(DisketteMode::OutOfMemory);
        return false;
    }
    ShowAction(kBackingUp, "", VolumeName(m_volumeNumber));
    bool ok = BackupFiles(fileList);
    // The source file is released and the volume is closed whatever BackupFiles returned. A close
    // failure is reported only when nothing failed before, because each earlier failure already
    // showed its own message.
    m_source.reset();
    // A failed backup leaves the volume as far as its last whole piece.
    if (!CloseVolume() && ok) {
        Fail(DisketteMode::CreateFailed);
        ok = false;
    }
    m_work.reset();
    if (m_windowShown) GetApp()->EndWait();
    m_windowShown = false;
    return ok;
}

bool CJobArchive::BackupFiles(const std::string& fileList)
{
    // Every pattern is listed before anything is written, so that volumes
    // written meanwhile are never picked up.
    struct Entry {
        // Each entry keeps the pattern's folder, since the names returned for a pattern carry no
        // folder.
        std::string directory;
        std::string name;
    };
    std::vector<Entry> entries;
    CTkFileSystem fileSystem;
    for (const std::string& pattern : splitPatterns(fileList)) {
        const std::string directory = platform::paths::directoryOf(pattern);
        std::vector<std::string> names = fileSystem.GetFileList(pattern, CTkFileSystem::kArchive, false, false);
        // Sorted so that files go into the archive in the same order on every run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".001") == 0) continue; // an earlier export
            std::error_code ec;
            // Only regular files are archived; folders and other entries that match the pattern
            // are skipped.
            if (!fs::is_regular_file(platform::paths::join(directory, name), ec)) continue;
            entries.push_back({directory, name});
        }
    }

    // OpenVolume has already asked the operator about any failure, so no message is added here.
    if (!OpenVolume(m_archiveName)) return false;
    for (const Entry& entry : entries) {
        // AddFile advances offset after each partial piece; the loop ends when the whole file is
        // stored or something fails.
        std::uint32_t offset = 0;
        for (;;) {
            const AddResult result = AddFile(entry.directory, entry.name, offset);
            if (result == AddResult::Failed) return false;
            if (result == AddResult::Done) break;
            if (result == AddResult::Partial) continue; // the rest goes in the room still left
            // The volume is full: close it and go on with the file on the next.
            if (!UpdateVolumeHeader()) {
                // The full volume's header is rewritten with its final piece count and the
                // continuation flag that AddFile set, before the volume is closed.
                Fail(DisketteMode::CreateFailed);
                return false;
            }
            // Volume numbers are stored in 16 bits, so 65535 is the last volume that can be
            // opened.
            if (!CloseVolume() || m_volumeNumber == std::numeric_limits<std::uint16_t>::max()) {
                Fail(DisketteMode::CreateFailed);
                return false;
            }
            ++m_volumeNumber;
            if (!OpenVolume(m_archiveName)) return false;
        }
        if (m_abort) return false;
    }
    // The last volume's header goes out with continuation 0, which OpenVolume set, and this is
    // what stops a restore.
    if (!UpdateVolumeHeader()) {
        Fail(DisketteMode::CreateFailed);
        return false;
    }
    return true;
}

bool CJobArchive::OpenVolume(const std::string& archiveName)
{
    m_archiveName = archiveName;
    // The volume file name is the archive name plus the volume number's extension.
    const std::string path = VolumeName(m_volumeNumber);

    // Room for a header and a piece at least; the operator makes room or
    // changes the medium. A failing query keeps the previous figures.
    for (;;) {
        // A failed space query leaves m_free and m_removable as they were, so the check below uses
        // the previous figures.
        if (const auto space = platform::disk::querySpace(path)) {
            m_free = static_cast<double>(space->freeBytes);
            m_removable = space->removable;
        }
        // The loop repeats until there is room for at least a header and a minimal piece, or until
        // the operator aborts.
        if (m_free >= kMinVolumeSpace) break;
        if (!AskDiskette(DisketteMode::NoSpace, m_removable, m_volumeNumber)) return false;
    }

    m_volumeHeader = {};
    // The header stores the absolute path, reduced to its file name when it does not fit.
    m_volumeHeader.name = fitName(fs::absolute(path).string());
    m_volumeHeader.number = static_cast<std::uint16_t>(m_volumeNumber);

    // An existing volume is written anew from an empty file once the operator
    // agrees, so nothing of the old one is left behind the new data.
    bool overwriteAgreed = false;
    for (;;) {
        struct stat st {};
        // lstat also sees a link at the path, so a link counts as an existing volume too.
        const bool exists = ::lstat(path.c_str(), &st) == 0;
        if (exists && !overwriteAgreed) {
            if (!AskDiskette(DisketteMode::SaveSetExists, m_removable, m_volumeNumber)) return false;
            overwriteAgreed = true;
        }
        // A new file is created with O_EXCL. If a file appears between lstat and open, the open
        // fails and the operator is asked to retry; the next round then sees the file as existing.
        m_volume = File::open(path, exists ? O_WRONLY | O_TRUNC : O_WRONLY | O_CREAT | O_EXCL);
        if (m_volume) break;
        if (!AskDiskette(DisketteMode::CreateRetry, m_removable, m_volumeNumber)) return false;
    }

    // The header is written at once with a piece count of 0, so the pieces can follow at
    // kVolumeHeaderSize; it is rewritten once the volume is full or the backup ends.
    if (!UpdateVolumeHeader()) {
        Fail(DisketteMode::CreateFailed);
        return false;
    }
    m_free -= kVolumeHeaderSize;
    m_pieceEndPosition = kVolumeHeaderSize;
    ShowAction(kBackingUp, "", path);
    return true;
}

bool CJobArchive::UpdateVolumeHeader()
{
    std::uint8_t header[kVolumeHeaderSize];
    // Layout: 12 version bytes, the name field from byte 12, then the number, the continuation
    // flag and the piece count as 16-bit values at 272, 274 and 276. Without an open volume the
    // header is not written and the call returns false.
    std::memcpy(header, kVersion, sizeof kVersion);
    putName(header + 12, kNameSize, m_volumeHeader.name);
    put16(header + 272, m_volumeHeader.number);
    put16(header + 274, m_volumeHeader.continuation);
    put16(header + 276, m_volumeHeader.pieceCount);
    return m_volume && m_volume->seek(0) && m_volume->write(header, sizeof header);
}

bool CJobArchive::CloseVolume()
{
    // Nothing is open, so there is nothing to close.
    if (!m_volume) return true;
    // Cut what an overflowing attempt wrote past the last piece.
    const bool ok = m_volume->truncate(m_pieceEndPosition) && m_volume->close();
    // Truncating to m_pieceEndPosition drops anything past the last completed piece, such as the
    // remains of an overflowing attempt or an unfinished piece after a failure.
    m_volume.reset();
    return ok;
}

CJobArchive::AddResult CJobArchive::AddFile(const std::string& directory, const std::string& name,
                                            std::uint32_t& offset)
{
    // Before anything is written: when less than kMinPieceSpace is left, the continuation flag is
    // set so the restore asks for another volume.
    if (m_free < kMinPieceSpace) {
        m_volumeFull = true;
        m_volumeHeader.continuation = 1;
        return AddResult::VolumeFull;
    }

    const std::string path = platform::paths::join(directory, name);
    // The file is opened again for every piece, and its size is read each time.
    m_source = File::open(path, O_RDONLY);
    const auto size = m_source ? m_source->size() : std::nullopt;
    // The header fields hold 32-bit sizes and offsets and a 16-bit piece count; a file or volume
    // beyond these limits fails the backup.
    if (!size || *size > std::numeric_limits<std::uint32_t>::max() || m_volumeHeader.pieceCount == 0xFFFF) {
        Fail(DisketteMode::CreateFailed);
        return AddResult::Failed;
    }
    // If the file has shrunk below offset, start is clamped to its size and the piece is empty.
    const std::uint64_t start = std::min<std::uint64_t>(offset, *size);
    const std::uint64_t remaining = *size - start;

    ++m_volumeHeader.pieceCount;
    // The piece header is written first with size 0; the real size is filled in at 719 after
    // compression.
    m_pieceHeader = {fitName(path), 0, static_cast<std::uint32_t>(start)};
    m_volumeFull = false;
    // The new piece starts right after the last completed one, over any bytes left by an
    // overflowing attempt.
    m_pieceHeaderPosition = m_pieceEndPosition;
    const std::uint64_t dataStart = m_pieceHeaderPosition + kPieceHeaderSize;

    std::uint8_t header[kPieceHeaderSize];
    putName(header, kNameSize, m_pieceHeader.name);
    put32(header + 260, 0);
    put32(header + 264, m_pieceHeader.offset);
    if (!m_volume->seek(m_pieceHeaderPosition) || !m_volume->write(header, sizeof header)) {
        Fail(DisketteMode::CreateFailed);
        return AddResult::Failed;
    }
    m_free -= kPieceHeaderSize;
    ShowAction(kBackingUp, name, VolumeName(m_volumeNumber));

    // The whole rest of the file when its stream fits the volume. Otherwise
    // the piece takes less: first about what the blocks that did fit covered,
    // at worst as much as fits even stored as literals (9 bits a byte, plus
    // the header and the end code), so every attempt ends.
    const std::uint64_t budget = m_free > 0 ? static_cast<std::uint64_t>(m_free) : 0;
    // Worst case of nine bits per literal byte, after the two header bytes and 23 bits for the end
    // code. With a budget of 1000: (8 × 998 − 23) / 9 = 884 bytes, and 884 × 9 + 23 = 7979 bits,
    // which is no more than the 7984 bits available.
    const std::uint64_t surelyFits = budget > 5 ? (8 * (budget - 2) - 23) / 9 : 0;
    std::uint64_t limit = remaining;
    for (;;) {
        // Each attempt moves both files forward, so both are seeked back before a retry.
        if (!m_source->seek(start) || !m_volume->seek(dataStart)) {
            Fail(DisketteMode::CreateFailed);
            return AddResult::Failed;
        }
        if (!CompressPiece(budget, limit)) {
            if (!m_abort) Fail(DisketteMode::CreateFailed);
            return AddResult::Failed;
        }
        // Without an overflow, the stream fits with its end code and the current limit stands.
        if (!m_overflow) break;
        if (limit <= surelyFits) { // cannot happen: such a piece always fits
            Fail(DisketteMode::CreateFailed);
            return AddResult::Failed;
        }
        // Example: with limit 100000, m_handedAtFit 60000 and a surelyFits value below that, the
        // next limit is max(surelyFits, min(99999, 60000 − 5639)) = 54361. Since each new limit is
        // at least one smaller, the retries end.
        const std::uint64_t covered = m_handedAtFit > kRetreat ? m_handedAtFit - kRetreat : 0;
        limit = std::max(surelyFits, std::min(limit - 1, covered));
    }

    // m_written is at most the budget, since WriteForImplode refuses any block that would go past
    // it.
    m_pieceHeader.size = static_cast<std::uint32_t>(m_written);
    m_free -= static_cast<double>(m_written);
    m_pieceEndPosition = dataStart + m_written;
    // The same header buffer is rewritten with the real size, and the volume is left positioned at
    // the piece end.
    put32(header + 260, m_pieceHeader.size);
    const bool rewritten = m_volume->seek(m_pieceHeaderPosition) && m_volume->write(header, sizeof header) &&
                           m_volume->seek(m_pieceEndPosition);
    m_source.reset();
    if (!rewritten) {
        Fail(DisketteMode::CreateFailed);
        return AddResult::Failed;
    }
    if (!m_sourceEnded && m_handed < remaining) {
        // The piece ends where its data ends; the file goes on from there, in
        // a further piece while the volume has room, else on the next volume.
        offset = static_cast<std::uint32_t>(start + m_handed);
        // A file of 200000 bytes compressed with a limit of 54361 returns Partial with offset
        // 54361. The next call either fits more on this volume or returns VolumeFull.
        return AddResult::Partial;
    }
    return AddResult::Done;
}

bool CJobArchive::CompressPiece(std::uint64_t budget, std::uint64_t limit)
{
    // Resets every per-attempt counter, so each retry in AddFile starts from zero.
    m_budget = budget;
    m_limit = limit;
    m_handed = m_written = m_handedAtFit = 0;
    m_overflow = m_sourceEnded = m_ioFailed = false;
    const data::DclResult result =
        data::DclImplode(ReadForImplode, WriteForImplode, *m_work, this, data::kDclBinary, kDictionarySize);
    // An overflow is not a failure here; AddFile checks m_overflow on its own.
    return result == data::DclResult::Ok && !m_abort && !m_ioFailed;
}

unsigned CJobArchive::ReadForImplode(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& a = *static_cast<CJobArchive*>(param);
    a.Pump();
    // Returning 0 ends the coder's input, so after an abort, an overflow or an error the stream
    // closes with no more data.
    if (a.m_abort || a.m_overflow || a.m_ioFailed) return 0;
    // m_handed never exceeds m_limit, so this difference cannot wrap.
    const std::uint64_t want = std::min<std::uint64_t>(*size, a.m_limit - a.m_handed);
    if (want == 0) return 0;
    const std::size_t got = a.m_source->read(buffer, want);
    if (a.m_source->failed()) {
        a.m_ioFailed = true;
        return 0;
    }
    // The short read marks the source as ended, so AddFile stores what it got as the whole file
    // instead of another Partial.
    if (got < want) a.m_sourceEnded = true; // the file shrank since it was listed
    a.m_handed += got;
    return static_cast<unsigned>(got);
}

void CJobArchive::WriteForImplode(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& a = *static_cast<CJobArchive*>(param);
    a.Pump();
    // After an overflow, later blocks are dropped as well, so the volume keeps only a prefix of
    // the stream.
    if (a.m_abort || a.m_overflow || a.m_ioFailed) return;
    // The block would go past the room left on the volume.
    if (a.m_written + *size > a.m_budget) {
        a.m_overflow = true; // nothing of this block is written
        return;
    }
    if (!a.m_volume->write(buffer, *size)) {
        a.m_ioFailed = true;
        return;
    }
    a.m_written += *size;
    // This records how much input had been handed over when the last block that fit was written;
    // AddFile retreats from this count.
    a.m_handedAtFit = a.m_handed;
}

// ---------------------------------------------------------------------------
// Restore.

bool CJobArchive::Restore(const std::string& archiveName, const std::string& destination,
                          ArchiveCatalogue& catalogue)
{
    m_archiveName = archiveName;
    m_volumeNumber = 1;
    m_abort = false;
    m_removable = false;
    m_work.reset(new (std::nothrow) data::DclWorkBuffer);
    if (!m_work) {
        Fail(DisketteMode::OutOfMemory);
        return false;
    }

    // Trailing slashes are stripped so that the name and folder helpers see the last component; a
    // lone "/" is kept.
    std::string target = destination;
    while (target.size() > 1 && target.back() == '/') target.pop_back();

    // Volume 1 is opened here; RestoreFiles opens every later volume itself.
    m_volume = File::open(VolumeName(1), O_RDONLY);
    if (!m_volume) {
        Fail(DisketteMode::NotFound);
        m_work.reset();
        return false;
    }
    std::uint8_t version[sizeof kVersion];
    // Volume 1 decides the layout for the whole restore. A file shorter than 12 bytes also takes
    // the earlier layout, and ReadVolumeHeader then judges whether it can be read.
    m_earlierLayout = m_volume->read(version, sizeof version) != sizeof version ||
                      std::memcmp(version, kVersion, sizeof kVersion) != 0;

    ShowAction(kRestoring, "", target);
    // The temporary folder sits beside the destination, in its parent folder.
    const std::string temp = platform::paths::join(platform::paths::directoryOf(target), kTempFolder);
    bool ok;
    const std::string targetName = platform::paths::fileNameOf(target);
    // Rejects destinations whose name is empty, ".", "..", or the temporary folder's own name.
    if (targetName.empty() || targetName == kTempFolder || targetName == "." || targetName == "..") {
        Fail(DisketteMode::RestoreFailed);
        ok = false;
    } else {
        ok = RestoreFiles(target, catalogue);
    }
    m_source.reset();
    m_volume.reset();
    // The temporary folder is emptied after every restore, and goes when empty.
    ClearFolder(temp);
    // The temporary folder is removed only if ClearFolder left it empty.
    std::error_code ec;
    fs::remove(temp, ec);
    m_work.reset();
    if (m_windowShown) GetApp()->EndWait();
    m_windowShown = false;
    return ok;
}

bool CJobArchive::RestoreFiles(const std::string& destination, ArchiveCatalogue& catalogue)
{
    const std::string temp = platform::paths::join(platform::paths::directoryOf(destination), kTempFolder);
    std::error_code ec;
    // Clearing it first means leftovers from an earlier run are never copied. create_directory
    // gives false for a folder that already exists, which is_directory then accepts.
    if (!ClearFolder(temp) || (!fs::create_directory(temp, ec) && !fs::is_directory(temp, ec))) {
        Fail(DisketteMode::RestoreFailed);
        return false;
    }
    m_tempFolder = temp;
    m_destination = destination;

    // Volume 1 is already open; every later volume is asked for and checked by its stored number.
    for (;; ++m_volumeNumber) {
        if (m_volumeNumber > 1) {
            // Asked until the right volume is there or the operator gives up.
            for (;;) {
                if (!AskDiskette(DisketteMode::NextVolume, m_removable, m_volumeNumber)) return false;
                m_volume = File::open(VolumeName(m_volumeNumber), O_RDONLY);
                // A missing, unreadable or wrong-numbered volume is closed and asked for again.
                if (m_volume && ReadVolumeHeader() && m_volumeHeader.number == m_volumeNumber) break;
                m_volume.reset();
            }
        } else if (!ReadVolumeHeader() || m_volumeHeader.number != 1) {
            Fail(DisketteMode::Unreadable);
            return false;
        }
        if (!ReadVolume()) return false;
        // This is the continuation flag that the backup set on every volume except the last.
        const bool more = m_volumeHeader.continuation != 0;
        m_volume.reset();
        if (!more) break;
        // Volume numbers are 16-bit, so no volume can follow 65535.
        if (m_volumeNumber == std::numeric_limits<std::uint16_t>::max()) {
            Fail(DisketteMode::Unreadable);
            return false;
        }
    }

    ArchiveCatalogue found;
    // JOB.INI is looked up in the temporary folder regardless of case; without it the catalogue
    // fields stay empty.
    if (const auto ini = platform::paths::findIgnoreCase(temp, kJobIni)) {
        found.jobName = platform::profile::readString(*ini, "Identification", "JobName", "", kJobIniTextSize);
        found.project = platform::profile::readString(*ini, "Identification", "Project", "", kJobIniTextSize);
    }

    // An existing destination gets the archive's files in place of its own,
    // never a mixture of both.
    if (fs::exists(fs::symlink_status(destination, ec))) {
        if (!AskDiskette(DisketteMode::DestinationExists, m_removable, m_volumeNumber)) return false;
        // After the operator confirms, an existing destination must be a folder, and its files are
        // removed before the copy.
        if (!fs::is_directory(destination, ec) || !ClearFolder(destination)) {
            Fail(DisketteMode::RestoreFailed);
            return false;
        }
    } else if (!fs::create_directory(destination, ec)) {
        Fail(DisketteMode::RestoreFailed);
        return false;
    }
    ShowAction(kMoving, "", destination);
    // Copies only the files restored to the temporary folder.
    if (!CopyFolderFiles(temp, destination)) {
        Fail(DisketteMode::RestoreFailed);
        return false;
    }
    // The caller's catalogue is changed only when the restore has succeeded.
    catalogue = found;
    return true;
}

bool CJobArchive::ReadVolumeHeader()
{
    std::uint8_t header[kVolumeHeaderSize];
    // The earlier layout has no version bytes: a name field of kEarlierNameSize is followed
    // directly by the number, continuation and piece count.
    const std::size_t size = m_earlierLayout ? kEarlierVolumeHeaderSize : kVolumeHeaderSize;
    if (!m_volume->seek(0) || m_volume->read(header, size) != size) return false;
    if (m_earlierLayout) {
        const auto name = getName(header, kEarlierNameSize);
        m_volumeHeader.name = name.value_or(std::string());
        m_volumeHeader.number = get16(header + kEarlierNameSize);
        m_volumeHeader.continuation = get16(header + kEarlierNameSize + 2);
        m_volumeHeader.pieceCount = get16(header + kEarlierNameSize + 4);
    } else {
        // The version is checked again on every volume, so a volume in another layout fails the
        // header check.
        if (std::memcmp(header, kVersion, sizeof kVersion) != 0) return false;
        const auto name = getName(header + 12, kNameSize);
        m_volumeHeader.name = name.value_or(std::string());
        m_volumeHeader.number = get16(header + 272);
        m_volumeHeader.continuation = get16(header + 274);
        m_volumeHeader.pieceCount = get16(header + 276);
    }
    // The first piece header follows directly after the volume header.
    m_pieceEndPosition = size;
    return true;
}

bool CJobArchive::ReadVolume()
{
    // A volume with no pieces counts as unreadable.
    if (m_volumeHeader.pieceCount == 0) {
        Fail(DisketteMode::Unreadable);
        return false;
    }
    // Pieces are read in order, each starting at m_pieceEndPosition as left by the one before.
    for (unsigned piece = 0; piece < m_volumeHeader.pieceCount; ++piece)
        if (!ExtractFile()) return false;
    return true;
}

bool CJobArchive::ExtractFile()
{
    std::uint8_t header[kPieceHeaderSize];
    const std::size_t headerSize = m_earlierLayout ? kEarlierPieceHeaderSize : kPieceHeaderSize;
    const std::size_t nameSize = m_earlierLayout ? kEarlierNameSize : kNameSize;
    // A piece header in either layout has the name first, then the 32-bit size and offset.
    if (!m_volume->seek(m_pieceEndPosition) || m_volume->read(header, headerSize) != headerSize) {
        Fail(DisketteMode::Unreadable);
        return false;
    }
    const auto stored = getName(header, nameSize);
    // Only the last path part is used, so a restored piece always lands directly in the temporary
    // folder.
    const std::string name = stored ? restorableName(*stored) : std::string();
    if (name.empty()) {
        Fail(DisketteMode::Unreadable);
        return false;
    }
    // The header keeps the full stored name; only the file path uses the reduced name.
    m_pieceHeader = {*stored, get32(header + nameSize), get32(header + nameSize + 4)};
    ShowAction(kRestoring, name, m_destination);

    // A file's first piece creates it; every later one must start exactly
    // where the file ends so far.
    const std::string path = platform::paths::join(m_tempFolder, name);
    // O_NOFOLLOW makes the open fail when the final path component is a link.
    if (m_pieceHeader.offset == 0) {
        m_source = File::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
        if (!m_source) {
            Fail(DisketteMode::RestoreFailed);
            return false;
        }
    } else {
        m_source = File::open(path, O_WRONLY | O_NOFOLLOW);
        const auto size = m_source ? m_source->size() : std::nullopt;
        // Example: after a first piece of 54361 bytes, the next piece must carry offset 54361; any
        // other offset, or a file that is missing, marks the archive unreadable.
        if (!size || *size != m_pieceHeader.offset || !m_source->seek(*size)) {
            m_source.reset();
            Fail(DisketteMode::Unreadable);
            return false;
        }
    }

    const std::uint64_t dataStart = m_pieceEndPosition + headerSize;
    // m_limit caps the reads at the piece's stored size, so the decoder never reads into the next
    // piece header.
    m_limit = m_pieceHeader.size;
    m_written = 0;
    m_ioFailed = m_readFailed = false;
    const data::DclResult result = data::DclExplode(ReadForExplode, WriteForExplode, *m_work, this);
    // Closed before the results are examined, so the file is released on every path; close also
    // reports write failures.
    const bool closed = m_source->close();
    m_source.reset();
    // An abort returns without a message.
    if (m_abort) return false;
    // Failures while writing restored data are reported as RestoreFailed, failures in the archive
    // as Unreadable.
    if (m_ioFailed || !closed) {
        Fail(DisketteMode::RestoreFailed);
        return false;
    }
    if (result != data::DclResult::Ok || m_readFailed) {
        Fail(DisketteMode::Unreadable);
        return false;
    }
    // The next piece follows after the stored size, not after what the decoder consumed; the
    // decoder may leave bytes after the end code unused.
    m_pieceEndPosition = dataStart + m_pieceHeader.size;
    return true;
}

unsigned CJobArchive::ReadForExplode(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& a = *static_cast<CJobArchive*>(param);
    // Returning 0 ends the input; a stream cut off before its end code then makes DclExplode
    // report Incomplete.
    if (!a.Pump() || a.m_ioFailed || a.m_readFailed) return 0;
    const std::uint64_t want = std::min<std::uint64_t>(*size, a.m_limit);
    if (want == 0) return 0;
    const std::size_t got = a.m_volume->read(buffer, want);
    if (a.m_volume->failed()) {
        a.m_readFailed = true;
        return 0;
    }
    // Counts down the stored bytes still left in this piece.
    a.m_limit -= got;
    return static_cast<unsigned>(got);
}

void CJobArchive::WriteForExplode(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& a = *static_cast<CJobArchive*>(param);
    // After an abort or a failed write, later blocks are dropped and m_written stops growing.
    if (!a.Pump() || a.m_ioFailed) return;
    if (!a.m_source->write(buffer, *size)) {
        a.m_ioFailed = true;
        return;
    }
    a.m_written += *size;
}
