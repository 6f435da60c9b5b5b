/*
 * Checks that LoadCbrParameters fills the shared parameter set returned by GetCbrParameters from
 * the "CBR" profile section. Keys that are absent take their defaults, and values outside their
 * range are held at a bound. A separate test covers ReadConfiguredRepeatConf. Each test writes
 * keys through the fixture's app profile and only then calls LoadCbrParameters, so the order is
 * always write, load, read.
 */
#include "RecognitionFixture.h"
#include "app/App.h"
#include "colour/CbrParameters.h"

#include <gtest/gtest.h>

namespace {

using recognition_test::RecognitionTest;

class CbrParametersTest : public RecognitionTest {
protected:
    // ASSERT_TRUE in a helper returns only from the helper. A failed profile write therefore does
    // not stop the calling test, and the expectations that follow report the wrong value instead.
    void write(const char* key, const char* value) { ASSERT_TRUE(GetApp()->WriteProfileString("CBR", key, value)); }
};

TEST_F(CbrParametersTest, DefaultsWithoutAProfile)
{
    // Setting maxGap to a value no default has shows that the load overwrites every field, rather
    // than a default simply surviving from construction or from an earlier test.
    GetCbrParameters().maxGap = 99.0;
    LoadCbrParameters();
    const CCbrParameters& p = GetCbrParameters();
    // Integer fields are cast to double so that one table covers both kinds, and each row's name
    // goes into SCOPED_TRACE. EXPECT_EQ on doubles is exact, so every default must equal its
    // literal exactly.
    struct Row { const char* name; double value, expected; } rows[] = {
        {"MaxGap", p.maxGap, 3.0},
        {"RepeatConf", p.repeatConf, 0.75},
        {"DesperateConf", p.desperateConf, 0.1},
        {"MaxWidthDelta", p.maxWidthDelta, 1.5},
        {"LTolerance", p.lTolerance, 15.0},
        {"SheetDriftTolerance", p.sheetDriftTolerance, 5.0},
        {"hTolerance", p.hTolerance, 6.0},
        {"OverprintHueTolerance", p.overprintHueTolerance, 25.0},
        {"OverprintLTolerance", p.overprintLTolerance, 30.0},
        {"CombineFraction", p.combineFraction, 0.5},
        {"LaydownRelax", p.laydownRelax, 0.5},
        {"LockSearchTimeout", static_cast<double>(p.lockSearchTimeout), 30.0},
        {"SanityCheckHueTolerance", p.sanityCheckHueTolerance, 30.0},
        {"SanityCheckLTolerance", p.sanityCheckLTolerance, 30.0},
        {"AchromaCheck", p.achromaCheck, 10.0},
        {"StockHueTolerance", p.stockHueTolerance, 12.0},
        {"StockLTolerance", p.stockLTolerance, 15.0},
        {"StockCTolerance", p.stockCTolerance, 10.0},
        {"ProdScanValidTolerance", p.prodScanValidTolerance, 0.9},
        {"ColorCorrection", p.colorCorrection, 1.0},
        {"RawDivideFraction", p.rawDivideFraction, 0.6},
        {"PaperDE", p.paperDE, 8.0},
        {"NumPatchesForSheetDrift", static_cast<double>(p.numPatchesForSheetDrift), 5.0},
        {"SliverPercent", p.sliverPercent, 0.03},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value, row.expected);
    }
}

TEST_F(CbrParametersTest, ReadsTheProfileSection)
{
    write("MaxGap", "4.5");
    write("hTolerance", "8");
    write("LockSearchTimeout", "12");
    write("NumPatchesForSheetDrift", "3");
    write("SliverPercent", "0.05");
    LoadCbrParameters();
    const CCbrParameters& p = GetCbrParameters();
    EXPECT_EQ(p.maxGap, 4.5);
    EXPECT_EQ(p.hTolerance, 8.0);
    EXPECT_EQ(p.lockSearchTimeout, 12);
    EXPECT_EQ(p.numPatchesForSheetDrift, 3);
    EXPECT_EQ(p.sliverPercent, 0.05);
    // paperDE was never written, so it shows that missing keys still get their defaults while the
    // written keys are read.
    EXPECT_EQ(p.paperDE, 8.0);
}

TEST_F(CbrParametersTest, ValuesOutsideTheirRangeAreHeldAtTheBound)
{
    // A pointer to a member lets each row name the field it checks on the shared parameter object,
    // so one loop serves every double field.
    struct Row { const char* key; const char* text; double CCbrParameters::*field; double expected; } rows[] = {
        {"MaxGap", "-2", &CCbrParameters::maxGap, 0.0},
        {"RepeatConf", "1.7", &CCbrParameters::repeatConf, 1.0},
        {"SliverPercent", "-0.1", &CCbrParameters::sliverPercent, 0.0},
        {"hTolerance", "400", &CCbrParameters::hTolerance, 180.0},
        {"RawDivideFraction", "2", &CCbrParameters::rawDivideFraction, 1.0},
        // A factor that would blacken every scan has no useful bound: the default.
        {"ColorCorrection", "0", &CCbrParameters::colorCorrection, 1.0},
        {"ColorCorrection", "-3", &CCbrParameters::colorCorrection, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " = " + row.text);
        write(row.key, row.text);
        LoadCbrParameters();
        EXPECT_EQ(GetCbrParameters().*row.field, row.expected);
        // Blanking the key after each row keeps a written value from staying in the profile for
        // later rows and later loads.
        ASSERT_TRUE(GetApp()->WriteProfileString("CBR", row.key, ""));
    }
    // The integer fields are checked after the loop. 100000 is held at 3600 and 0 is raised to 1,
    // so at least one patch is always used for sheet drift.
    write("LockSearchTimeout", "100000");
    write("NumPatchesForSheetDrift", "0");
    LoadCbrParameters();
    EXPECT_EQ(GetCbrParameters().lockSearchTimeout, 3600);
    EXPECT_EQ(GetCbrParameters().numPatchesForSheetDrift, 1);
}

TEST_F(CbrParametersTest, RepeatConfReadAsTextBelowATenthCountsAsDefault)
{
    // The rows run in order with no clearing between them, so the nullptr row must come first,
    // while the key has never been written. "abc" then replaces "0.9". Text below 0.1 and
    // unparsable text both give 0.75, while 0.1 itself is kept, so the bound is inclusive.
    struct Row { const char* text; double expected; } rows[] = {
        {nullptr, 0.75}, {"0.05", 0.75}, {"0.1", 0.1}, {"0.9", 0.9}, {"abc", 0.75},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "(missing)");
        // A missing row writes nothing, so the call reads the profile exactly as the earlier rows
        // left it.
        if (row.text) write("RepeatConf", row.text);
        EXPECT_EQ(ReadConfiguredRepeatConf(), row.expected);
    }
}

} // namespace
