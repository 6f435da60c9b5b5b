#include "data/Implode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using data::DclExplode;
using data::DclImplode;
using data::DclResult;
using data::DclWorkBuffer;
using Bytes = std::vector<std::uint8_t>;

namespace {

// ---------------------------------------------------------------------------
// Callback plumbing: an input handed out in chunks of a chosen size (to show
// the coder copes with short reads) and an output collected whole.

struct Stream {
    explicit Stream(const Bytes& in) : input(&in) {}
    const Bytes* input;
    std::size_t position = 0;
    std::size_t chunk = 1u << 30; // most bytes handed out per call
    Bytes output;
    int reads = 0;
    int writes = 0;
    std::size_t largestRequest = 0;
};

unsigned readInput(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& s = *static_cast<Stream*>(param);
    ++s.reads;
    s.largestRequest = std::max<std::size_t>(s.largestRequest, *size);
    const std::size_t n = std::min({static_cast<std::size_t>(*size), s.chunk, s.input->size() - s.position});
    std::copy_n(s.input->data() + s.position, n, buffer);
    s.position += n;
    return static_cast<unsigned>(n);
}

void writeOutput(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& s = *static_cast<Stream*>(param);
    ++s.writes;
    s.output.insert(s.output.end(), buffer, buffer + *size);
}

struct Coded {
    DclResult result;
    Bytes bytes;
};

Coded implode(const Bytes& input, unsigned dictionary, unsigned mode = data::kDclBinary, std::size_t chunk = 1u << 30)
{
    auto work = std::make_unique<DclWorkBuffer>();
    Stream s(input);
    s.chunk = chunk;
    const DclResult r = DclImplode(readInput, writeOutput, *work, &s, mode, dictionary);
    return {r, std::move(s.output)};
}

Coded explode(const Bytes& input, std::size_t chunk = 1u << 30)
{
    auto work = std::make_unique<DclWorkBuffer>();
    Stream s(input);
    s.chunk = chunk;
    const DclResult r = DclExplode(readInput, writeOutput, *work, &s);
    return {r, std::move(s.output)};
}

// ---------------------------------------------------------------------------
// A bit writer for streams built by hand from the published code tables, so
// that decoding is checked against something the coder did not produce.

class StreamBuilder {
public:
    StreamBuilder(std::uint8_t mode, std::uint8_t dictionaryBits) : bytes_{mode, dictionaryBits} {}

    // `value` sent least significant bit first over `count` bits.
    StreamBuilder& bits(unsigned value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) {
            if (used_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(1u << used_);
            used_ = (used_ + 1) % 8;
        }
        return *this;
    }
    StreamBuilder& literal(std::uint8_t byte) { return bits(0, 1).bits(byte, 8); }
    // Copy flag, then a length code given as (code bits, code value, extra bits, extra value).
    StreamBuilder& length(unsigned codeBits, unsigned code, unsigned extraBits = 0, unsigned extra = 0)
    {
        return bits(1, 1).bits(code, codeBits).bits(extra, extraBits);
    }
    StreamBuilder& distance(unsigned codeBits, unsigned code, unsigned plainBits, unsigned plain)
    {
        return bits(code, codeBits).bits(plain, plainBits);
    }
    StreamBuilder& end() { return length(7, 0x00, 8, 255); }
    Bytes done() const { return bytes_; }

private:
    Bytes bytes_;
    unsigned used_ = 0; // bits used in the last byte
};

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// Rows of a job table: fixed-width records with a counter, a few measured
// values drifting slowly, names from a short list and zero padding.
Bytes jobTableLike(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    const char* inks[] = {"Cyan", "Magenta", "Yellow", "Black", "Pantone 185", "Paper"};
    Bytes b;
    for (std::uint32_t row = 0; b.size() < n; ++row) {
        std::uint8_t record[96] = {};
        for (int i = 0; i < 4; ++i) record[i] = static_cast<std::uint8_t>(row >> (8 * i));
        const std::string ink = inks[row % 6];
        std::copy(ink.begin(), ink.end(), record + 8);
        for (int k = 0; k < 12; ++k) {
            const unsigned value = 1400 + (row * 3 + k * 17) % 40 + rng() % 4;
            record[32 + 2 * k] = static_cast<std::uint8_t>(value);
            record[33 + 2 * k] = static_cast<std::uint8_t>(value >> 8);
        }
        b.insert(b.end(), record, record + sizeof record);
    }
    b.resize(n);
    return b;
}

Bytes proseLike(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    const char* words[] = {"the", "press", "sheet", "colour", "density", "of", "ink", "key", "is",
                           "measured", "against", "target", "and", "tolerance", "dot", "gain", "trap",
                           "a", "with", "for", "each", "zone", "cyan", "magenta", "yellow", "black"};
    std::string s;
    while (s.size() < n) {
        s += words[rng() % (sizeof words / sizeof *words)];
        s += (rng() % 11 == 0) ? ".\r\n" : " ";
    }
    s.resize(n);
    return text(s);
}

} // namespace

// ---------------------------------------------------------------------------
// Exact streams, worked out by hand from the code tables.

TEST(ImplodeStream, EmptyInputIsHeaderAndEndCode)
{
    // End code: copy bit 1, length code 15 = seven 0 bits, extra 255 = eight 1 bits.
    const struct {
        unsigned dictionary;
        Bytes stream;
    } rows[] = {
        {1024, {0x00, 0x04, 0x01, 0xFF}},
        {2048, {0x00, 0x05, 0x01, 0xFF}},
        {4096, {0x00, 0x06, 0x01, 0xFF}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dictionary);
        const Coded packed = implode({}, row.dictionary);
        ASSERT_EQ(packed.result, DclResult::Ok);
        EXPECT_EQ(packed.bytes, row.stream);
        const Coded unpacked = explode(row.stream);
        EXPECT_EQ(unpacked.result, DclResult::Ok);
        EXPECT_TRUE(unpacked.bytes.empty());
    }
}

TEST(ImplodeStream, OneByteIsALiteral)
{
    // 0, 'A' = 0x41 (8 bits), then the end code: 25 bits in four bytes.
    const Bytes expected = {0x00, 0x04, 0x82, 0x02, 0xFE, 0x01};
    EXPECT_EQ(implode(text("A"), 1024).bytes, expected);
    EXPECT_EQ(explode(expected).bytes, text("A"));
}

TEST(ImplodeStream, RunIsOneLiteralAndACopyAtDistanceOne)
{
    // Literal 'A'; copy of 4: length code index 2 (3 bits, 0x01), distance 1:
    // distance code 0 (2 bits, 0x03) and four plain 0 bits; then the end code.
    const Bytes expected = {0x00, 0x04, 0x82, 0x66, 0x08, 0xF8, 0x07};
    const Bytes built = StreamBuilder(0, 4).literal('A').length(3, 0x01).distance(2, 0x03, 4, 0).end().done();
    ASSERT_EQ(built, expected);
    EXPECT_EQ(implode(text("AAAAA"), 1024).bytes, expected);
    EXPECT_EQ(explode(expected).bytes, text("AAAAA"));
}

TEST(ImplodeStream, LongRunUsesCopiesOfTheLongestLength)
{
    // 1 + 518 * 3 bytes: one literal and three copies of 518 (code 15, 7 bits,
    // extra 254), each at distance 1: 9 + 3 * (1 + 7 + 8 + 2 + 4) + 16 = 91 bits.
    const Bytes run(1 + 518 * 3, 'z');
    StreamBuilder b(0, 4);
    b.literal('z');
    for (int i = 0; i < 3; ++i) b.length(7, 0x00, 8, 254).distance(2, 0x03, 4, 0);
    const Bytes expected = b.end().done();
    EXPECT_EQ(expected.size(), 2u + 12u);
    EXPECT_EQ(implode(run, 1024).bytes, expected);
    EXPECT_EQ(explode(expected).bytes, run);
}

TEST(ImplodeStream, MatchRules)
{
    // Each expected stream is worked out by hand from the rules: the longest
    // earlier match wins, the nearest among equals; a 2-byte copy reaches back
    // at most 256 bytes; a match under 8 bytes yields to a longer one a byte later.
    struct Row {
        const char* name;
        Bytes input;
        Bytes expected;
    };
    std::vector<Row> rows;
    {
        // "xy", the 254 other byte values in order (no pair repeats), "xy" again at distance 256.
        Bytes input = text("xy");
        for (int v = 0; v < 256; ++v)
            if (v != 'x' && v != 'y') input.push_back(static_cast<std::uint8_t>(v));
        StreamBuilder b(0, 4);
        for (std::uint8_t byte : input) b.literal(byte);
        input.push_back('x');
        input.push_back('y');
        // Length 2: index 0 (3 bits 0x05); distance - 1 = 255: code 63 (8 bits 0x00), two plain bits 3.
        rows.push_back({"2-byte copy at distance 256", input, b.length(3, 0x05).distance(8, 0x00, 2, 3).end().done()});

        // One byte more in between and the pair is out of reach: literals.
        Bytes farther(input.begin(), input.end() - 2);
        farther.push_back(0x00);
        StreamBuilder f(0, 4);
        for (std::uint8_t byte : farther) f.literal(byte);
        farther.push_back('x');
        farther.push_back('y');
        rows.push_back({"2-byte copy at distance 257", farther, f.literal('x').literal('y').end().done()});
    }
    // "abcd" at distances 5 and 10 from the last one: the nearer wins. Copy of 4:
    // index 2 (3 bits 0x01); distance - 1 = 4: code 0 (2 bits 0x03), four plain bits 4.
    rows.push_back({"nearest among equals", text("abcdQabcdRabcd"),
                    StreamBuilder(0, 4).literal('a').literal('b').literal('c').literal('d').literal('Q')
                        .length(3, 0x01).distance(2, 0x03, 4, 4).literal('R')
                        .length(3, 0x01).distance(2, 0x03, 4, 4).end().done()});
    // At 7 "abc" (3, distance 7) beats the 2 found a byte later. At 10 "Qabc"
    // (4, distance 4) yields to "abcdef" (6, distance 11) one byte later.
    // Copy of 3: index 1 (2 bits 0x03); copy of 6: index 4 (4 bits 0x0A).
    rows.push_back({"longest wins and a longer match a byte later is taken", text("abcdefQabcQabcdefR"),
                    StreamBuilder(0, 4).literal('a').literal('b').literal('c').literal('d').literal('e')
                        .literal('f').literal('Q').length(2, 0x03).distance(2, 0x03, 4, 6).literal('Q')
                        .length(4, 0x0A).distance(2, 0x03, 4, 10).literal('R').end().done()});

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Coded packed = implode(row.input, 1024);
        EXPECT_EQ(packed.bytes, row.expected);
        EXPECT_TRUE(explode(row.expected).bytes == row.input);
    }
}

TEST(ExplodeStream, DecodesHandBuiltCopies)
{
    struct Row {
        const char* name;
        Bytes stream;
        std::string expected;
    };
    std::vector<Row> rows;
    // "abcd", then a 2-byte copy (index 0: 3 bits 0x05) at distance 3:
    // distance - 1 = 2 = code 0 and the two plain bits 2.
    rows.push_back({"two-byte copy takes two plain bits",
                    StreamBuilder(0, 4).literal('a').literal('b').literal('c').literal('d')
                        .length(3, 0x05).distance(2, 0x03, 2, 2).end().done(),
                    "abcdbc"});
    {
        // A 2-byte copy at distance 256: distance - 1 = 255 = code 63 (8 bits, 0x00), plain 3.
        StreamBuilder b(0, 4);
        std::string expected;
        for (int i = 0; i < 256; ++i) {
            b.literal(static_cast<std::uint8_t>(i));
            expected += static_cast<char>(i);
        }
        expected += std::string("\x00\x01", 2);
        rows.push_back({"two-byte copy reaches back 256", b.length(3, 0x05).distance(8, 0x00, 2, 3).end().done(),
                        expected});
    }
    // Copy of 10 (index 8: 5 bits 0x04, one extra bit 0) at distance 6 with six dictionary bits.
    rows.push_back({"dictionary bits 6",
                    StreamBuilder(0, 6).literal('1').literal('2').literal('3').literal('4').literal('5')
                        .literal('6').length(5, 0x04, 1, 0).distance(2, 0x03, 6, 5).end().done(),
                    "1234561234561234"});
    {
        // Copy of 3 (index 1: 2 bits 0x03) at distance 17 with four dictionary
        // bits: distance - 1 = 16 = code 1 (4 bits, 0x0D), plain 0.
        StreamBuilder b(0, 4);
        std::string expected;
        for (int i = 0; i < 17; ++i) {
            b.literal(static_cast<std::uint8_t>('A' + i));
            expected += static_cast<char>('A' + i);
        }
        rows.push_back({"distance code 1", b.length(2, 0x03).distance(4, 0x0D, 4, 0).end().done(), expected + "ABC"});
    }
    // Longest copy (index 15, extra 254: 518) at distance 1024 with four dictionary
    // bits: distance - 1 = 1023 = code 63 (8 bits, 0x00), plain 15.
    {
        StreamBuilder b(0, 4);
        std::string expected;
        for (int i = 0; i < 1024; ++i) {
            b.literal(static_cast<std::uint8_t>(i % 251));
            expected += static_cast<char>(i % 251);
        }
        expected += expected.substr(0, 518);
        rows.push_back({"longest copy at the farthest distance",
                        b.length(7, 0x00, 8, 254).distance(8, 0x00, 4, 15).end().done(), expected});
    }

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Coded out = explode(row.stream);
        EXPECT_EQ(out.result, DclResult::Ok);
        EXPECT_EQ(out.bytes, text(row.expected));
    }
}

// ---------------------------------------------------------------------------
// Refusals.

TEST(ImplodeRefusal, BadDictionaryOrModeIsRefusedBeforeAnyCallback)
{
    const struct {
        unsigned mode;
        unsigned dictionary;
        DclResult expected;
    } rows[] = {
        {0, 0, DclResult::BadDictionary},    {0, 512, DclResult::BadDictionary},
        {0, 1000, DclResult::BadDictionary}, {0, 8192, DclResult::BadDictionary},
        {2, 1024, DclResult::BadLiteralMode}, {7, 4096, DclResult::BadLiteralMode},
        // ASCII literals need the format's literal code table, which is not carried.
        {1, 2048, DclResult::BadLiteralMode},
    };
    const Bytes input = text("some input");
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " dictionary " << row.dictionary);
        auto work = std::make_unique<DclWorkBuffer>();
        Stream s(input);
        EXPECT_EQ(DclImplode(readInput, writeOutput, *work, &s, row.mode, row.dictionary), row.expected);
        EXPECT_EQ(s.reads, 0);
        EXPECT_EQ(s.writes, 0);
    }
}

TEST(ExplodeRefusal, HeaderAndLengthCodes)
{
    const Bytes valid = implode(text("Hello, Hello, Hello"), 1024).bytes;
    auto withHeader = [&](std::uint8_t mode, std::uint8_t bits) {
        Bytes b = valid;
        b[0] = mode;
        b[1] = bits;
        return b;
    };
    const struct {
        const char* name;
        Bytes stream;
        DclResult expected;
    } rows[] = {
        {"nothing", {}, DclResult::TooShort},
        {"one byte", {0x00}, DclResult::TooShort},
        {"header only", {0x00, 0x04}, DclResult::TooShort},
        {"three bytes", {0x00, 0x04, 0x01}, DclResult::TooShort},
        {"four bytes, not an end code", {0x00, 0x04, 0x82, 0x02}, DclResult::TooShort},
        {"four bytes, bad dictionary", {0x00, 0x07, 0x01, 0xFF}, DclResult::TooShort},
        {"four bytes, bad mode", {0x02, 0x04, 0x01, 0xFF}, DclResult::TooShort},
        {"dictionary bits 3", withHeader(0, 3), DclResult::BadDictionary},
        {"dictionary bits 7", withHeader(0, 7), DclResult::BadDictionary},
        {"dictionary checked before mode", withHeader(2, 7), DclResult::BadDictionary},
        {"mode 2", withHeader(2, 4), DclResult::BadLiteralMode},
        {"ASCII mode is not carried", withHeader(1, 4), DclResult::BadLiteralMode},
        {"ASCII empty stream", {0x01, 0x04, 0x01, 0xFF, 0x00}, DclResult::BadLiteralMode},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Coded out = explode(row.stream);
        EXPECT_EQ(out.result, row.expected);
        EXPECT_TRUE(out.bytes.empty());
    }
}

TEST(ExplodeRefusal, TruncatedStreamIsIncompleteAtEveryCut)
{
    const Bytes input = proseLike(20000, 7);
    const Bytes stream = implode(input, 2048).bytes;
    ASSERT_GT(stream.size(), 100u);
    for (std::size_t cut = 5; cut < stream.size(); cut += (cut < 64 ? 1 : 97)) {
        SCOPED_TRACE(cut);
        const Coded out = explode(Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
        EXPECT_EQ(out.result, DclResult::Incomplete);
        // What came out before the data ran dry is a true prefix of the input.
        ASSERT_LE(out.bytes.size(), input.size());
        EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), input.begin()));
    }
    // The last byte holds the end of the end code, so cutting it breaks the stream too.
    EXPECT_EQ(explode(Bytes(stream.begin(), stream.end() - 1)).result, DclResult::Incomplete);
}

TEST(ExplodeRefusal, CorruptStreams)
{
    const struct {
        const char* name;
        Bytes stream;
    } rows[] = {
        {"copy before any byte", StreamBuilder(0, 4).length(3, 0x01).distance(2, 0x03, 4, 0).end().done()},
        {"copy reaching before the start",
         StreamBuilder(0, 6).literal('a').literal('b').length(2, 0x03).distance(2, 0x03, 6, 2).end().done()},
        {"no end code, stream just stops", StreamBuilder(0, 4).literal('a').literal('b').literal('c').done()},
        {"end code cut in its extra bits", StreamBuilder(0, 4).literal('a').length(7, 0x00, 4, 15).done()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(explode(row.stream).result, DclResult::Incomplete);
    }
}

TEST(ExplodeStream, BytesAfterTheEndCodeAreIgnored)
{
    Bytes stream = implode(text("abcabcabc"), 1024).bytes;
    stream.insert(stream.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    const Coded out = explode(stream);
    EXPECT_EQ(out.result, DclResult::Ok);
    EXPECT_EQ(out.bytes, text("abcabcabc"));
}

// ---------------------------------------------------------------------------
// Round trips over every dictionary size and a table of inputs.

TEST(ImplodeRoundTrip, EveryDictionaryOnATableOfInputs)
{
    const struct {
        const char* name;
        Bytes input;
    } rows[] = {
        {"empty", {}},
        {"one byte", {0x7F}},
        {"two bytes", {0x00, 0x00}},
        {"run", Bytes(100000, 0x00)},
        {"short period", text(std::string(3000, 'x') + std::string(3000, 'y') + "xyxyxyxyxyxyxyxyxyxyxy")},
        {"random", randomBytes(70000, 1)},
        {"job table", jobTableLike(300000, 2)},
        {"text 1 MB", proseLike(1 << 20, 3)},
        {"every byte value", [] {
             Bytes b;
             for (int r = 0; r < 40; ++r)
                 for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i * (r + 1)));
             return b;
         }()},
    };
    for (const unsigned dictionary : {1024u, 2048u, 4096u}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << ", dictionary " << dictionary);
            const Coded packed = implode(row.input, dictionary);
            ASSERT_EQ(packed.result, DclResult::Ok);
            ASSERT_GE(packed.bytes.size(), 4u);
            EXPECT_EQ(packed.bytes[1], dictionary == 1024 ? 4 : dictionary == 2048 ? 5 : 6);
            // Never worse than a literal per byte: 9 bits, plus header and end code.
            EXPECT_LE(packed.bytes.size(), 2 + (row.input.size() * 9 + 16 + 7) / 8);
            const Coded unpacked = explode(packed.bytes);
            ASSERT_EQ(unpacked.result, DclResult::Ok);
            EXPECT_TRUE(unpacked.bytes == row.input);
        }
    }
}

TEST(ImplodeRoundTrip, ShortReadsAndSmallChunksInBothDirections)
{
    const Bytes input = jobTableLike(40000, 5);
    const Bytes reference = implode(input, 4096).bytes;
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{777}}) {
        SCOPED_TRACE(chunk);
        // The stream does not depend on how the input was delivered.
        EXPECT_EQ(implode(input, 4096, data::kDclBinary, chunk).bytes, reference);
        const Coded out = explode(reference, chunk);
        EXPECT_EQ(out.result, DclResult::Ok);
        EXPECT_TRUE(out.bytes == input);
    }
    // The empty stream arriving a byte at a time is still an empty stream.
    EXPECT_EQ(explode({0x00, 0x05, 0x01, 0xFF}, 1).result, DclResult::Ok);
}

TEST(ImplodeRoundTrip, BlockSizesRequested)
{
    const Bytes input = randomBytes(50000, 9);
    auto work = std::make_unique<DclWorkBuffer>();
    Stream in(input);
    ASSERT_EQ(DclImplode(readInput, writeOutput, *work, &in, data::kDclBinary, 1024), DclResult::Ok);
    EXPECT_EQ(in.largestRequest, 4096u);
    Stream out(in.output);
    ASSERT_EQ(DclExplode(readInput, writeOutput, *work, &out), DclResult::Ok);
    EXPECT_EQ(out.largestRequest, 2048u);
    EXPECT_TRUE(out.output == input);
}

TEST(ImplodeRoundTrip, DictionarySizeBoundsTheReach)
{
    // A random block repeated at distance 2048: only dictionaries of 2048 and
    // more can reach back to it.
    Bytes block = randomBytes(2048, 11);
    Bytes input = block;
    input.insert(input.end(), block.begin(), block.end());
    const std::size_t small = implode(input, 1024).bytes.size();
    const std::size_t medium = implode(input, 2048).bytes.size();
    const std::size_t large = implode(input, 4096).bytes.size();
    EXPECT_GT(small, input.size()); // random data: literals only
    EXPECT_LT(medium, block.size() * 9 / 8 + 64);
    EXPECT_LE(large, medium + 1);
    for (unsigned dictionary : {1024u, 2048u, 4096u}) {
        EXPECT_TRUE(explode(implode(input, dictionary).bytes).bytes == input);
    }
}

TEST(ImplodeRoundTrip, OneWorkBufferServesStreamAfterStream)
{
    // Nothing is kept between calls: the same buffer gives the same stream
    // again, whatever ran in it before.
    auto work = std::make_unique<DclWorkBuffer>();
    const Bytes a = proseLike(30000, 1), b = jobTableLike(30000, 2);
    auto run = [&](const Bytes& input) {
        Stream s(input);
        EXPECT_EQ(DclImplode(readInput, writeOutput, *work, &s, data::kDclBinary, 2048), DclResult::Ok);
        return s.output;
    };
    const Bytes first = run(a);
    const Bytes other = run(b);
    Stream back(other);
    EXPECT_EQ(DclExplode(readInput, writeOutput, *work, &back), DclResult::Ok);
    EXPECT_EQ(run(a), first);
    EXPECT_TRUE(back.output == b);
}

TEST(ImplodeRoundTrip, CompressesRepetitiveData)
{
    // Not a speed test: a sanity bound on the ratio the search achieves.
    EXPECT_LT(implode(jobTableLike(200000, 3), 4096).bytes.size(), 200000u / 3);
    EXPECT_LT(implode(proseLike(200000, 4), 4096).bytes.size(), 200000u * 2 / 3);
    // A run: 193 copies of 518 at 22 bits each.
    EXPECT_LT(implode(Bytes(100000, 'q'), 1024).bytes.size(), 540u);
}

// ---------------------------------------------------------------------------
// Hostile input: a bounded, seeded run of random and mutated streams. Each must
// end with one of the results, inside its buffers (the sanitizer build checks
// that), with output only on success or as a prefix before a failure.

TEST(ExplodeHostile, SeededRandomAndMutatedStreams)
{
    std::mt19937 rng(20240611);
    const Bytes sources[] = {jobTableLike(9000, 8), proseLike(9000, 9), randomBytes(3000, 10), Bytes(5000, 0)};
    std::vector<Bytes> streams;
    for (const auto& source : sources)
        for (unsigned dictionary : {1024u, 2048u, 4096u}) streams.push_back(implode(source, dictionary).bytes);

    int counts[5] = {};
    for (int round = 0; round < 3000; ++round) {
        Bytes stream;
        switch (round % 4) {
        case 0: { // random bytes behind a plausible header
            stream = randomBytes(rng() % 600, static_cast<unsigned>(rng()));
            if (stream.size() >= 2) {
                stream[0] = static_cast<std::uint8_t>(rng() % 3);
                stream[1] = static_cast<std::uint8_t>(3 + rng() % 5);
            }
            break;
        }
        case 1: { // bit flips in a valid stream
            stream = streams[rng() % streams.size()];
            const int flips = 1 + static_cast<int>(rng() % 8);
            for (int f = 0; f < flips; ++f) {
                const std::size_t at = 2 + rng() % (stream.size() - 2);
                stream[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            }
            break;
        }
        case 2: { // a valid stream cut short, with garbage after the cut
            const Bytes& whole = streams[rng() % streams.size()];
            stream.assign(whole.begin(), whole.begin() + static_cast<long>(rng() % whole.size()));
            const Bytes tail = randomBytes(rng() % 40, static_cast<unsigned>(rng()));
            stream.insert(stream.end(), tail.begin(), tail.end());
            break;
        }
        default: { // spliced: the front of one stream and the back of another
            const Bytes& x = streams[rng() % streams.size()];
            const Bytes& y = streams[rng() % streams.size()];
            stream.assign(x.begin(), x.begin() + static_cast<long>(rng() % x.size()));
            stream.insert(stream.end(), y.begin() + static_cast<long>(rng() % y.size()), y.end());
            break;
        }
        }
        const Coded out = explode(stream, 1 + rng() % 3000);
        const int code = static_cast<int>(out.result);
        ASSERT_GE(code, 0);
        ASSERT_LE(code, 4);
        ++counts[code];
        // The densest token, a copy of 518 at a near distance, takes 22 bits, so
        // the output stays in proportion to the input.
        ASSERT_LE(out.bytes.size(), stream.size() * 8 * 518 / 22 + 1);
        if (out.result != DclResult::Ok && out.result != DclResult::Incomplete) {
            ASSERT_TRUE(out.bytes.empty());
        }
    }
    // The run reached both the success and the failure paths.
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[4], 0);
}
