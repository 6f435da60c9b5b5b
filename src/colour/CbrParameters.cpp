/*
 * Holds the single process-wide CCbrParameters set and fills it from the application profile.
 * LoadCbrParameters reads every key into a fresh default set, with each field's default as the
 * fallback. It clamps the result and replaces the shared set in one assignment.
 * ReadConfiguredRepeatConf reads RepeatConf again as text under its own rules, apart from the
 * loaded set.
 */
#include "CbrParameters.h"

#include "app/App.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kSection = "CBR";

// std::clamp hands NaN back unchanged because every comparison with it is false, so NaN is first
// set to the low bound.
void keepIn(double& value, double low, double high)
{
    if (std::isnan(value)) value = low;
    value = std::clamp(value, low, high);
}

void keepIn(int& value, int low, int high)
{
    value = std::clamp(value, low, high);
}

} // namespace

// maxWidthDelta, sheetDriftTolerance, combineFraction and the three stock tolerances are not
// clamped and keep whatever was read, NaN included.
void CCbrParameters::Clamp()
{
    keepIn(maxGap, 0.0, 1000.0);
    keepIn(repeatConf, 0.0, 1.0);
    keepIn(desperateConf, 0.0, 1.0);
    keepIn(lTolerance, 0.0, 100.0);
    keepIn(hTolerance, 0.0, 180.0);
    keepIn(overprintHueTolerance, 0.0, 180.0);
    keepIn(overprintLTolerance, 0.0, 100.0);
    keepIn(laydownRelax, 0.0, 1.0);
    keepIn(lockSearchTimeout, 0, 3600);
    keepIn(sanityCheckHueTolerance, 0.0, 180.0);
    keepIn(sanityCheckLTolerance, 0.0, 100.0);
    keepIn(achromaCheck, 0.0, 200.0);
    keepIn(prodScanValidTolerance, 0.0, 1.0);
    // A factor of 0 or less would turn every scan black; it has no useful bound.
    if (!(colorCorrection > 0.0) || !std::isfinite(colorCorrection)) colorCorrection = 1.0;
    // After the reset above, only the upper bound of 100 can still apply.
    keepIn(colorCorrection, 0.0, 100.0);
    keepIn(rawDivideFraction, 0.0, 1.0);
    keepIn(paperDE, 0.0, 200.0);
    keepIn(numPatchesForSheetDrift, 1, 256);
    keepIn(sliverPercent, 0.0, 1.0);
}

CCbrParameters& GetCbrParameters()
{
    // A function-local static, constructed on the first call with the field defaults and holding
    // them until LoadCbrParameters assigns a read set.
    static CCbrParameters parameters;
    return parameters;
}

void LoadCbrParameters()
{
    const CAppBase& app = *GetApp();
    // Starting from defaults means a key that is absent from the profile keeps its default.
    CCbrParameters p;
    const auto d = [&](const char* key, double def) { return app.GetProfileDouble(kSection, key, def); };
    const auto i = [&](const char* key, int def) { return app.GetProfileInt(kSection, key, def); };
    p.maxGap = d("MaxGap", p.maxGap);
    p.repeatConf = d("RepeatConf", p.repeatConf);
    p.desperateConf = d("DesperateConf", p.desperateConf);
    p.maxWidthDelta = d("MaxWidthDelta", p.maxWidthDelta);
    p.lTolerance = d("LTolerance", p.lTolerance);
    p.sheetDriftTolerance = d("SheetDriftTolerance", p.sheetDriftTolerance);
    p.hTolerance = d("hTolerance", p.hTolerance);
    p.overprintHueTolerance = d("OverprintHueTolerance", p.overprintHueTolerance);
    p.overprintLTolerance = d("OverprintLTolerance", p.overprintLTolerance);
    p.combineFraction = d("CombineFraction", p.combineFraction);
    p.laydownRelax = d("LaydownRelax", p.laydownRelax);
    p.lockSearchTimeout = i("LockSearchTimeout", p.lockSearchTimeout);
    p.sanityCheckHueTolerance = d("SanityCheckHueTolerance", p.sanityCheckHueTolerance);
    p.sanityCheckLTolerance = d("SanityCheckLTolerance", p.sanityCheckLTolerance);
    p.achromaCheck = d("AchromaCheck", p.achromaCheck);
    p.stockHueTolerance = d("StockHueTolerance", p.stockHueTolerance);
    p.stockLTolerance = d("StockLTolerance", p.stockLTolerance);
    p.stockCTolerance = d("StockCTolerance", p.stockCTolerance);
    p.prodScanValidTolerance = d("ProdScanValidTolerance", p.prodScanValidTolerance);
    p.colorCorrection = d("ColorCorrection", p.colorCorrection);
    p.rawDivideFraction = d("RawDivideFraction", p.rawDivideFraction);
    p.paperDE = d("PaperDE", p.paperDE);
    p.numPatchesForSheetDrift = i("NumPatchesForSheetDrift", p.numPatchesForSheetDrift);
    p.sliverPercent = d("SliverPercent", p.sliverPercent);
    p.Clamp();
    GetCbrParameters() = p;
}

double ReadConfiguredRepeatConf()
{
    const std::string text = GetApp()->GetProfileString(kSection, "RepeatConf", "0.75");
    double value = std::strtod(text.c_str(), nullptr);
    // NaN, unparsable text (strtod yields 0) and anything below 0.1 fall back to 0.75, and values
    // above 1 are capped. So "0.05" gives 0.75 and "1.5" gives 1.0, whereas Clamp would keep 0.05.
    if (!(value >= 0.1)) value = 0.75;
    return std::min(value, 1.0);
}
