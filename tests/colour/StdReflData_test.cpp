// The shipped standard colour library: its order, its colours against the
// printing standard's targets, the file format and the first-start install.

#include "StandardColorEnvironment.h"

#include "colour/ColorValue.h"
#include "colour/StdReflData.h"
#include "platform/colorscience/ColorScience.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace cs = platform::colorscience;

// Selector passed to spectrumToLab for every conversion in these tests; the target tables give
// their values for D50 and the 2 degree observer.
constexpr int kD50TwoDegree = 4;

// One expected colour: entry is the index passed to GetStandardColorEntry, contains is a word the
// entry's name must include, and L, a and b are the target L*a*b*.
struct Target {
    int entry;
    const char* contains; // a word of the entry's name
    double L, a, b;
};

// ISO 12647-2:2004/Amd 1:2007, paper type 1 (gloss-coated), white backing, D50/2 degree.
const Target kIsoTargets[] = {
    {0, "Cyan", 55, -37, -50},   {1, "Magenta", 48, 74, -3}, {2, "Yellow", 89, -5, 93},
    {3, "Black", 16, 0, 0},      {4, "Paper", 95, 0, -2},    {5, "Red", 47, 68, 48},
    {6, "Green", 50, -65, 27},   {7, "Blue", 24, 22, -46},   {8, "Gray", 23, 0, 0},
};

// The further press-room colours have no target in the standard; these are
// the values the library promises for them (typical inks on coated stock).
const Target kHouseTargets[] = {
    {9, "Orange", 64, 58, 82},     {10, "Warm Red", 54, 71, 52}, {11, "Violet", 32, 45, -58},
    {12, "Green", 52, -68, 10},    {13, "Dark Blue", 27, 28, -62}, {14, "Brown", 38, 18, 25},
    {15, "Light Gray", 75, 0, -1},
};

// Straight-line distance in L*a*b*. For L*a*b* 56, -37, -48 against the cyan target 55, -37, -50,
// that is sqrt(1 + 0 + 4) = 2.24, just over the 2.0 tolerance.
double deltaE(const cs::Lab& lab, const Target& t)
{
    return std::sqrt((lab.L - t.L) * (lab.L - t.L) + (lab.a - t.a) * (lab.a - t.a) + (lab.b - t.b) * (lab.b - t.b));
}

class StdReflDataTest : public ::testing::Test {
protected:
    // Each test starts with the shipped library written to a temporary folder and loaded. The env
    // member's destructor frees the table and sets back the default table name, directory and
    // profile.
    void SetUp() override { ASSERT_TRUE(env.LoadShipped()); }
    StandardColorEnvironment env;
};

// A missing entry or a failed conversion stops the check through ASSERT, since the lines after it
// dereference both.
void checkTargets(const Target* begin, const Target* end)
{
    for (const Target* t = begin; t != end; ++t) {
        const StandardColorEntry* entry = GetStandardColorEntry(t->entry);
        ASSERT_NE(entry, nullptr);
        SCOPED_TRACE("entry " + std::to_string(t->entry) + " " + entry->name);
        EXPECT_NE(entry->name.find(t->contains), std::string::npos);
        const auto lab = cs::spectrumToLab(entry->reflectances, kD50TwoDegree);
        ASSERT_TRUE(lab.has_value());
        const double de = deltaE(*lab, *t);
        // The message gives the computed L*a*b*, the distance and its multiple of the tolerance; a
        // distance of 3, for example, prints 1.5.
        EXPECT_LE(de, 2.0) << "L*a*b* " << lab->L << " " << lab->a << " " << lab->b << " is DE*ab " << de
                           << " (" << de / 2.0 << " x the tolerance) from " << t->L << " " << t->a << " " << t->b;
    }
}

TEST_F(StdReflDataTest, ProcessColoursMeetTheIsoTargets)
{
    checkTargets(std::begin(kIsoTargets), std::end(kIsoTargets));
}

TEST_F(StdReflDataTest, FurtherColoursMeetTheirTargets)
{
    checkTargets(std::begin(kHouseTargets), std::end(kHouseTargets));
}

// Inks are printed on the paper: no standard ink reflects more than the paper
// at any wavelength, and every spectrum is a reflectance in percent.
TEST_F(StdReflDataTest, InksNeverOutshineThePaper)
{
    // Entry 4 is the paper, as the ISO target table lists it.
    const StandardColorEntry* paper = GetStandardColorEntry(4);
    for (int entry = 0; entry < kStandardColorCount; ++entry) {
        if (entry == 4)
            continue;
        SCOPED_TRACE(GetStandardColorEntry(entry)->name);
        for (int i = 0; i < 31; ++i) {
            // Index i stands for 400 + 10i nm, so the 31 values span 400 to 700 nm.
            EXPECT_GT(GetStandardColorEntry(entry)->reflectances[i], 0.0) << 400 + 10 * i << " nm";
            EXPECT_LE(GetStandardColorEntry(entry)->reflectances[i], paper->reflectances[i]) << 400 + 10 * i << " nm";
        }
    }
}

TEST_F(StdReflDataTest, EveryEntryIsFilledAndNamed)
{
    for (int entry = 0; entry < kStandardColorCount; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(GetStandardColorEntry(entry)->name.empty());
        EXPECT_LT(GetStandardColorEntry(entry)->name.size(), 22u) << "fits an ink name";
    }
}

TEST(StdReflCsv, ParsesRowsAndReportsTheLineOfAFault)
{
    // Starts with a comma, so a name followed by this string makes a row of 32 cells: the name and
    // 31 values.
    const std::string values31 = ",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31";
    const std::string header = "name,400,410,420,430,440,450,460,470,480,490,500,510,520,530,540,550,560,570,580,590,"
                               "600,610,620,630,640,650,660,670,680,690,700\n";
    std::vector<StdReflRow> rows;
    std::string error;
    // Exercises a comment line, a Windows line end, an empty line and a last row with no newline.
    ASSERT_TRUE(ParseStdReflCsv("# comment\n" + header + "Ink A" + values31 + "\r\n\nInk B" + values31, rows, error));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Ink A");
    EXPECT_EQ(rows[1].reflectances[30], 31.0);

    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"short row", header + "Ink" + values31.substr(0, values31.rfind(',')), "At line 2: 32 cells expected"},
        {"not a number", header + "Ink" + values31 + "\nInk 2,x" + values31.substr(values31.find(',', 1)),
         "At line 3: reflectance at 400 nm is not a number"},
        {"negative", header + "Ink,-1" + values31.substr(values31.find(',', 1)), "At line 2: reflectance at 400 nm outside"},
        {"empty name", header + values31, "At line 2: a name of 1 to 49 characters expected"},
        {"no header", "", "At line 0: no header line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParseStdReflCsv(c.text, rows, error));
        // rfind from position 0 can only match at the start, so this checks that the error begins
        // with the expected message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        // A failed parse must leave rows empty, even though it still held two rows from the
        // successful parse above.
        EXPECT_TRUE(rows.empty());
    }
}

TEST(StdReflInstall, FirstStartCreatesTheLibraryOnce)
{
    StandardColorEnvironment env;
    // A fresh environment writes no library, so the file is absent until the install.
    EXPECT_FALSE(StandardColorFileExists());
    ASSERT_TRUE(InstallStandardColorLibrary());
    EXPECT_TRUE(StandardColorFileExists());
    LoadStandardColorTable();
    EXPECT_NE(GetStandardColorEntry(0)->name.find("Cyan"), std::string::npos);

    // A library the user changed is kept.
    std::vector<StdReflRow> rows = ShippedStandardColorRows();
    rows[2].reflectances.fill(50.0);
    ASSERT_TRUE(env.WriteRows(rows));
    // Installing over the changed file must keep it. Forget then drops the loaded table and the
    // remembered file state, so the next load reads the file again.
    ASSERT_TRUE(InstallStandardColorLibrary());
    StandardColorEnvironment::Forget();
    LoadStandardColorTable();
    EXPECT_EQ(GetStandardColorEntry(0)->reflectances[0], 50.0);
}

} // namespace
