/*
 * Tests the spectrum type: half-up rounding to a number of decimals, the 16-bit hundredths form
 * with its clamping, construction, copying and arithmetic over all 35 values, byte forms for
 * tables and colours, an archive form of 35 little-endian doubles, and pasting 31 floats from a
 * compound-file storage. The clipboard helpers build such storages byte by byte, so each refusal
 * case changes one field of an otherwise good layout. Many tests start from sample(), whose values
 * all differ, so any value an operation moves, loses or leaves alone shows up when the result is
 * compared with a fresh sample().
 */
#include "colour/Reflectances.h"

#include "FakeUserInterface.h"
#include "platform/system/StructuredStorage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace storage = platform::storage;
using storage::Bytes;

namespace {

// A spectrum with a distinct value everywhere, further values included.
CReflectances sample()
{
    CReflectances r;
    // Index i holds 5 + 2.5 i, so index 3 is 12.5 and index 30 is 80.
    for (int i = 0; i < CReflectances::kCount; ++i) r.SetAt(i, 5.0 + 2.5 * i);
    const float further[4] = {1.5f, -2.25f, 300.0f, 0.125f};
    r.SetExtrasFromFloats(further);
    return r;
}

void expectAll(const CReflectances& r, double reflectance, double further)
{
    for (int i = 0; i < CReflectances::kCount; ++i) EXPECT_EQ(r.Reflectances()[i], reflectance) << "index " << i;
    for (int i = 0; i < CReflectances::kFurtherCount; ++i) EXPECT_EQ(r.Further()[i], further) << "further " << i;
}

// --- Clipboard storages ------------------------------------------------------------------

struct TypedArray {
    // The defaults match what a paste accepts: type 7, element size 4, count 31. Each refusal test
    // changes one of them.
    std::uint16_t type = 7;
    std::uint16_t size = 4;
    std::uint32_t count = 31;
    std::vector<float> values;
    // Lets a test produce a stream that is too short for the count it declares.
    std::size_t dropBytes = 0; // cut from the end of the stream
};

Bytes typedArrayBytes(const TypedArray& a)
{
    // Writes an 8-byte little-endian header (16-bit type, 16-bit element size, 32-bit count), then
    // each float's bits, low byte first. The count is written as given, so it can disagree with
    // the number of values that follow.
    Bytes b = {static_cast<std::uint8_t>(a.type),         static_cast<std::uint8_t>(a.type >> 8),
               static_cast<std::uint8_t>(a.size),         static_cast<std::uint8_t>(a.size >> 8),
               static_cast<std::uint8_t>(a.count),        static_cast<std::uint8_t>(a.count >> 8),
               static_cast<std::uint8_t>(a.count >> 16),  static_cast<std::uint8_t>(a.count >> 24)};
    for (float v : a.values) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    }
    // std::min stops the cut at the length of the stream, so a large dropBytes yields an empty
    // stream instead of an underflowing size.
    b.resize(b.size() - std::min(a.dropBytes, b.size()));
    return b;
}

Bytes textList(const std::string& text)
{
    TypedArray a;
    a.type = 9;
    a.size = 1;
    // Element size is 1 and the count includes the terminating zero, so "Name" gives count 5.
    a.count = static_cast<std::uint32_t>(text.size() + 1);
    Bytes b = typedArrayBytes(a);
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

std::vector<float> pastedValues()
{
    std::vector<float> v;
    // The values run 10.0, 10.5 and on up to 25.0. All are exact in float, so once widened they
    // compare equal to doubles.
    for (int i = 0; i < 31; ++i) v.push_back(10.0f + 0.5f * i);
    return v;
}

struct ClipboardLayout {
    std::string outer = "CF_QCB100";
    std::string inner = "Reflectances";
    std::string stream = "Reflectance0";
    // The default array is one a paste accepts; each field of this layout is a point a refusal
    // test can break.
    TypedArray array{7, 4, 31, pastedValues(), 0};
};

// A colour as the copy side puts it on the clipboard, with the streams beside the spectrum.
Bytes clipboardStorage(const ClipboardLayout& layout = {})
{
    storage::StorageWriter w;
    EXPECT_TRUE(w.addStorage({layout.outer}));
    EXPECT_TRUE(w.addStream({layout.outer, "CustomerID"}, textList("")));
    EXPECT_TRUE(w.addStream({layout.outer, "Name"}, textList("Process Cyan")));
    EXPECT_TRUE(w.addStream({layout.outer, "Description"}, textList("Standard Color")));
    TypedArray time{6, 4, 1, {}, 0};
    Bytes timeBytes = typedArrayBytes(time);
    timeBytes.insert(timeBytes.end(), {0x00, 0x5E, 0x3A, 0x3B});
    EXPECT_TRUE(w.addStream({layout.outer, "Time"}, timeBytes));
    // An empty inner name leaves out the inner storage and, with it, the stream; an empty stream
    // name leaves out only the stream.
    if (!layout.inner.empty()) {
        EXPECT_TRUE(w.addStorage({layout.outer, layout.inner}));
        if (!layout.stream.empty()) {
            EXPECT_TRUE(w.addStream({layout.outer, layout.inner, layout.stream}, typedArrayBytes(layout.array)));
        }
    }
    const auto bytes = w.finish();
    EXPECT_TRUE(bytes);
    // A failed finish has already failed the test, and the empty result then makes the paste under
    // test refuse.
    return bytes ? *bytes : Bytes{};
}

} // namespace

// --- RoundToDecimals and the 16-bit form ---------------------------------------------------

TEST(RoundToDecimals, HalvesGoTowardsPlusInfinity)
{
    struct Row {
        double x;
        int n;
        double expected;
    } rows[] = {
        {0.125, 2, 0.13},    {-0.125, 2, -0.12}, {2.5, 0, 3.0},    {-2.5, 0, -2.0},  {87.234, 2, 87.23},
        {1.23456, 3, 1.235}, {3.49, 0, 3.0},     {0.0, 3, 0.0},    {1234.5, -1, 1230.0}, {1235.0, -1, 1240.0},
        {-0.0004, 3, 0.0},   {99.995, 1, 100.0}, {-7.25, 1, -7.2},
    };
    // Halves go up, not away from zero: -0.125 to 2 decimals gives -0.12, and -2.5 to 0 decimals
    // gives -2. A negative count rounds to tens: 1234.5 is 123.45 tens, so it becomes 1230, while
    // 1235.0 is 123.5 tens, so it becomes 1240.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << " to " << row.n << " decimals");
        EXPECT_DOUBLE_EQ(RoundToDecimals(row.x, row.n), row.expected);
    }
}

TEST(SixteenBitForm, HundredthsRoundedHalfUp)
{
    struct Row {
        const char* why;
        double value;
        std::uint16_t word;
    } rows[] = {
        {"rounds down", 87.234, 8723},
        {"half rounds up", 87.235, 8724},
        {"zero", 0.0, 0},
        {"below half a hundredth", 0.004, 0},
        {"half a hundredth", 0.005, 1},
        {"perfect white", 100.0, 10000},
        {"largest storable", 655.35, 65535},
        // Values the 16-bit form cannot hold are stored as its nearest end instead of
        // wrapping (655.36 wrapped to 0, -0.5 to 654.87).
        {"just above the range", 655.36, 65535},
        {"far above", 1e9, 65535},
        {"instrument noise below zero", -0.5, 0},
        {"far below", -1e9, 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // Words are hundredths rounded half up, then clamped to 0..65535; NaN maps to 0, like any
        // value below the range.
        EXPECT_EQ(ReflectanceToWord(row.value), row.word);
    }
    EXPECT_DOUBLE_EQ(WordToReflectance(8723), 87.23);
    EXPECT_DOUBLE_EQ(WordToReflectance(65535), 655.35); // unsigned, never negative
}

// --- Construction, copying and arithmetic --------------------------------------------------

TEST(Reflectances, ConstructionAndCopies)
{
    expectAll(CReflectances(), 0.0, 0.0);
    // A null array is accepted and gives the same all-zero spectrum as the default constructor.
    expectAll(CReflectances(nullptr), 0.0, 0.0);

    double values[31];
    for (int i = 0; i < 31; ++i) values[i] = i * 3.0;
    const CReflectances fromArray(values);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(fromArray.GetAt(i), i * 3.0);
    // Building from 31 doubles leaves the four further values at 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fromArray.Further()[i], 0.0);

    const CReflectances original = sample();
    CReflectances copy(original);
    EXPECT_EQ(copy, original);
    CReflectances assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);
    CReflectances& self = assigned;
    // Assigning through a reference to itself must leave every value intact.
    assigned = self;
    EXPECT_EQ(assigned, original);

    // Clear returns 0 and zeroes the further values too.
    EXPECT_EQ(assigned.Clear(), 0);
    expectAll(assigned, 0.0, 0.0);
}

TEST(Reflectances, ArithmeticOnAll35Values)
{
    CReflectances sum = sample();
    sum += sample();
    EXPECT_EQ(sum.GetAt(3), 2.0 * (5.0 + 7.5));
    // The further values take part: -2.25 added to itself gives -4.5.
    EXPECT_EQ(sum.Further()[1], -4.5);

    sum /= 2.0; // the average of two scans
    // Doubling and then halving are exact in binary floating point, so the average equals the
    // sample even under exact comparison.
    EXPECT_EQ(sum, sample());

    CReflectances scaled = sample();
    scaled *= 2.0;
    EXPECT_EQ(scaled.GetAt(30), 2.0 * (5.0 + 75.0));
    EXPECT_EQ(scaled.Further()[2], 600.0);

    CReflectances product = sample();
    product *= sample();
    // Multiplying by a spectrum works value by value: index 1 becomes 7.5 times 7.5.
    EXPECT_EQ(product.GetAt(1), 7.5 * 7.5);
    EXPECT_EQ(product.Further()[3], 0.125 * 0.125);
}

TEST(Reflectances, DivisionByExactlyOneOrZeroChangesNothing)
{
    CReflectances r = sample();
    r.SetAt(4, 1.0 / 3.0);
    const CReflectances before = r;
    r /= 1.0;
    // memcmp checks bit-for-bit sameness, which is stronger than operator==: dividing by exactly
    // 1.0 must not touch any value.
    EXPECT_EQ(std::memcmp(r.Reflectances(), before.Reflectances(), sizeof(double) * 31), 0);
    r *= 1.0;
    EXPECT_EQ(r, before);
    r /= 0.0; // would fill the spectrum with infinities
    EXPECT_EQ(r, before);
    // A divisor only just above 1 must still divide, so the 1.0 case is an exact match, not a
    // tolerance.
    r /= 1.0000001;
    EXPECT_NE(r.GetAt(4), before.GetAt(4));
    EXPECT_DOUBLE_EQ(r.GetAt(4), (1.0 / 3.0) / 1.0000001);
}

TEST(Reflectances, IsZeroLooksOnlyAtTheReflectances)
{
    CReflectances r;
    EXPECT_TRUE(r.IsZero());
    const float further[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    r.SetExtrasFromFloats(further);
    EXPECT_TRUE(r.IsZero());
    // Negative zero counts as zero, while the tiny nonzero value below does not, so no tolerance
    // applies.
    r.SetAt(30, -0.0);
    EXPECT_TRUE(r.IsZero());
    r.SetAt(30, 1e-300);
    EXPECT_FALSE(r.IsZero());
}

TEST(Reflectances, RoundAllRoundsEveryValue)
{
    CReflectances r;
    r.SetAt(0, 12.345);
    r.SetAt(30, -0.125);
    const float further[4] = {0.125f, 0.0f, 0.0f, 0.0f};
    r.SetExtrasFromFloats(further);
    // The further values are rounded as well: 0.125 is exact in float, so it goes half up to 0.13.
    r.RoundAll(2);
    EXPECT_DOUBLE_EQ(r.GetAt(0), 12.35);
    EXPECT_DOUBLE_EQ(r.GetAt(30), -0.12);
    EXPECT_DOUBLE_EQ(r.Further()[0], 0.13);
}

TEST(Reflectances, ElementAccessAndSetters)
{
    CReflectances r = sample();
    const CReflectances before = r;
    // Out-of-range indices are ignored when setting and read back as 0.0; index 31 counts as out
    // of range even though further values sit behind it.
    r.SetAt(-1, 9.0);
    r.SetAt(31, 9.0);
    r.SetAtFromWord(31, 1);
    EXPECT_EQ(r, before);
    EXPECT_EQ(r.GetAt(-1), 0.0);
    EXPECT_EQ(r.GetAt(31), 0.0);

    // 65535 hundredths is the top of the 16-bit form, 655.35.
    r.SetAtFromWord(7, 65535);
    EXPECT_DOUBLE_EQ(r.GetAt(7), 655.35);

    // Each setter ignores a null array and leaves the value set above.
    r.SetValues(nullptr);
    r.SetFromFloats(nullptr);
    r.SetFromWords(nullptr);
    r.SetAllFromWords(nullptr);
    EXPECT_DOUBLE_EQ(r.GetAt(7), 655.35);

    float floats[31];
    for (int i = 0; i < 31; ++i) floats[i] = 0.1f * i;
    r.SetFromFloats(floats);
    EXPECT_EQ(r.GetAt(3), static_cast<double>(0.3f)); // widened, not rounded to decimals
    EXPECT_EQ(r.Further()[2], 300.0);                  // untouched
}

TEST(Reflectances, WordsRoundTripToTwoDecimals)
{
    CReflectances r = sample();
    r.SetAt(0, 87.234);
    r.SetAt(1, 87.235);
    std::uint16_t words[35];
    // Gives all 35 words in order: the 31 reflectances, then the four further values.
    r.GetAllAsWords(words);
    EXPECT_EQ(words[0], 8723);
    EXPECT_EQ(words[1], 8724);
    EXPECT_EQ(words[31], 150);  // further 1.5
    EXPECT_EQ(words[32], 0);    // further -2.25 held at the bottom of the range
    EXPECT_EQ(words[33], 30000);

    CReflectances back;
    back.SetAllFromWords(words);
    EXPECT_DOUBLE_EQ(back.GetAt(0), 87.23);
    EXPECT_DOUBLE_EQ(back.GetAt(1), 87.24);
    EXPECT_DOUBLE_EQ(back.Further()[2], 300.0);
    // 0.125 became 13 hundredths on the way out, so it comes back as 0.13.
    EXPECT_DOUBLE_EQ(back.Further()[3], 0.13);

    std::uint16_t first31[31];
    // GetAsWords yields just the 31 reflectance words, which equal the first 31 of the full 35.
    EXPECT_TRUE(r.GetAsWords(first31));
    EXPECT_TRUE(std::equal(first31, first31 + 31, words));
    CReflectances reflOnly = sample();
    reflOnly.SetFromWords(first31);
    EXPECT_DOUBLE_EQ(reflOnly.GetAt(0), 87.23);
    EXPECT_EQ(reflOnly.Further()[1], -2.25); // SetFromWords leaves the further values
}

TEST(Reflectances, TableAndColorBytesAreLittleEndianWords)
{
    CReflectances r;
    r.SetAt(0, 1.0);     // word 100
    r.SetAt(30, 655.35); // word 65535
    const float further[4] = {0.0f, 0.0f, 0.0f, 2.56f}; // word 256
    r.SetExtrasFromFloats(further);

    // Holds 35 words, low byte first: word 0 sits at bytes 0 and 1, word 30 at 60 and 61, and word
    // 34 at 68 and 69.
    const auto table = r.GetAllAsTableBytes();
    EXPECT_EQ(table.size(), 70u);
    EXPECT_EQ(table[0], 0x64);
    EXPECT_EQ(table[1], 0x00);
    EXPECT_EQ(table[60], 0xFF);
    EXPECT_EQ(table[61], 0xFF);
    EXPECT_EQ(table[68], 0x00);
    EXPECT_EQ(table[69], 0x01);

    const auto color = r.GetAsColorBytes();
    EXPECT_EQ(color.size(), 62u);
    // The colour form is the table form without the four further words: 62 bytes, a prefix of the
    // 70.
    EXPECT_TRUE(std::equal(color.begin(), color.end(), table.begin()));

    CReflectances back;
    EXPECT_TRUE(back.SetAllFromTableBytes(table));
    EXPECT_DOUBLE_EQ(back.GetAt(0), 1.0);
    EXPECT_DOUBLE_EQ(back.Further()[3], 2.56);
    CReflectances fromColor = sample();
    EXPECT_TRUE(fromColor.SetFromColorBytes(color));
    EXPECT_DOUBLE_EQ(fromColor.GetAt(30), 655.35);
    // Setting from colour bytes replaces only the 31 reflectances.
    EXPECT_EQ(fromColor.Further()[2], 300.0);

    const CReflectances before = back;
    // Either form one byte short is refused, and the refused loads change nothing.
    EXPECT_FALSE(back.SetAllFromTableBytes(std::span(table).first(69)));
    EXPECT_FALSE(back.SetFromColorBytes(std::span(color).first(61)));
    EXPECT_EQ(back, before);
}

// --- Archive form ------------------------------------------------------------------------

TEST(ReflectancesArchive, DefaultObjectIs280ZeroBytes)
{
    std::vector<std::uint8_t> out;
    CReflectances().Serialize(out);
    // Writes 35 doubles of 8 bytes each; an all-zero spectrum writes all-zero bytes.
    EXPECT_EQ(out, std::vector<std::uint8_t>(280, 0));
}

TEST(ReflectancesArchive, LittleEndianDoublesReflectancesFirst)
{
    CReflectances r;
    r.SetAt(0, 1.0);   // 0x3FF0000000000000
    r.SetAt(30, -2.0); // 0xC000000000000000
    const float further[4] = {0.0f, 0.0f, 0.0f, 0.5f}; // 0x3FE0000000000000
    r.SetExtrasFromFloats(further);
    std::vector<std::uint8_t> out = {0xAA}; // storing appends
    r.Serialize(out);
    ASSERT_EQ(out.size(), 281u);
    const std::uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    const std::uint8_t minusTwo[8] = {0, 0, 0, 0, 0, 0, 0x00, 0xC0};
    const std::uint8_t half[8] = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
    EXPECT_EQ(std::memcmp(&out[1], one, 8), 0);
    // Offsets count from 1 because of the leading 0xAA: index 30 lies at 30 times 8, which is 240,
    // and the last further value, index 34, at 272.
    EXPECT_EQ(std::memcmp(&out[1 + 240], minusTwo, 8), 0);
    EXPECT_EQ(std::memcmp(&out[1 + 272], half, 8), 0);
}

TEST(ReflectancesArchive, LoadsBackToBackObjectsAndRefusesShortInput)
{
    std::vector<std::uint8_t> out;
    const CReflectances a = sample();
    CReflectances b = sample();
    b *= 3.0;
    a.Serialize(out);
    b.Serialize(out);

    std::span<const std::uint8_t> in(out);
    CReflectances first, second;
    ASSERT_TRUE(first.Serialize(in));
    // Loading consumes exactly 280 bytes from the front of the span, which leaves the second
    // object ready to read.
    EXPECT_EQ(in.size(), 280u);
    ASSERT_TRUE(second.Serialize(in));
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);

    std::span<const std::uint8_t> shortInput(out.data(), 279);
    CReflectances untouched = sample();
    EXPECT_FALSE(untouched.Serialize(shortInput));
    // A short input is refused before anything is consumed or stored.
    EXPECT_EQ(shortInput.size(), 279u);
    EXPECT_EQ(untouched, sample());
}

// --- Clipboard paste -----------------------------------------------------------------------

TEST(ReflectancesPaste, ReadsTheThirtyOneFloatsAndNothingElse)
{
    CReflectances r = sample();
    ASSERT_TRUE(r.PasteFromStorage(clipboardStorage()));
    const auto values = pastedValues();
    for (int i = 0; i < 31; ++i) EXPECT_EQ(r.GetAt(i), static_cast<double>(values[i])) << i;
    // The further values are not on the clipboard, so pasting keeps the object's own.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Further()[i], sample().Further()[i]) << "further " << i;
}

TEST(ReflectancesPaste, AcceptsNamesInAnyCaseAndTrailingBytes)
{
    ClipboardLayout layout;
    layout.outer = "cf_qcb100";
    layout.inner = "REFLECTANCES";
    layout.array.values.push_back(99.0f); // beyond the 31 values the count declares
    CReflectances r;
    EXPECT_TRUE(r.PasteFromStorage(clipboardStorage(layout)));
    EXPECT_EQ(r.GetAt(30), static_cast<double>(pastedValues()[30]));
}

TEST(ReflectancesPaste, RefusalsLeaveTheObjectUnchanged)
{
    struct Row {
        const char* why;
        Bytes bytes;
    };
    // Builds a storage from the default layout with one change applied.
    auto layoutWith = [](auto change) {
        ClipboardLayout layout;
        change(layout);
        return clipboardStorage(layout);
    };
    std::vector<Row> rows = {
        {"nothing on the clipboard", {}},
        {"not a storage", Bytes(512, 0x41)},
        {"count 30", layoutWith([](ClipboardLayout& l) { l.array.count = 30; })},
        {"count 32", layoutWith([](ClipboardLayout& l) { l.array.count = 32; })},
        {"type 6", layoutWith([](ClipboardLayout& l) { l.array.type = 6; })},
        {"element size 8", layoutWith([](ClipboardLayout& l) { l.array.size = 8; })},
        {"one byte short", layoutWith([](ClipboardLayout& l) { l.array.dropBytes = 1; })},
        {"header only", layoutWith([](ClipboardLayout& l) { l.array.values.clear(); })},
        {"half a header", layoutWith([](ClipboardLayout& l) {
             l.array.values.clear();
             l.array.dropBytes = 4;
         })},
        {"no reflectance stream", layoutWith([](ClipboardLayout& l) { l.stream.clear(); })},
        {"stream of another number", layoutWith([](ClipboardLayout& l) { l.stream = "Reflectance1"; })},
        {"no reflectances storage", layoutWith([](ClipboardLayout& l) { l.inner.clear(); })},
        {"another outer storage", layoutWith([](ClipboardLayout& l) { l.outer = "CF_OTHER"; })},
        {"a value that is not a number", layoutWith([](ClipboardLayout& l) {
             l.array.values[12] = std::numeric_limits<float>::quiet_NaN();
         })},
        {"an infinite value", layoutWith([](ClipboardLayout& l) {
             l.array.values[30] = std::numeric_limits<float>::infinity();
         })},
    };
    const Bytes good = clipboardStorage();
    // A damaged copy of a good storage: the header of the compound file cut short.
    rows.push_back({"truncated compound file", Bytes(good.begin(), good.begin() + 300)});

    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        CReflectances r = sample();
        // Every refusal must leave the object exactly equal to the sample, whichever check fails.
        EXPECT_FALSE(r.PasteFromStorage(row.bytes));
        EXPECT_EQ(r, sample());
    }
}

TEST(ReflectancesPaste, FromTheApplicationsClipboard)
{
    testsupport::FakeUserInterface ui;
    // Makes the fake's clipboard the one that PasteFromClipboard reads, as the two pastes below
    // show.
    testsupport::ScopedUserInterface use(ui);

    CReflectances r = sample();
    EXPECT_FALSE(r.PasteFromClipboard()); // the clipboard holds no colour
    EXPECT_EQ(r, sample());

    // The storage is stored under the same name as its outer storage.
    ui.clipboard["CF_QCB100"] = clipboardStorage();
    ASSERT_TRUE(r.PasteFromClipboard());
    EXPECT_EQ(r.GetAt(0), static_cast<double>(pastedValues()[0]));
}
