#pragma once
// Structured storage: the OLE compound file format in which the clipboard carries
// colours ("CF_QCB100") and other objects. A compound file is a small file system in one
// block of bytes: a root storage holding named sub-storages and streams, to any depth.
//
//   root storage
//     "CF_QCB100"            storage
//       "Name"               stream
//       "Reflectances"       storage
//         "Reflectance0"     stream
//
// A path names an element by its names from the root ({"CF_QCB100", "Reflectances",
// "Reflectance0"}); the empty path is the root. Names are UTF-8 here (UTF-16 in the file),
// at most 31 characters, without "/", "\", ":" or "!", and compare ignoring ASCII case as
// in the format's own directory.
//
// Everything works on bytes in memory: the clipboard hands over a block of bytes, and the
// copy side hands one back. No operation throws; failures are empty results.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::storage {

using Bytes = std::vector<std::uint8_t>;
using Path = std::vector<std::string>;

// A compound file read from memory.
class StorageReader {
public:
    StorageReader();
    ~StorageReader();
    StorageReader(StorageReader&&) noexcept;
    StorageReader& operator=(StorageReader&&) noexcept;
    StorageReader(const StorageReader&) = delete;
    StorageReader& operator=(const StorageReader&) = delete;

    // Parses the bytes (copied) as a compound file. False, and nothing open, when they are
    // not one; a reader that was open before is closed either way.
    bool open(const std::uint8_t* data, std::size_t size);
    bool open(const Bytes& bytes) { return open(bytes.data(), bytes.size()); }
    bool isOpen() const;

    // True when the path names a storage (the empty path: the root of an open file).
    bool hasStorage(const Path& path) const;

    // The names of the elements in a storage, in the file's order; empty when the path is
    // not a storage.
    std::vector<std::string> children(const Path& path) const;

    // The length of a stream; nullopt when the path is not a stream.
    std::optional<std::uint64_t> streamSize(const Path& path) const;

    // The first bytes of a stream, at most maxBytes (all of a shorter stream); nullopt when
    // the path is not a stream or the file is damaged where the stream lies.
    std::optional<Bytes> readStream(const Path& path, std::size_t maxBytes) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Builds a compound file in memory: storages and streams are gathered first and written
// in one pass by finish(), so they may be added in any order that names parents first.
class StorageWriter {
public:
    StorageWriter();
    ~StorageWriter();

    // Adds an empty storage, or a stream with its bytes. False, changing nothing, when the
    // parent storage has not been added, the name is already taken in it (ignoring case),
    // or the name is not a valid element name.
    bool addStorage(const Path& path);
    bool addStream(const Path& path, Bytes data);

    // The compound file's bytes; nullopt when it could not be written.
    std::optional<Bytes> finish() const;

private:
    struct Node {
        std::string name;
        bool isStorage = true;
        Bytes data;                                  // a stream's bytes
        std::vector<std::unique_ptr<Node>> children; // a storage's elements, in the order added
    };
    Node* findStorage(const Path& path);
    bool add(const Path& path, bool isStorage, Bytes data);

    Node root_;
};

// True for a name a storage element may carry (see the header comment).
bool isValidElementName(const std::string& name);

} // namespace platform::storage
