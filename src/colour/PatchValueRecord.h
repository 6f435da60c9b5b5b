#pragma once
// CPatchValueRecord: one row of "PATCHVAL.DB" (and of the target press values
// "TARGETPV.DB"): the computed quantity of one patch of one sheet as nine
// 16-bit fixed-point values, and whether the patch is a dud.
//
//   field     member                                 binder
//   UNIQUEID  LINK ID = the sheet number             link key
//   PATCHID   NUMBER = the patch index               integer key
//   VALUES    the nine values, value 0 first,        18 bytes
//             each a little-endian signed 16-bit
//   IS DUD    dud flag                               integer
//
// Slots, their decimals and scale (a row holds only the quantity of the
// computation that owns its patch, so slots 1 to 3 are shared):
//
//   slot     holds                                   decimals  scale  setter
//   0        density                                 3         1000   SetDensity
//   1        dot gain or trap, percent               2         100    SetPercentage
//   1, 2, 3  grey-balance densities (c, m, y filter) 3         1000   SetDensities
//   2        print contrast, percent                 2         100    SetPrintContrast
//   4        hue error or brightness, percent        2         100    SetValue4
//   5        grayness, percent                       2         100    SetGrayness
//   6, 7, 8  L*, a*, b*                              2         100    SetLab
//
// Stored value: x rounded to its decimals with RoundToDecimals, times the
// scale, to the nearest integer (the product of a rounded decimal and its
// scale lies a hair off the integer it stands for: 0.29 x 100 is
// 28.999999999999996, which truncation would store as 28). A value beyond
// the 16-bit range is stored as the nearest end: densities within
// +-32.767, percentages and L*a*b* within +-327.67 (-32.768 and -327.68 below).
// Read back as stored x 0.001 or x 0.01.

#include "data/DbRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CPatchValueRecord : public CDbRecord {
public:
    static constexpr int kValueCount = 9;
    static constexpr std::size_t kValuesFieldSize = 2 * kValueCount; // 18 bytes

    CPatchValueRecord() = default;
    CPatchValueRecord(const CPatchValueRecord& other);
    // Keys (mode and flags cleared), the nine values and the dud flag.
    CPatchValueRecord& operator=(const CPatchValueRecord& other);
    // The same, but values 6 to 8 (L*a*b*) keep their own contents.
    void CopyWithoutLab(const CPatchValueRecord& other);

    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;
    std::string GetName() override { return {}; }

    void SetDensity(double density);
    void SetPercentage(double percent);
    void SetPrintContrast(double percent);
    void SetValue4(double percent);
    void SetGrayness(double percent);
    void SetLab(double L, double a, double b);
    void SetDensities(double cyan, double magenta, double yellow);

    // The quantity of a computation type: 0 density; 1, 2 dot gain or trap;
    // 3 print contrast; 4, 8 hue error or brightness; 7 grayness. 0.0 for any
    // other type (grey balance and L*a*b* are read with GetDensities, GetLab).
    double GetValue(int computationType) const;
    // L*, a*, b*.
    std::array<double, 3> GetLab() const;
    // The three grey-balance densities.
    std::array<double, 3> GetDensities() const;

    // Slot i as stored (0 <= i < 9).
    std::int16_t GetStored(int i) const { return m_values.at(static_cast<std::size_t>(i)); }

    // The stored form of x: RoundToDecimals(x, decimals) x scale, to the
    // nearest integer, clamped to -32768..32767; 0 for a value that is not a
    // number.
    static std::int16_t ToStored(double x, int decimals, double scale);

    // 1: no valid data (a new row), 0: valid.
    std::int32_t GetDud() const { return m_dud; }
    void SetDud(std::int32_t dud) { m_dud = dud; }

private:
    std::array<std::int16_t, kValueCount> m_values{};
    std::int32_t m_dud = 1;
};
