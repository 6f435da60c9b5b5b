// Colour values: the stored form, the standard colour table and its first-use
// rule, texts and mixes.

#include "StandardColorEnvironment.h"

#include "colour/ColorValue.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using Bytes = std::array<std::uint8_t, CColorValue::kStoredSize>;

// Copies the text without its terminator. Callers pass a zero-filled buffer, so the rest of the
// field stays zero.
void putText(Bytes& b, std::size_t offset, const char* text)
{
    std::memcpy(b.data() + offset, text, std::strlen(text));
}

// Stores the value little-endian, low byte first.
void put16(Bytes& b, std::size_t offset, std::uint16_t v)
{
    b[offset] = v & 0xFF;
    b[offset + 1] = v >> 8;
}

// Stores the 64-bit pattern little-endian, one byte per shift of 8.
void put64(Bytes& b, std::size_t offset, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[offset + i] = (v >> (8 * i)) & 0xFF;
}

// A stored colour laid out by hand: offsets and IEEE bit patterns written out,
// not produced by our writer.
Bytes handBuiltForm()
{
    // Zero-filling leaves every unset byte zero, including text terminators and the padding after
    // texts, and the writer must reproduce those bytes exactly.
    Bytes b{};
    putText(b, 0, "Process Cyan");
    putText(b, 50, "Measured on press 4");
    put16(b, 130, 0xFFFE); // source -2: sign-extended on reading
    // Thirty-one 16-bit reflectances in hundredths of a percent fill offsets 132 to 193. The first
    // is then overwritten with 8723.
    for (int i = 0; i < 31; ++i)
        put16(b, 132 + 2 * i, static_cast<std::uint16_t>(1000 + 100 * i)); // 10.00, 11.00, ... 40.00 %
    put16(b, 132, 8723);                   // 87.23 %
    put64(b, 194, 0x3FF8000000000000ull);  // density 1.5
    put16(b, 202, 7);                      // spare code
    put16(b, 204, 0xFFFF);                 // density filter -1
    put64(b, 206, 0x4049000000000000ull);  // L* 50.0
    put64(b, 214, 0xC039000000000000ull);  // a* -25.0
    put64(b, 222, 0x4029000000000000ull);  // b* 12.5
    return b;
}

class ColorValueTest : public ::testing::Test {
protected:
    StandardColorEnvironment env;
};

TEST_F(ColorValueTest, ReadsHandBuiltStoredForm)
{
    const Bytes form = handBuiltForm();
    CColorValue color;
    // ReadField returns 1 on success.
    ASSERT_EQ(color.ReadField(form.data()), 1);

    EXPECT_EQ(color.GetColorName(), "Process Cyan");
    EXPECT_EQ(color.GetColorDescription(), "Measured on press 4");
    EXPECT_EQ(color.GetSource(), -2);
    // 8723 hundredths gives 87.23. Index 1 is 1000 + 100 = 1100, giving 11.0, and index 30 is 1000
    // + 3000 = 4000, giving 40.0.
    EXPECT_NEAR(color.GetReflectances()->GetAt(0), 87.23, 1e-9);
    EXPECT_NEAR(color.GetReflectances()->GetAt(1), 11.0, 1e-9);
    EXPECT_NEAR(color.GetReflectances()->GetAt(30), 40.0, 1e-9);
    EXPECT_EQ(color.GetSpareCode(), 7);
    EXPECT_EQ(color.GetDensityFilter(), -1);
    // The stored derived values are trusted, not recomputed from the spectrum.
    EXPECT_EQ(color.GetDensity(), 1.5);
    EXPECT_EQ(color.GetL(), 50.0);
    EXPECT_EQ(color.GetA(), -25.0);
    EXPECT_EQ(color.GetB(), 12.5);
    // Only the display colour is recomputed: a light cyan-ish grey is not black.
    EXPECT_NE(color.GetDisplayColor(), 0u);
}

TEST_F(ColorValueTest, WritesTheHandBuiltLayout)
{
    const Bytes form = handBuiltForm();
    CColorValue color;
    ASSERT_EQ(color.ReadField(form.data()), 1);

    Bytes written;
    // Filling with 0xAA exposes any byte the writer skips, since skipped bytes would not match the
    // zeros of the hand-built form.
    written.fill(0xAA);
    ASSERT_EQ(color.WriteField(written.data()), 1);
    for (std::size_t i = 0; i < form.size(); ++i) {
        SCOPED_TRACE("byte " + std::to_string(i));
        EXPECT_EQ(written[i], form[i]);
    }
}

TEST_F(ColorValueTest, RoundTripKeepsEveryStoredField)
{
    CColorValue original;
    double spectrum[31];
    for (int i = 0; i < 31; ++i)
        spectrum[i] = 5.0 + 2.5 * i + 0.004; // rounds to hundredths on storing
    original.Set(spectrum, "Warm Red", "Press room mix", CColorValue::SourceEntered);
    original.SetSpareCode(-3);

    Bytes form{};
    ASSERT_EQ(original.WriteField(form.data()), 1);
    CColorValue copy;
    ASSERT_EQ(copy.ReadField(form.data()), 1);

    EXPECT_EQ(copy.GetColorName(), "Warm Red");
    EXPECT_EQ(copy.GetColorDescription(), "Press room mix");
    EXPECT_EQ(copy.GetSource(), CColorValue::SourceEntered);
    EXPECT_EQ(copy.GetSpareCode(), -3);
    EXPECT_EQ(copy.GetDensityFilter(), original.GetDensityFilter());
    EXPECT_EQ(copy.GetDensity(), original.GetDensity());
    EXPECT_EQ(copy.GetL(), original.GetL());
    EXPECT_EQ(copy.GetA(), original.GetA());
    EXPECT_EQ(copy.GetB(), original.GetB());
    EXPECT_EQ(copy.GetDisplayColor(), original.GetDisplayColor());
    for (int i = 0; i < 31; ++i)
        EXPECT_NEAR(copy.GetReflectances()->GetAt(i), 5.0 + 2.5 * i, 1e-9) << "index " << i;
}

// A colour keeps the values computed under the settings in force when it was
// stored, even when it is read back under another illuminant/observer.
TEST_F(ColorValueTest, StoredValuesOutliveAChangeOfSettings)
{
    double spectrum[31];
    for (int i = 0; i < 31; ++i)
        spectrum[i] = 20.0 + 2.0 * i; // a warm, reddish colour
    CColorValue original;
    original.Set(spectrum, "Warm", "", CColorValue::SourceEntered);
    Bytes form{};
    ASSERT_EQ(original.WriteField(form.data()), 1);

    // Changes the illuminant/observer through the profile and clears the cached options so that
    // the next Set computes under the new settings.
    GetApp()->WriteProfileInt("Options", "IllumObs", 0); // A/2 degree
    GetApp()->ResetCachedOptions();
    CColorValue recomputed;
    recomputed.Set(spectrum, "Warm", "", CColorValue::SourceEntered);
    // This guard proves that the settings really change a*, so the equalities below show the
    // stored values were kept and not recomputed.
    ASSERT_GT(std::abs(recomputed.GetA() - original.GetA()), 1.0) << "the settings do change L*a*b*";

    CColorValue read;
    read.ReadField(form.data());
    EXPECT_EQ(read.GetL(), original.GetL());
    EXPECT_EQ(read.GetA(), original.GetA());
    EXPECT_EQ(read.GetB(), original.GetB());
    EXPECT_EQ(read.GetDensity(), original.GetDensity());
}

TEST_F(ColorValueTest, WriteRefusesOverLongTexts)
{
    struct Case {
        const char* name;
        std::size_t nameLength;
        std::size_t descriptionLength;
        int expected;
    } cases[] = {
        {"name of 49", 49, 0, 1},
        {"name of 50", 50, 0, 0},
        {"description of 79", 0, 79, 1},
        {"description of 80", 0, 80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColorValue color;
        color.SetColorName(std::string(c.nameLength, 'n'));
        color.SetColorDescription(std::string(c.descriptionLength, 'd'));
        Bytes form;
        // Filling with 0x5A lets the test check that a refused write leaves every byte untouched.
        form.fill(0x5A);
        EXPECT_EQ(color.WriteField(form.data()), c.expected);
        if (c.expected == 0) {
            for (std::uint8_t byte : form)
                ASSERT_EQ(byte, 0x5A) << "a refused write leaves the buffer as it was";
        } else {
            CColorValue back;
            back.ReadField(form.data());
            EXPECT_EQ(back.GetColorName().size(), c.nameLength);
            EXPECT_EQ(back.GetColorDescription().size(), c.descriptionLength);
        }
    }
}

// A stored form whose texts fill their fields without a terminator (a damaged
// or foreign row) must not read past the field.
TEST_F(ColorValueTest, ReadCutsUnterminatedTextsAt49And79)
{
    Bytes form = handBuiltForm();
    // Fills all 50 name bytes and all 80 description bytes with no terminator. The reader keeps at
    // most 49 and 79 characters.
    std::memset(form.data(), 'N', 50);
    std::memset(form.data() + 50, 'D', 80);
    CColorValue color;
    color.ReadField(form.data());
    EXPECT_EQ(color.GetColorName(), std::string(49, 'N'));
    EXPECT_EQ(color.GetColorDescription(), std::string(79, 'D'));
}

TEST_F(ColorValueTest, SourceTexts)
{
    struct Case {
        int source;
        const char* text;
    } cases[] = {{0, "Standard"}, {1, "Tavisol"}, {2, "Scanned"}, {3, "Measured"},
                 {4, "Entered"},  {5, "Clipboard"}, {6, ""},      {7, ""}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CColorValue color;
        color.SetSource(c.source);
        EXPECT_EQ(color.GetSourceText(), c.text);
    }
}

TEST_F(ColorValueTest, AssignmentCopiesWithoutRecomputing)
{
    const Bytes form = handBuiltForm();
    CColorValue source;
    source.ReadField(form.data());
    CColorValue target;
    target = source;
    EXPECT_EQ(target.GetColorName(), "Process Cyan");
    EXPECT_EQ(target.GetDensity(), 1.5);
    EXPECT_EQ(target.GetL(), 50.0);
    EXPECT_EQ(target.GetSpareCode(), 7);
    // Self-assignment must keep the stored values intact.
    target = target;
    EXPECT_EQ(target.GetL(), 50.0);
}

TEST_F(ColorValueTest, InfoTextLines)
{
    const Bytes form = handBuiltForm();
    CColorValue color;
    color.ReadField(form.data());
    // The filter line is taken from the object so that the expected text does not depend on its
    // wording.
    const std::string filter = color.GetDensityFilterText();
    // The lines are a header, the name, a blank line, the description, the density to two
    // decimals, and the filter. Passing true appends the L*, a* and b* lines.
    EXPECT_EQ(color.GetInfoText(false), "Color Target\nProcess Cyan\n\nMeasured on press 4\nDensity =   1.50\n" +
                                            filter + "\n");
    EXPECT_EQ(color.GetInfoText(true), "Color Target\nProcess Cyan\n\nMeasured on press 4\nDensity =   1.50\n" +
                                           filter + "\nL* =  50.00\na* = -25.00\nb* =  12.50\n");
}

TEST_F(ColorValueTest, MixesAreNamedByTheirInkCount)
{
    ASSERT_TRUE(env.LoadShipped());
    CColorValue cyan, magenta, yellow;
    cyan.SetStandardColor(0);
    magenta.SetStandardColor(1);
    yellow.SetStandardColor(2);

    // A mix is named by its ink count, gets an empty description and has the standard source.
    CColorValue two;
    two.MixTwoColors(cyan, magenta);
    EXPECT_EQ(two.GetColorName(), "2 Color Mix");
    EXPECT_EQ(two.GetColorDescription(), "");
    EXPECT_EQ(two.GetSource(), CColorValue::SourceStandard);
    // An overprint of cyan and magenta is a dark blue: darker than either ink.
    EXPECT_LT(two.GetL(), cyan.GetL());
    EXPECT_LT(two.GetL(), magenta.GetL());
    EXPECT_LT(two.GetB(), 0.0);

    CColorValue three;
    three.MixThreeColors(cyan, magenta, yellow);
    EXPECT_EQ(three.GetColorName(), "3 Color Mix");
    EXPECT_LT(three.GetL(), two.GetL());
}

// --- the standard colour table ----------------------------------------------------

TEST_F(ColorValueTest, FirstColourOfARunOnlyLoadsTheTable)
{
    // Writes the shipped file and forgets the loaded state, so that the next CColorValue built
    // triggers the load.
    ASSERT_TRUE(env.WriteShipped());
    StandardColorEnvironment::Forget();

    // The first colour built in a run only loads the table and stays empty. Later colours default
    // to standard entry 4.
    CColorValue first;
    EXPECT_TRUE(IsStandardColorTableLoaded());
    EXPECT_EQ(first.GetColorName(), "");
    EXPECT_TRUE(first.GetReflectances()->IsZero());

    CColorValue second;
    // Guards that entry 4 is the paper, which the lightness check below relies on.
    ASSERT_NE(GetStandardColorEntry(4)->name.find("Paper"), std::string::npos);
    EXPECT_EQ(second.GetColorName(), GetStandardColorEntry(4)->name);
    EXPECT_EQ(second.GetColorDescription(), "Standard Color");
    EXPECT_EQ(second.GetSource(), CColorValue::SourceStandard);
    EXPECT_EQ(second.GetReflectances()->GetAt(10), GetStandardColorEntry(4)->reflectances[10]);
    EXPECT_GT(second.GetL(), 90.0); // the paper
}

TEST_F(ColorValueTest, WithoutTheFileColoursStayEmpty)
{
    // No file has been written, so the table is not loaded, the colour is empty and
    // SetStandardColor returns 0.
    CColorValue color;
    EXPECT_FALSE(IsStandardColorTableLoaded());
    EXPECT_EQ(color.GetColorName(), "");
    EXPECT_TRUE(color.GetReflectances()->IsZero());
    EXPECT_EQ(color.SetStandardColor(3), 0);

    // The answer is settled for the run: a file made later is not seen ...
    ASSERT_TRUE(env.WriteShipped());
    // Whether the file exists is settled once per run, so a file written later stays unseen.
    EXPECT_FALSE(StandardColorFileExists());
    // ... until the state is forgotten.
    ForgetStandardColorFileState();
    EXPECT_TRUE(StandardColorFileExists());
}

TEST_F(ColorValueTest, SetStandardColorLoadsTheTableButChangesNothingFirst)
{
    ASSERT_TRUE(env.WriteShipped());
    StandardColorEnvironment::Forget();
    CColorValue color; // loads the table
    // Freeing the table after construction lets the test watch SetStandardColor load it again.
    FreeStandardColorTable();

    color.SetColorName("Mine");
    // While the table is unloaded, the first call only loads it and returns 0, leaving the colour
    // unchanged. The second call applies the entry.
    EXPECT_EQ(color.SetStandardColor(0), 0);
    EXPECT_EQ(color.GetColorName(), "Mine");
    EXPECT_TRUE(IsStandardColorTableLoaded());

    EXPECT_EQ(color.SetStandardColor(0), 1);
    EXPECT_EQ(color.GetColorName(), GetStandardColorEntry(0)->name);
    EXPECT_EQ(color.GetColorDescription(), "Standard Color");
    // Valid entries run from 0 to 15, so 16 and -1 return 0.
    EXPECT_EQ(color.SetStandardColor(16), 0);
    EXPECT_EQ(color.SetStandardColor(-1), 0);
}

std::vector<StdReflRow> numberedRows(int count)
{
    std::vector<StdReflRow> rows;
    for (int i = 0; i < count; ++i) {
        StdReflRow row;
        char name[16];
        std::snprintf(name, sizeof name, "Row %02d", i + 1); // key order is row order
        row.name = name;
        // Each row's reflectances all equal its row number, so an entry's first value identifies
        // the row it came from.
        row.reflectances.fill(i + 1.0);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(ColorValueTest, TablePassesOverTwoRowsAndKeepsSixteen)
{
    // With 20 rows, the first two are skipped and the next 16 are kept. Entry e therefore holds
    // row e + 3, and rows 19 and 20 go unused.
    ASSERT_TRUE(env.WriteRows(numberedRows(20)));
    StandardColorEnvironment::Forget();
    LoadStandardColorTable();
    for (int entry = 0; entry < kStandardColorCount; ++entry) {
        SCOPED_TRACE(entry);
        const StandardColorEntry* e = GetStandardColorEntry(entry);
        ASSERT_NE(e, nullptr);
        char name[16];
        std::snprintf(name, sizeof name, "Row %02d", entry + 3);
        EXPECT_EQ(e->name, name);
        EXPECT_EQ(e->reflectances[0], entry + 3.0);
    }
    // An entry past the sixteen gives nullptr.
    EXPECT_EQ(GetStandardColorEntry(16), nullptr);
}

TEST_F(ColorValueTest, ShortTablesLeaveEntriesEmpty)
{
    struct Case {
        int rows;
        int filled;
    } cases[] = {{0, 0}, {2, 0}, {3, 1}, {7, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        ASSERT_TRUE(env.WriteRows(numberedRows(c.rows)));
        StandardColorEnvironment::Forget();
        LoadStandardColorTable();
        for (int entry = 0; entry < kStandardColorCount; ++entry)
            EXPECT_EQ(GetStandardColorEntry(entry)->name.empty(), entry >= c.filled) << "entry " << entry;
    }
}

} // namespace
