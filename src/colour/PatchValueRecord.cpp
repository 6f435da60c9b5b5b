/*
 * Converts patch quantities to and from nine signed 16-bit fixed-point slots and moves those slots
 * through one table row. Each setter scales its input with ToStored into one slot, and GetValue,
 * GetLab and GetDensities divide back by 1000 or 100. BindFields binds the keys and the dud flag
 * directly. It packs the slots into the byte field before the base class binding, or unpacks them
 * after it, with a fixed byte order through put16 and get16.
 */
#include "colour/PatchValueRecord.h"

#include "colour/Reflectances.h"
#include "data/DbTable.h"
#include "data/PatchValueTable.h"
#include "platform/system/ByteOrder.h"

#include <cmath>
#include <new>

namespace {

constexpr int kDensityDecimals = 3;
constexpr double kDensityScale = 1000.0;
constexpr int kPercentDecimals = 2;
constexpr double kPercentScale = 100.0;

} // namespace

// Worked example: x = 1.23456 with 3 decimals rounds to 1.235, and times 1000 that gives 1235. The
// NaN test comes after scaling, so a NaN input returns 0 and never reaches lround.
std::int16_t CPatchValueRecord::ToStored(double x, int decimals, double scale)
{
    const double scaled = RoundToDecimals(x, decimals) * scale;
    if (std::isnan(scaled))
        return 0;
    // Clamping before lround keeps the result inside int16. For example, a density of 40.0 scales
    // to 40000 and is stored as 32767.
    if (scaled >= 32767.0)
        return 32767;
    if (scaled <= -32768.0)
        return -32768;
    return static_cast<std::int16_t>(std::lround(scaled));
}

// Default-constructs the base and then goes through operator=, so copying and assignment share one
// path.
CPatchValueRecord::CPatchValueRecord(const CPatchValueRecord& other) : CDbRecord()
{
    *this = other;
}

CPatchValueRecord& CPatchValueRecord::operator=(const CPatchValueRecord& other)
{
    if (this != &other) {
        CopyKeys(other);
        m_values = other.m_values;
        m_dud = other.m_dud;
    }
    return *this;
}

void CPatchValueRecord::CopyWithoutLab(const CPatchValueRecord& other)
{
    if (this == &other)
        return;
    CopyKeys(other);
    // The bound 6 is what leaves slots 6 to 8 untouched, so any change to the slot layout must
    // move this bound too.
    for (std::size_t i = 0; i < 6; ++i)
        m_values[i] = other.m_values[i];
    m_dud = other.m_dud;
}

// VALUES has no binder of its own: its bytes go into the record buffer before
// the exchange writes the row, and come out of it after the exchange read it.
bool CPatchValueRecord::BindFields(CDbTable& table)
{
    table.BindLinkKey(0, &m_linkId);
    table.BindIntKey(1, &m_number);
    table.BindInt(3, &m_dud);

    // Delete and KeysOnly operations skip the byte field in both directions, so those calls never
    // read or change m_values.
    const bool values = (m_flags & (DbFlag::Delete | DbFlag::KeysOnly)) == 0;
    const bool writing = m_mode == DbMode::Write;
    // Zero-initialised, two bytes per slot at offset 2*i.
    std::array<std::uint8_t, kValuesFieldSize> bytes{};
    if (values && writing) {
        for (std::size_t i = 0; i < m_values.size(); ++i)
            platform::bytes::put16(&bytes[2 * i], static_cast<std::uint16_t>(m_values[i]));
        if (!table.PutBytesField(2, bytes))
            return false;
    }
    if (!CDbRecord::BindFields(table))
        return false;
    if (values && !writing) {
        if (!table.GetBytesField(2, bytes))
            return false;
        for (std::size_t i = 0; i < m_values.size(); ++i)
            m_values[i] = static_cast<std::int16_t>(platform::bytes::get16(&bytes[2 * i]));
    }
    return true;
}

std::unique_ptr<CDbTable> CPatchValueRecord::NewTable()
{
    // Non-throwing new, so the returned pointer is empty when allocation fails.
    return std::unique_ptr<CDbTable>(new (std::nothrow) CPatchValueTable);
}

void CPatchValueRecord::SetDensity(double density)
{
    m_values[0] = ToStored(density, kDensityDecimals, kDensityScale);
}

void CPatchValueRecord::SetPercentage(double percent)
{
    m_values[1] = ToStored(percent, kPercentDecimals, kPercentScale);
}

void CPatchValueRecord::SetPrintContrast(double percent)
{
    m_values[2] = ToStored(percent, kPercentDecimals, kPercentScale);
}

void CPatchValueRecord::SetValue4(double percent)
{
    m_values[4] = ToStored(percent, kPercentDecimals, kPercentScale);
}

void CPatchValueRecord::SetGrayness(double percent)
{
    m_values[5] = ToStored(percent, kPercentDecimals, kPercentScale);
}

void CPatchValueRecord::SetLab(double L, double a, double b)
{
    m_values[6] = ToStored(L, kPercentDecimals, kPercentScale);
    m_values[7] = ToStored(a, kPercentDecimals, kPercentScale);
    m_values[8] = ToStored(b, kPercentDecimals, kPercentScale);
}

void CPatchValueRecord::SetDensities(double cyan, double magenta, double yellow)
{
    // Overwrites slots 1 and 2, which SetPercentage and SetPrintContrast also write.
    m_values[1] = ToStored(cyan, kDensityDecimals, kDensityScale);
    m_values[2] = ToStored(magenta, kDensityDecimals, kDensityScale);
    m_values[3] = ToStored(yellow, kDensityDecimals, kDensityScale);
}

double CPatchValueRecord::GetValue(int computationType) const
{
    // Type 0 scales slot 0 by 0.001, so stored 1235 reads as 1.235. Types 5 and 6 fall to the
    // default, and slot 3 is read only through GetDensities.
    switch (computationType) {
    case 0: return m_values[0] * 0.001;
    case 1:
    case 2: return m_values[1] * 0.01;
    case 3: return m_values[2] * 0.01;
    case 4:
    case 8: return m_values[4] * 0.01;
    case 7: return m_values[5] * 0.01;
    default: return 0.0;
    }
}

std::array<double, 3> CPatchValueRecord::GetLab() const
{
    return {m_values[6] * 0.01, m_values[7] * 0.01, m_values[8] * 0.01};
}

std::array<double, 3> CPatchValueRecord::GetDensities() const
{
    return {m_values[1] * 0.001, m_values[2] * 0.001, m_values[3] * 0.001};
}
