#pragma once
// Streaming implode/explode coder: the LZ77 stream format every job archive
// piece is stored in. The two functions are driven entirely by the caller's
// read and write callbacks and a caller-owned work buffer; they allocate
// nothing and keep no state between calls, so streams may run one after
// another (or side by side, each with its own buffer).
//
// Stream layout
//
//   byte 0   literal mode: 0 binary (a literal is the plain 8-bit byte),
//            1 ASCII (literals from a fixed 256-entry code table)
//   byte 1   dictionary bits: 4, 5 or 6 for a 1024, 2048 or 4096-byte window
//   then     a bit stream packed least significant bit first; every code is
//            sent least significant bit first
//
//   token    0, then the literal (8 bits)                           literal
//            1, length code, its extra bits, then the distance     copy
//   length   base + extra + 2, so 2..518; 519 (code 15, extra 255) ends the stream
//   distance distance - 1 = (distance code << k) | k plain bits, where k is 2
//            for a copy of length 2 (so at most 256 back) and the dictionary
//            bits otherwise
//
// After the end code the last partial byte goes out. An empty input is the
// two header bytes and the end code: exactly four bytes.
//
// ASCII literal mode needs the format's published 256-entry literal code
// table, which this coder does not carry: both directions refuse mode 1 with
// DclResult::BadLiteralMode. Everything the program writes is binary.

#include <cstddef>
#include <cstdint>

namespace data {

// Hands up to *size bytes to the coder in `buffer` and returns how many it
// delivered; 0 means the input has ended.
using DclReadFn = unsigned (*)(std::uint8_t* buffer, unsigned* size, void* param);
// Takes the *size bytes of `buffer`.
using DclWriteFn = void (*)(std::uint8_t* buffer, unsigned* size, void* param);

enum class DclResult : int {
    Ok = 0,
    BadDictionary = 1,  // implode: size not 1024/2048/4096; explode: dictionary bits not 4..6
    BadLiteralMode = 2, // mode not 0 or 1, or the ASCII mode this coder does not carry
    TooShort = 3,       // explode: the stream cannot even hold a header and an end code
    Incomplete = 4,     // explode: input ran dry or the data is corrupt before the end code
};

enum DclLiteralMode : unsigned { kDclBinary = 0, kDclAscii = 1 };

// Scratch space for one call in either direction; the caller owns it and may
// reuse it for the next stream.
constexpr std::size_t kDclWorkBufferSize = 49152;
struct DclWorkBuffer {
    alignas(8) std::uint8_t bytes[kDclWorkBufferSize];
};

// Compresses everything the read callback delivers into one complete stream.
// The input is requested in blocks of 4096 bytes.
DclResult DclImplode(DclReadFn read, DclWriteFn write, DclWorkBuffer& work, void* param,
                     unsigned literalMode, unsigned dictionarySize);

// Decompresses one stream up to its end code. The input is requested in blocks
// of 2048 bytes; what follows the end code in the last block is left unused.
// Any byte sequence gives one of the results; the decoder never reads or
// writes outside its buffers and always comes to an end.
DclResult DclExplode(DclReadFn read, DclWriteFn write, DclWorkBuffer& work, void* param);

} // namespace data
