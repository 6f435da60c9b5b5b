#pragma once
// The tuning constants of colour-bar recognition: one process-wide set, read
// from the application profile section "CBR" at start-up and whenever the
// recognition contexts are refreshed in place.
//
// Every value read is kept to the range it can work in; a value outside it
// (or not a number) is held at the nearest bound, and a value that has no
// nearest bound that works (a non-positive colour correction factor) takes
// its default:
//
//   key                       default  range         unit / meaning
//   MaxGap                    3.0      0 .. 1000     mm; wider gaps between patches are filled
//   RepeatConf                0.75     0 .. 1        required confidence of a laid-down repeat
//   DesperateConf             0.1      0 .. 1        least confidence of a best-guess lock
//   MaxWidthDelta             1.5      as read       mm; shown in the log only
//   LTolerance                15.0     0 .. 100      L*; achromatic ink and colour matching
//   SheetDriftTolerance       5.0      as read       mm; read, used by no step
//   hTolerance                6.0      0 .. 180      degrees of hue; chromatic matching
//   OverprintHueTolerance     25.0     0 .. 180      degrees of hue, overprint patches
//   OverprintLTolerance       30.0     0 .. 100      L*, overprint patches
//   CombineFraction           0.5      as read       shown in the log only
//   LaydownRelax              0.5      0 .. 1        factor on the confidence from a given lock
//   LockSearchTimeout         30       0 .. 3600     seconds
//   SanityCheckHueTolerance   30.0     0 .. 180      degrees of hue; patch against its own colour
//   SanityCheckLTolerance     30.0     0 .. 100      L*; patch against its own colour or ink
//   AchromaCheck              10.0     0 .. 200      C*; achromatic against chromatic
//   StockHueTolerance         12.0     as read       shown in the log only
//   StockLTolerance           15.0     as read       shown in the log only
//   StockCTolerance           10.0     as read       shown in the log only
//   ProdScanValidTolerance    0.9      0 .. 1        share of active patches that must match
//   ColorCorrection           1.0      > 0, <= 100   factor on every scanned curve
//   RawDivideFraction         0.6      0 .. 1        share of a small gap given to the left patch
//   PaperDE                   8.0      0 .. 200      colour difference below which a colour is paper
//   NumPatchesForSheetDrift   5        1 .. 256      solid patches compared for the sheet drift
//   SliverPercent             0.03     0 .. 1        share of a patch below which an overlap is a sliver
//
// The ranges keep recognition finite and meaningful: a negative gap limit or
// filler would never end the gap filling, a fraction above 1 could never be
// reached, and a timeout beyond an hour would overflow the tick deadline.

struct CCbrParameters {
    double maxGap = 3.0;
    double repeatConf = 0.75;
    double desperateConf = 0.1;
    double maxWidthDelta = 1.5;
    double lTolerance = 15.0;
    double sheetDriftTolerance = 5.0;
    double hTolerance = 6.0;
    double overprintHueTolerance = 25.0;
    double overprintLTolerance = 30.0;
    double combineFraction = 0.5;
    double laydownRelax = 0.5;
    int lockSearchTimeout = 30; // seconds
    double sanityCheckHueTolerance = 30.0;
    double sanityCheckLTolerance = 30.0;
    double achromaCheck = 10.0;
    double stockHueTolerance = 12.0;
    double stockLTolerance = 15.0;
    double stockCTolerance = 10.0;
    double prodScanValidTolerance = 0.9;
    double colorCorrection = 1.0;
    double rawDivideFraction = 0.6;
    double paperDE = 8.0;
    int numPatchesForSheetDrift = 5;
    double sliverPercent = 0.03;

    // Keeps every value to its range (see above).
    void Clamp();
};

// The process-wide set; recognition reads it, SetColorCorrectionFactor and the
// effective repeat confidence write into it until the next load.
CCbrParameters& GetCbrParameters();

// Reads the set from the profile section "CBR" of the application.
void LoadCbrParameters();

// "RepeatConf" as the recognition entry reads it, afresh as a text: default
// "0.75"; a value below 0.1 counts as 0.75.
double ReadConfiguredRepeatConf();
