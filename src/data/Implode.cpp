#include "data/Implode.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <new>

namespace data {
namespace {

constexpr unsigned kMinMatch = 2;
constexpr unsigned kMaxMatch = 518;
constexpr unsigned kEndLength = 519;      // code 15 with extra 255: the end of the stream
constexpr unsigned kMaxDictionary = 4096; // 6 dictionary bits
constexpr unsigned kMaxShortDistance = 256; // a 2-byte copy keeps only 2 plain distance bits

// ---------------------------------------------------------------------------
// Code tables. Values are listed as sent: least significant bit first.

struct LengthCode {
    std::uint8_t bits;      // code length
    std::uint8_t code;      // code value
    std::uint8_t extraBits; // plain bits after the code
    std::uint16_t base;     // length - 2 = base + extra value
};

constexpr LengthCode kLengthCodes[16] = {
    {3, 0x05, 0, 0},   {2, 0x03, 0, 1},   {3, 0x01, 0, 2},   {3, 0x06, 0, 3},
    {4, 0x0A, 0, 4},   {4, 0x02, 0, 5},   {4, 0x0C, 0, 6},   {5, 0x14, 0, 7},
    {5, 0x04, 1, 8},   {5, 0x18, 2, 10},  {5, 0x08, 3, 14},  {6, 0x30, 4, 22},
    {6, 0x10, 5, 38},  {6, 0x20, 6, 70},  {7, 0x40, 7, 134}, {7, 0x00, 8, 262},
};

constexpr std::uint8_t kDistanceBits[64] = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, //
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, //
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

constexpr std::uint8_t kDistanceCodes[64] = {
    0x03, 0x0D, 0x05, 0x19, 0x09, 0x11, 0x01, 0x3E, 0x1E, 0x2E, 0x0E, 0x36, 0x16, 0x26, 0x06, 0x3A,
    0x1A, 0x2A, 0x0A, 0x32, 0x12, 0x22, 0x42, 0x02, 0x7C, 0x3C, 0x5C, 0x1C, 0x6C, 0x2C, 0x4C, 0x0C,
    0x74, 0x34, 0x54, 0x14, 0x64, 0x24, 0x44, 0x04, 0x78, 0x38, 0x58, 0x18, 0x68, 0x28, 0x48, 0x08,
    0xF0, 0x70, 0xB0, 0x30, 0xD0, 0x50, 0x90, 0x10, 0xE0, 0x60, 0xA0, 0x20, 0xC0, 0x40, 0x80, 0x00,
};

// A decode table indexed by the next `Width` bits of the stream: which symbol
// starts there and how many bits its code takes. Filled from the code table at
// compile time; `complete` says every index was claimed by exactly one code,
// i.e. the codes form a complete prefix code and the table has no holes.
struct DecodeEntry {
    std::uint8_t symbol;
    std::uint8_t bits;
};

template <unsigned Width>
struct DecodeTable {
    std::array<DecodeEntry, (1u << Width)> entries{};
    bool complete = false;
};

template <unsigned Width, std::size_t N, typename BitsOf, typename CodeOf>
constexpr DecodeTable<Width> buildDecodeTable(BitsOf bitsOf, CodeOf codeOf)
{
    DecodeTable<Width> table;
    std::array<int, (1u << Width)> claims{};
    for (unsigned symbol = 0; symbol < N; ++symbol) {
        const unsigned bits = bitsOf(symbol);
        for (unsigned high = 0; high < (1u << (Width - bits)); ++high) {
            const unsigned index = codeOf(symbol) | (high << bits);
            table.entries[index] = {static_cast<std::uint8_t>(symbol), static_cast<std::uint8_t>(bits)};
            ++claims[index];
        }
    }
    table.complete = std::all_of(claims.begin(), claims.end(), [](int c) { return c == 1; });
    return table;
}

constexpr auto kLengthDecode = buildDecodeTable<7, 16>([](unsigned i) { return unsigned(kLengthCodes[i].bits); },
                                                       [](unsigned i) { return unsigned(kLengthCodes[i].code); });
constexpr auto kDistanceDecode = buildDecodeTable<8, 64>([](unsigned i) { return unsigned(kDistanceBits[i]); },
                                                         [](unsigned i) { return unsigned(kDistanceCodes[i]); });
static_assert(kLengthDecode.complete, "length codes must form a complete prefix code");
static_assert(kDistanceDecode.complete, "distance codes must form a complete prefix code");

// Length - 2 (0..517) to its length code index.
constexpr std::array<std::uint8_t, kEndLength - 1> kLengthIndex = [] {
    std::array<std::uint8_t, kEndLength - 1> index{};
    for (unsigned code = 0; code < 16; ++code) {
        const unsigned first = kLengthCodes[code].base;
        const unsigned count = 1u << kLengthCodes[code].extraBits;
        for (unsigned v = first; v < first + count && v < index.size(); ++v) index[v] = static_cast<std::uint8_t>(code);
    }
    return index;
}();

constexpr unsigned lowMask(unsigned bits) { return (1u << bits) - 1; }

// ---------------------------------------------------------------------------
// Compressor.
//
// The window holds the dictionary behind the current position, the current
// input block and the look-ahead that the longest match and the deferred match
// one position later need; it slides down in steps of 256 bytes.
//
// Two kinds of hash chain find earlier occurrences:
//   - every position is entered in a chain keyed by its first three bytes; it
//     finds the copies of 3 bytes and more. Chains hold window positions and
//     are shifted down with the window.
//   - every position is also entered in a chain keyed by its first two bytes
//     that reaches back only 256 bytes (the farthest a 2-byte copy may go); it
//     finds the nearest 2-byte copy when there is no longer one. Its links are
//     distances kept by position modulo 256, which the 256-byte slide steps
//     leave in place.
// Both chains run from the newest position to the oldest, so only a strictly
// longer candidate replaces the best: among equal lengths the nearest wins.
// The 3-byte walk stops after kMaxCandidates candidates: in job tables long
// runs and repeated records put thousands of positions on one chain, and the
// nearest few dozen hold the best match all but always (on the benchmark
// corpora the streams come out the same size as with the full walk).

constexpr unsigned kInputBlock = 4096;
constexpr unsigned kLookahead = kMaxMatch + 1;
constexpr unsigned kSlideStep = 256;
constexpr unsigned kWindowSize = kMaxDictionary + (kSlideStep - 1) + kInputBlock + kLookahead;
constexpr unsigned kHash3Bits = 13;
constexpr unsigned kHash2Bits = 10; // its chain is at most 256 long anyway
constexpr std::uint16_t kNoPosition = 0xFFFF;
constexpr unsigned kOutputBlock = 2048;
constexpr unsigned kDeferBelow = 8;       // a shorter match is weighed against the one a byte later
constexpr unsigned kMaxCandidates = 96;   // 3-byte chain entries examined per position
static_assert(kWindowSize < kNoPosition);
static_assert(kMaxShortDistance == kSlideStep);

struct ImplodeState {
    std::uint8_t window[kWindowSize];
    std::uint16_t head3[1u << kHash3Bits]; // newest position of each 3-byte key
    std::uint16_t prev3[kWindowSize]; // the next older position with the same 3-byte key
    std::uint16_t head2[1u << kHash2Bits]; // newest position of each 2-byte key
    std::uint16_t back2[kSlideStep];  // by position % 256: distance to the next older one, 0 none
    std::uint8_t out[kOutputBlock + 8];
};

struct Match {
    unsigned length = 0;
    unsigned distance = 0;
};

class Imploder {
public:
    Imploder(ImplodeState& state, DclReadFn read, DclWriteFn write, void* param, unsigned dictionaryBits)
        : s_(state), read_(read), write_(write), param_(param), dictionaryBits_(dictionaryBits),
          dictionarySize_(64u << dictionaryBits)
    {
        std::fill(std::begin(s_.head3), std::end(s_.head3), kNoPosition);
        std::fill(std::begin(s_.head2), std::end(s_.head2), kNoPosition);
    }

    void run(unsigned literalMode)
    {
        s_.out[0] = static_cast<std::uint8_t>(literalMode);
        s_.out[1] = static_cast<std::uint8_t>(dictionaryBits_);
        outLength_ = 2;

        Match pending;
        bool havePending = false;
        fill();
        while (position_ < available_) {
            fill();
            const bool deferred = havePending;
            const Match match = havePending ? pending : longestMatch(position_);
            havePending = false;

            if (match.length < kMinMatch) {
                insert(position_);
                putLiteral(s_.window[position_++]);
                continue;
            }
            if (!deferred && match.length < kDeferBelow && position_ + 1 < available_) {
                insert(position_);
                const Match next = longestMatch(position_ + 1);
                if (next.length > match.length) {
                    putLiteral(s_.window[position_++]);
                    pending = next;
                    havePending = true;
                    continue;
                }
                putCopy(match);
                insertRange(position_ + 1, position_ + match.length);
            } else {
                putCopy(match);
                insertRange(position_, position_ + match.length);
            }
            position_ += match.length;
        }
        finish();
    }

private:
    // Reads until the look-ahead is full or the input has ended. Invariant on
    // return: every position below position_ is in the chains.
    void fill()
    {
        while (!ended_ && available_ - position_ < kLookahead) {
            if (available_ + kInputBlock > kWindowSize) slide();
            unsigned size = kInputBlock;
            const unsigned got = read_(s_.window + available_, &size, param_);
            if (got == 0)
                ended_ = true;
            else
                available_ += std::min(got, kInputBlock);
        }
    }

    // Drops what lies more than one dictionary behind the current position,
    // in whole slide steps.
    void slide()
    {
        const unsigned shift = (position_ - dictionarySize_) / kSlideStep * kSlideStep;
        assert(position_ >= dictionarySize_ + kSlideStep && shift > 0);
        std::memmove(s_.window, s_.window + shift, available_ - shift);
        auto moved = [shift](std::uint16_t p) -> std::uint16_t {
            return (p == kNoPosition || p < shift) ? kNoPosition : static_cast<std::uint16_t>(p - shift);
        };
        for (auto& h : s_.head3) h = moved(h);
        for (auto& h : s_.head2) h = moved(h);
        for (unsigned i = 0; i + shift < position_; ++i) s_.prev3[i] = moved(s_.prev3[i + shift]);
        position_ -= shift;
        available_ -= shift;
    }

    unsigned hash2(unsigned p) const
    {
        return ((s_.window[p] << 8 | s_.window[p + 1]) * 0x9E3779B1u) >> (32 - kHash2Bits);
    }
    unsigned hash3(unsigned p) const
    {
        return ((s_.window[p] << 16 | s_.window[p + 1] << 8 | s_.window[p + 2]) * 0x9E3779B1u) >> (32 - kHash3Bits);
    }

    void insert(unsigned p)
    {
        std::uint16_t& back = s_.back2[p % kSlideStep];
        back = 0;
        if (p + 1 < available_) {
            std::uint16_t& head = s_.head2[hash2(p)];
            if (head != kNoPosition && p - head <= kMaxShortDistance) back = static_cast<std::uint16_t>(p - head);
            head = static_cast<std::uint16_t>(p);
        }
        if (p + 2 < available_) {
            std::uint16_t& head = s_.head3[hash3(p)];
            s_.prev3[p] = head;
            head = static_cast<std::uint16_t>(p);
        } else {
            s_.prev3[p] = kNoPosition; // the last two bytes of the input start no longer copy
        }
    }

    void insertRange(unsigned from, unsigned to)
    {
        for (unsigned p = from; p < to; ++p) insert(p);
    }

    unsigned commonLength(unsigned a, unsigned b, unsigned limit) const
    {
        const std::uint8_t* x = s_.window + a;
        const std::uint8_t* y = s_.window + b;
        unsigned n = 0;
        while (n + 8 <= limit) {
            std::uint64_t u, v;
            std::memcpy(&u, x + n, 8);
            std::memcpy(&v, y + n, 8);
            if (u != v) return n + static_cast<unsigned>(__builtin_ctzll(u ^ v)) / 8;
            n += 8;
        }
        while (n < limit && x[n] == y[n]) ++n;
        return n;
    }

    // The longest earlier match within the dictionary, the nearest among equals.
    // Positions below p are in the chains, p itself and later ones are not.
    Match longestMatch(unsigned p) const
    {
        Match best;
        const unsigned limit = std::min(kMaxMatch, available_ - p);
        if (limit < kMinMatch) return best;
        const std::uint8_t* here = s_.window + p;

        if (limit > kMinMatch) {
            const unsigned oldest = p > dictionarySize_ ? p - dictionarySize_ : 0;
            unsigned bestLength = kMinMatch;
            unsigned budget = kMaxCandidates;
            for (unsigned c = s_.head3[hash3(p)]; c != kNoPosition && c >= oldest && budget; c = s_.prev3[c], --budget) {
                const std::uint8_t* there = s_.window + c;
                if (there[bestLength] != here[bestLength] || there[0] != here[0] || there[1] != here[1] ||
                    there[2] != here[2])
                    continue;
                const unsigned length = commonLength(c, p, limit);
                if (length <= bestLength) continue;
                bestLength = length;
                best = {length, p - c};
                if (length == limit) break;
            }
            if (best.length) return best;
        }

        // No copy of three or more: the nearest 2-byte one within 256 bytes.
        unsigned c = s_.head2[hash2(p)];
        if (c == kNoPosition) return best;
        while (p - c <= kMaxShortDistance) {
            if (s_.window[c] == here[0] && s_.window[c + 1] == here[1]) return {kMinMatch, p - c};
            const unsigned back = s_.back2[c % kSlideStep];
            if (back == 0 || back > c) break;
            c -= back;
        }
        return best;
    }

    void putBits(unsigned value, unsigned count)
    {
        bits_ |= static_cast<std::uint64_t>(value) << bitCount_;
        bitCount_ += count;
        if (bitCount_ >= 32) {
            const auto word = static_cast<std::uint32_t>(bits_);
            s_.out[outLength_] = static_cast<std::uint8_t>(word);
            s_.out[outLength_ + 1] = static_cast<std::uint8_t>(word >> 8);
            s_.out[outLength_ + 2] = static_cast<std::uint8_t>(word >> 16);
            s_.out[outLength_ + 3] = static_cast<std::uint8_t>(word >> 24);
            outLength_ += 4;
            bits_ >>= 32;
            bitCount_ -= 32;
            if (outLength_ >= kOutputBlock) flushOutput();
        }
    }

    void putLiteral(std::uint8_t byte) { putBits(static_cast<unsigned>(byte) << 1, 9); }

    void putLength(unsigned length)
    {
        const LengthCode& code = kLengthCodes[kLengthIndex[length - 2]];
        putBits(1u | (static_cast<unsigned>(code.code) << 1), 1 + code.bits);
        if (code.extraBits) putBits(length - 2 - code.base, code.extraBits);
    }

    void putCopy(const Match& match)
    {
        putLength(match.length);
        const unsigned value = match.distance - 1;
        const unsigned plainBits = match.length == kMinMatch ? 2 : dictionaryBits_;
        const unsigned code = value >> plainBits;
        putBits(kDistanceCodes[code], kDistanceBits[code]);
        putBits(value & lowMask(plainBits), plainBits);
    }

    void flushOutput()
    {
        if (outLength_ == 0) return;
        unsigned size = outLength_;
        write_(s_.out, &size, param_);
        outLength_ = 0;
    }

    void finish()
    {
        putLength(kEndLength);
        while (bitCount_ > 0) {
            s_.out[outLength_++] = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
            bitCount_ = bitCount_ > 8 ? bitCount_ - 8 : 0;
        }
        flushOutput();
    }

    ImplodeState& s_;
    DclReadFn read_;
    DclWriteFn write_;
    void* param_;
    unsigned dictionaryBits_;
    unsigned dictionarySize_;
    unsigned position_ = 0;  // next byte to code, a window index
    unsigned available_ = 0; // bytes held in the window
    bool ended_ = false;
    std::uint64_t bits_ = 0;
    unsigned bitCount_ = 0;
    unsigned outLength_ = 0;
};

// The end code goes out through putLength(): length 519 is code 15 with extra 255.
static_assert(kLengthIndex[kEndLength - 2] == 15 && kLengthCodes[15].base + 255 + 2 == kEndLength);

// ---------------------------------------------------------------------------
// Decompressor.
//
// The output buffer holds the dictionary (4096 bytes, whatever the stream's
// dictionary size) followed by the block being produced; a full block goes to
// the write callback and its last 4096 bytes slide down as the new dictionary.
// Every read of the bit stream is checked against the bits actually held, and
// every distance against the bytes produced so far.

constexpr unsigned kInputChunk = 2048;
constexpr unsigned kOutputChunk = 4096;
constexpr unsigned kHeaderSize = 2;
constexpr unsigned kEmptyStreamSize = 4;   // header and end code
constexpr unsigned kShortStreamLimit = 5; // shorter streams are refused, but for the empty one

struct ExplodeState {
    std::uint8_t in[kInputChunk];
    std::uint8_t out[kMaxDictionary + kOutputChunk + kMaxMatch];
};

class Exploder {
public:
    Exploder(ExplodeState& state, DclReadFn read, DclWriteFn write, void* param)
        : s_(state), read_(read), write_(write), param_(param)
    {
    }

    DclResult run()
    {
        // Gather enough to tell an empty stream from a short one; a callback
        // may deliver less than a block per call.
        while (inLength_ < kShortStreamLimit && !ended_) {
            unsigned size = kInputChunk - inLength_;
            const unsigned got = read_(s_.in + inLength_, &size, param_);
            if (got == 0)
                ended_ = true;
            else
                inLength_ += std::min(got, kInputChunk - inLength_);
        }
        if (inLength_ < kEmptyStreamSize) return DclResult::TooShort;
        const bool shortStream = inLength_ < kShortStreamLimit;

        DclResult result;
        const unsigned dictionaryBits = s_.in[1];
        if (dictionaryBits < 4 || dictionaryBits > 6)
            result = DclResult::BadDictionary;
        else if (s_.in[0] != kDclBinary)
            result = DclResult::BadLiteralMode;
        else {
            dictionaryBits_ = dictionaryBits;
            inPosition_ = kHeaderSize;
            result = decode();
        }
        // Four bytes hold nothing but an empty stream.
        return shortStream && result != DclResult::Ok ? DclResult::TooShort : result;
    }

private:
    bool refill()
    {
        if (ended_) return false;
        unsigned size = kInputChunk;
        const unsigned got = read_(s_.in, &size, param_);
        if (got == 0) {
            ended_ = true;
            return false;
        }
        inLength_ = std::min(got, kInputChunk);
        inPosition_ = 0;
        return true;
    }

    // Tops the bit buffer up to at least 57 bits while input lasts.
    void topUp()
    {
        while (bitCount_ <= 56) {
            if (inPosition_ == inLength_ && !refill()) return;
            bits_ |= static_cast<std::uint64_t>(s_.in[inPosition_++]) << bitCount_;
            bitCount_ += 8;
        }
    }

    void drop(unsigned count)
    {
        bits_ >>= count;
        bitCount_ -= count;
    }

    void flushOutput(unsigned& position)
    {
        unsigned size = position - kMaxDictionary;
        if (size) write_(s_.out + kMaxDictionary, &size, param_);
        std::memmove(s_.out, s_.out + position - kMaxDictionary, kMaxDictionary);
        position = kMaxDictionary;
    }

    DclResult decode()
    {
        unsigned position = kMaxDictionary;
        std::uint64_t produced = 0;
        for (;;) {
            // A token takes at most 1 + 7 + 8 length bits and 8 + 6 distance bits.
            if (bitCount_ < 30) topUp();
            if (bitCount_ == 0) return DclResult::Incomplete;

            if ((bits_ & 1) == 0) {
                if (bitCount_ < 9) return DclResult::Incomplete;
                s_.out[position++] = static_cast<std::uint8_t>(bits_ >> 1);
                drop(9);
                ++produced;
            } else {
                const DecodeEntry lengthEntry = kLengthDecode.entries[(bits_ >> 1) & 0x7F];
                const LengthCode& code = kLengthCodes[lengthEntry.symbol];
                const unsigned lengthBits = 1 + code.bits + code.extraBits;
                if (bitCount_ < lengthBits) return DclResult::Incomplete;
                const unsigned length =
                    code.base + static_cast<unsigned>((bits_ >> (1 + code.bits)) & lowMask(code.extraBits)) + 2;
                drop(lengthBits);
                if (length == kEndLength) break;

                const DecodeEntry distanceEntry = kDistanceDecode.entries[bits_ & 0xFF];
                const unsigned plainBits = length == kMinMatch ? 2 : dictionaryBits_;
                const unsigned distanceBits = distanceEntry.bits + plainBits;
                if (bitCount_ < distanceBits) return DclResult::Incomplete;
                const unsigned distance =
                    ((static_cast<unsigned>(distanceEntry.symbol) << plainBits) |
                     static_cast<unsigned>((bits_ >> distanceEntry.bits) & lowMask(plainBits))) +
                    1;
                drop(distanceBits);
                if (distance > produced) return DclResult::Incomplete; // reaches before the stream's start

                std::uint8_t* to = s_.out + position;
                const std::uint8_t* from = to - distance;
                if (distance >= length)
                    std::memcpy(to, from, length);
                else
                    for (unsigned i = 0; i < length; ++i) to[i] = from[i];
                position += length;
                produced += length;
            }
            if (position >= kMaxDictionary + kOutputChunk) flushOutput(position);
        }
        flushOutput(position);
        return DclResult::Ok;
    }

    ExplodeState& s_;
    DclReadFn read_;
    DclWriteFn write_;
    void* param_;
    unsigned dictionaryBits_ = 4;
    unsigned inPosition_ = 0;
    unsigned inLength_ = 0;
    bool ended_ = false;
    std::uint64_t bits_ = 0;
    unsigned bitCount_ = 0;
};

static_assert(sizeof(ImplodeState) <= kDclWorkBufferSize);
static_assert(sizeof(ExplodeState) <= kDclWorkBufferSize);
static_assert(alignof(ImplodeState) <= alignof(DclWorkBuffer) && alignof(ExplodeState) <= alignof(DclWorkBuffer));

} // namespace

DclResult DclImplode(DclReadFn read, DclWriteFn write, DclWorkBuffer& work, void* param, unsigned literalMode,
                     unsigned dictionarySize)
{
    unsigned dictionaryBits;
    switch (dictionarySize) {
    case 1024: dictionaryBits = 4; break;
    case 2048: dictionaryBits = 5; break;
    case 4096: dictionaryBits = 6; break;
    default: return DclResult::BadDictionary;
    }
    if (literalMode != kDclBinary) return DclResult::BadLiteralMode; // ASCII mode is not carried
    auto* state = new (work.bytes) ImplodeState;
    Imploder(*state, read, write, param, dictionaryBits).run(literalMode);
    return DclResult::Ok;
}

DclResult DclExplode(DclReadFn read, DclWriteFn write, DclWorkBuffer& work, void* param)
{
    auto* state = new (work.bytes) ExplodeState;
    return Exploder(*state, read, write, param).run();
}

} // namespace data
