#pragma once
// Job archive: a job folder's files as a "save set" of one or more volume
// files, the archive name followed by ".001", ".002", ... Each file is stored
// as one or more pieces, each piece one complete implode stream (binary
// literals, 1024-byte dictionary) of a contiguous stretch of the file; a file
// that does not fit what is left of a volume continues on the next one.
//
// Volume header, 278 bytes at the start of every volume, little-endian:
//
//   offset size
//        0   12  "VERSION2.00" and its terminating zero
//       12  260  the volume file's path as written, zero-terminated
//      272    2  volume number, the first is 1
//      274    2  1 when the save set continues on the next volume, else 0
//      276    2  number of pieces in this volume
//
// Piece, following the volume header and each other without padding:
//
//        0  260  the source file's path at backup, zero-terminated; a restore
//                uses only its last part (name and extension)
//      260    4  compressed size n of this piece
//      264    4  offset in the source file at which this piece's data starts
//      268    n  the implode stream
//
// A piece header is written with size 0 first and rewritten once its data is
// out. The pieces of a file follow each other in order, each starting where
// the one before ended, so together they give the file without gap or overlap;
// a file may have several pieces in one volume when its stream had to be cut
// short of the volume's end.
//
// An earlier layout is still read: when the first 12 bytes are not the
// version text, the volume header has 71 bytes (name 65, then the three 16-bit
// fields) and a piece header 73 (name 65, then size and offset).
//
// While a backup or restore runs, the application's please-wait dialog shows
// the archive window: title "Import and Export", what is being done with which
// file, and where to; its Abort button stops the operation. Questions about
// volumes (a full destination, an existing save set, the next diskette) go to
// the operator with Continue and Abort.

#include "data/Implode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a restore hands back: the restored "JOB.INI"'s [Identification] entries.
struct ArchiveCatalogue {
    std::string jobName;
    std::string project;
};

// ---------------------------------------------------------------------------
// The archive's questions (the core side of the volume prompt): the texts by
// mode, and the question itself, answered Continue (1) or Abort.

enum class DisketteMode : int {
    Unknown = 0,
    NoSpace = 1,         // no space left on the destination
    SaveSetExists = 2,   // a volume of that name exists: Continue overwrites it
    CreateRetry = 3,     // creating the volume failed: Continue tries again
    CreateFailed = 4,    // the save set could not be written
    RestoreFailed = 5,   // the restored files could not be put in place
    Unreadable = 6,      // the save set is not readable
    NextVolume = 7,      // insert the next volume
    NotFound = 8,        // the save set file was not found
    OutOfMemory = 9,
    DestinationExists = 11, // the destination folder exists: Continue replaces its files
};

struct DisketteText {
    std::string title;
    std::string line1;
    std::string line2;
};

// The texts for a mode; `removable` picks the diskette wording of modes 1 and
// 3, `volume` fills mode 7's "Diskette #%i".
DisketteText DisketteTextFor(DisketteMode mode, bool removable, int volume);
// Asks the operator; true for Continue.
bool AskDiskette(DisketteMode mode, bool removable, int volume);

// ---------------------------------------------------------------------------
// Folder helpers of the archive.

// Copies every file of `source` (not its folders) into `target`, replacing
// files of the same name; true when every copy succeeded.
bool CopyFolderFiles(const std::string& source, const std::string& target);
// Deletes every file of `folder` (not its folders); true when all are gone.
// A folder that does not exist is empty.
bool ClearFolder(const std::string& folder);

// ---------------------------------------------------------------------------

class CJobArchive {
public:
    static constexpr std::size_t kVolumeHeaderSize = 278;
    static constexpr std::size_t kPieceHeaderSize = 268;
    static constexpr std::size_t kEarlierVolumeHeaderSize = 71;
    static constexpr std::size_t kEarlierPieceHeaderSize = 73;
    static constexpr std::size_t kNameSize = 260;
    static constexpr std::size_t kEarlierNameSize = 65;
    static constexpr unsigned kDictionarySize = 1024;
    static constexpr double kMinVolumeSpace = 1024; // a new volume needs this much
    static constexpr double kMinPieceSpace = 512;   // a new piece needs this much

    CJobArchive();
    ~CJobArchive();
    CJobArchive(const CJobArchive&) = delete;
    CJobArchive& operator=(const CJobArchive&) = delete;

    // Writes the files matched by the "|"-separated patterns of `fileList`
    // ("/jobs/P/J/*.*") as the save set `archiveName` (volumes `archiveName`
    // ".001", ...). Folders, special files and names ending in ".001" are left
    // out. False on failure or Abort; volumes written so far stay.
    bool Backup(const std::string& fileList, const std::string& archiveName);

    // Restores the save set `archiveName` into the folder `destination`
    // through the temporary folder "BARTEMP" beside it. When the destination
    // exists the operator is asked first, and Continue replaces its files with
    // the archive's. The catalogue gets the restored JOB.INI's job name and
    // project. False on failure or Abort; the destination is then unchanged
    // unless the operator had agreed to replace it.
    bool Restore(const std::string& archiveName, const std::string& destination, ArchiveCatalogue& catalogue);

private:
    struct VolumeHeader {
        std::string name;
        std::uint16_t number = 0;
        std::uint16_t continuation = 0;
        std::uint16_t pieceCount = 0;
    };
    struct PieceHeader {
        std::string name;
        std::uint32_t size = 0;   // compressed bytes
        std::uint32_t offset = 0; // where in the file the piece's data starts
    };
    enum class AddResult {
        Done,       // the file is in the archive to its end
        Partial,    // a piece of it is; `offset` says where the rest starts
        VolumeFull, // no room for a piece: go on on the next volume
        Failed,
    };
    class File;

    // Backup steps.
    bool BackupFiles(const std::string& fileList);
    bool OpenVolume(const std::string& archiveName);
    bool UpdateVolumeHeader();
    bool CloseVolume(); // false when the volume could not be completed on disk
    AddResult AddFile(const std::string& directory, const std::string& name, std::uint32_t& offset);
    bool CompressPiece(std::uint64_t budget, std::uint64_t limit);

    // Restore steps.
    bool RestoreFiles(const std::string& destination, ArchiveCatalogue& catalogue);
    bool ReadVolumeHeader();
    bool ReadVolume();
    bool ExtractFile();

    // The archive window and the operator's Abort.
    void ShowAction(const std::string& action, const std::string& file, const std::string& to);
    bool Pump(); // false once the operator aborted
    void Fail(DisketteMode mode);

    std::string VolumeName(int number) const;

    static unsigned ReadForImplode(std::uint8_t* buffer, unsigned* size, void* param);
    static void WriteForImplode(std::uint8_t* buffer, unsigned* size, void* param);
    static unsigned ReadForExplode(std::uint8_t* buffer, unsigned* size, void* param);
    static void WriteForExplode(std::uint8_t* buffer, unsigned* size, void* param);

    std::string m_archiveName;  // without the volume extension
    bool m_removable = false;   // the destination is a removable medium
    int m_volumeNumber = 0;
    std::unique_ptr<File> m_volume;
    VolumeHeader m_volumeHeader;
    PieceHeader m_pieceHeader;
    std::unique_ptr<File> m_source; // backup: the file being compressed; restore: the file being written
    double m_free = 0;              // bytes left on the destination volume
    std::uint64_t m_pieceHeaderPosition = 0;
    std::uint64_t m_pieceEndPosition = 0;
    bool m_abort = false;
    bool m_volumeFull = false;
    bool m_earlierLayout = false;
    std::unique_ptr<data::DclWorkBuffer> m_work;
    bool m_windowShown = false;

    // One compression or decompression pass.
    std::uint64_t m_limit = 0;        // backup: source bytes this piece may take; restore: compressed bytes left
    std::uint64_t m_handed = 0;       // backup: source bytes handed to the compressor
    std::uint64_t m_budget = 0;       // backup: compressed bytes that fit the volume
    std::uint64_t m_written = 0;      // compressed (backup) or restored (restore) bytes written
    std::uint64_t m_handedAtFit = 0;  // source bytes handed when the last block that fitted was written
    bool m_overflow = false;          // a block did not fit the volume
    bool m_sourceEnded = false;       // the source file ended before the limit
    bool m_ioFailed = false;          // backup: reading the source or writing the volume failed;
                                      // restore: writing the restored file failed
    bool m_readFailed = false;        // restore: reading the volume failed
    std::string m_action;             // what the archive window shows
    std::string m_to;
    std::string m_tempFolder;         // restore: where the pieces are put together
    std::string m_destination;        // restore: the job folder restored to
};
