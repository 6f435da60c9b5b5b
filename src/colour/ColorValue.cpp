/*
 * Holds a named colour with its 31-point spectrum and the display colour, density, filter and
 * L*a*b* that the colour-science library derives from it under the application's current settings.
 * Setters and mixes recompute these derived values; copying does not, and reading the 230-byte
 * stored form recomputes only the display colour. The standard colour table lives in file-scope
 * state, and whether STDCOLOR.DB exists is cached until ForgetStandardColorFileState clears it.
 */
#include "colour/ColorValue.h"

#include "app/App.h"
#include "app/StringEx.h"
#include "colour/StdReflRecord.h"
#include "data/DbRecord.h"
#include "data/StdReflTable.h"
#include "platform/colorscience/ColorScience.h"
#include "platform/system/ByteOrder.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

// String table ids.
constexpr unsigned kIdsStandardColor = 59125;
constexpr unsigned kIdsSourceStandard = 59119;
constexpr unsigned kIdsSourceColorSystem = 59123;
constexpr unsigned kIdsSourceScanned = 59124;
constexpr unsigned kIdsSourceMeasured = 59122;
constexpr unsigned kIdsSourceEntered = 59121;
constexpr unsigned kIdsSourceClipboard = 59120;
constexpr unsigned kIdsTwoColorMix = 59084;
constexpr unsigned kIdsThreeColorMix = 59085;
constexpr unsigned kIdsColorTarget = 59012;
constexpr unsigned kIdsDensity = 59013;

constexpr const char* kStandardColorFile = "STDCOLOR.DB";

// --- the standard colour table -----------------------------------------------

enum class FileState { Unknown, Yes, No };

// Null until LoadStandardColorTable runs, and again after FreeStandardColorTable; the public
// readers check it before use.
std::unique_ptr<std::array<StandardColorEntry, kStandardColorCount>> g_standardColors;
FileState g_standardFileState = FileState::Unknown;

// --- little-endian field access ---------------------------------------------

using platform::bytes::get16;
using platform::bytes::getDouble;
using platform::bytes::put16;
using platform::bytes::putDouble;

// A NUL-terminated text in a field of `size` bytes; a field without a
// terminator gives its first size - 1 bytes, the most a writer may store.
std::string getText(const std::uint8_t* p, std::size_t size)
{
    const auto* chars = reinterpret_cast<const char*>(p);
    std::size_t length = 0;
    // The scan never looks past the field, so an unterminated field is read only within its own
    // bytes.
    while (length < size && chars[length] != '\0')
        ++length;
    return std::string(chars, std::min(length, size - 1));
}

std::string formatValue(double value)
{
    // %6.2f pads to six characters with two decimals, so 0.8 gives "  0.80".
    char text[64];
    std::snprintf(text, sizeof text, "%6.2f", value);
    return text;
}

namespace cs = platform::colorscience;

std::array<double, 31> curveOf(const CReflectances& reflectances)
{
    // The library takes plain arrays, so the first 31 spectrum values are copied out; any further
    // values are not passed.
    std::array<double, 31> curve{};
    for (int i = 0; i < 31; ++i)
        curve[i] = reflectances.GetAt(i);
    return curve;
}

// The library's spectral overprint of two inks; a zero spectrum when it has
// no finite result.
cs::Spectrum overprintOf(const double* first, const double* second)
{
    return cs::overprint(first, second).value_or(cs::Spectrum{});
}

} // namespace

// --- CColorValue ---------------------------------------------------------------

CColorValue::CColorValue()
{
    if (g_standardColors) {
        TakeStandardEntry(kDefaultEntry);
    } else if (StandardColorFileExists()) {
        // The first colour of a run only loads the table; it keeps its empty
        // name and zero spectrum. Later colours take entry 4.
        LoadStandardColorTable();
    }
    // This runs in every branch, so even a colour with a zero spectrum has its filter, density and
    // L*a*b* set, either from the library or from the fallbacks in UpdateColorimetry.
    UpdateColorimetry();
}

// Members are default-built first and then overwritten, so the copy carries the other colour's
// derived values unchanged.
CColorValue::CColorValue(const CColorValue& other)
{
    *this = other;
}

CColorValue::~CColorValue() = default;

CColorValue& CColorValue::operator=(const CColorValue& other)
{
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_description = other.m_description;
    m_source = other.m_source;
    m_displayColor = other.m_displayColor;
    m_reflectances = other.m_reflectances;
    m_density = other.m_density;
    m_spareCode = other.m_spareCode;
    m_densityFilter = other.m_densityFilter;
    m_L = other.m_L;
    m_a = other.m_a;
    m_b = other.m_b;
    return *this;
}

// Name, spectrum and description of a loaded entry; display colour recomputed.
void CColorValue::TakeStandardEntry(int index)
{
    // The caller must have the table loaded and the index in 0-15; SetStandardColor and the
    // constructor make sure of this. Density and L*a*b* are left to the caller's
    // UpdateColorimetry.
    const StandardColorEntry& entry = (*g_standardColors)[index];
    m_name = entry.name;
    m_reflectances.SetValues(entry.reflectances);
    m_description = CStringEx(kIdsStandardColor).str();
    m_source = SourceStandard;
    UpdateDisplayColor();
}

int CColorValue::SetStandardColor(int index)
{
    if (index < 0 || index >= kStandardColorCount)
        return 0;
    // Loading does not take the entry: the call returns 0, and it must be repeated for the colour
    // to change.
    if (!g_standardColors) {
        if (StandardColorFileExists())
            LoadStandardColorTable();
        return 0;
    }
    TakeStandardEntry(index);
    UpdateColorimetry();
    return 1;
}

int CColorValue::Set(const double reflectances[31], const std::string& name, const std::string& description,
                     int source)
{
    m_reflectances.SetValues(reflectances);
    m_name = name;
    m_description = description;
    m_source = source;
    UpdateDisplayColor();
    UpdateColorimetry();
    return 1;
}

void CColorValue::SetReflectances(const CReflectances& reflectances)
{
    m_reflectances = reflectances;
    UpdateDisplayColor();
    UpdateColorimetry();
}

void CColorValue::UpdateDisplayColor()
{
    const auto curve = curveOf(m_reflectances);
    // With no result from the library, the display colour becomes 0, which is black in the
    // 0x00BBGGRR layout.
    m_displayColor = cs::spectrumToDisplayColor(curve.data(), GetApp()->GetIllumObs()).value_or(0);
}

void CColorValue::UpdateColorimetry()
{
    const auto curve = curveOf(m_reflectances);
    const int status = GetApp()->GetStatus();
    // The filter is chosen first because the density is measured through it. Without results, the
    // filter is -1, the density 0.0 and all three L*a*b* values 0.
    m_densityFilter = cs::chooseFilter(curve.data(), status, nullptr).value_or(-1);
    m_density = cs::density(curve.data(), nullptr, status, m_densityFilter).value_or(0.0);
    const cs::Lab lab = cs::spectrumToLab(curve.data(), GetApp()->GetIllumObs()).value_or(cs::Lab{0.0, 0.0, 0.0});
    m_L = lab.L;
    m_a = lab.a;
    m_b = lab.b;
}

int CColorValue::ReadField(const std::uint8_t* buffer)
{
    m_name = getText(buffer + 0, kNameField);
    m_description = getText(buffer + 50, kDescriptionField);
    // Casting through int16 sign-extends, so a stored 0xFFFF reads back as -1; the same holds for
    // the spare code and the filter.
    m_source = static_cast<std::int16_t>(get16(buffer + 130));
    std::uint16_t words[31];
    for (int i = 0; i < 31; ++i)
        words[i] = get16(buffer + 132 + 2 * i);
    m_reflectances.SetFromWords(words);
    m_density = getDouble(buffer + 194);
    m_spareCode = static_cast<std::int16_t>(get16(buffer + 202));
    m_densityFilter = static_cast<std::int16_t>(get16(buffer + 204));
    m_L = getDouble(buffer + 206);
    m_a = getDouble(buffer + 214);
    m_b = getDouble(buffer + 222);
    UpdateDisplayColor();
    return 1;
}

int CColorValue::WriteField(std::uint8_t* buffer) const
{
    // expected: name below 50 bytes, description below 80 bytes
    if (m_name.size() >= kNameField || m_description.size() >= kDescriptionField)
        return 0;
    // Zeroing all 230 bytes gives the texts their terminators. The size checks leave at least one
    // zero byte in each field; for example, a 49-byte name keeps byte 49 at 0.
    std::memset(buffer, 0, kStoredSize);
    std::memcpy(buffer + 0, m_name.data(), m_name.size());
    std::memcpy(buffer + 50, m_description.data(), m_description.size());
    // Only the low 16 bits of the source, spare code and filter are written, so a value outside
    // the signed 16-bit range does not read back as it was.
    put16(buffer + 130, static_cast<std::uint16_t>(m_source));
    std::uint16_t words[31];
    m_reflectances.GetAsWords(words);
    for (int i = 0; i < 31; ++i)
        put16(buffer + 132 + 2 * i, words[i]);
    putDouble(buffer + 194, m_density);
    put16(buffer + 202, static_cast<std::uint16_t>(m_spareCode));
    put16(buffer + 204, static_cast<std::uint16_t>(m_densityFilter));
    putDouble(buffer + 206, m_L);
    putDouble(buffer + 214, m_a);
    putDouble(buffer + 222, m_b);
    return 1;
}

std::string CColorValue::GetSourceText() const
{
    switch (m_source) {
    case SourceStandard: return CStringEx(kIdsSourceStandard).str();
    case SourceColorSystem: return CStringEx(kIdsSourceColorSystem).str();
    case SourceScanned: return CStringEx(kIdsSourceScanned).str();
    case SourceMeasured: return CStringEx(kIdsSourceMeasured).str();
    case SourceEntered: return CStringEx(kIdsSourceEntered).str();
    case SourceClipboard: return CStringEx(kIdsSourceClipboard).str();
    default: return {};
    }
}

std::string CColorValue::GetDensityFilterText() const
{
    // The name follows the status setting in force now, not the one in force when the filter was
    // stored.
    return cs::densityFilterName(GetApp()->GetStatus(), m_densityFilter);
}

std::string CColorValue::GetInfoText(bool withLab) const
{
    std::string text;
    text += CStringEx(kIdsColorTarget).str() + "\n";
    text += m_name + "\n";
    text += GetSourceText() + "\n";
    text += m_description + "\n";
    text += CStringEx(kIdsDensity).str() + " = " + formatValue(m_density) + "\n";
    text += GetDensityFilterText() + "\n";
    if (withLab) {
        text += "L* = " + formatValue(m_L) + "\n";
        text += "a* = " + formatValue(m_a) + "\n";
        text += "b* = " + formatValue(m_b) + "\n";
    }
    return text;
}

void CColorValue::MixTwoColors(const CColorValue& a, const CColorValue& b)
{
    const auto curveA = curveOf(a.m_reflectances);
    const auto curveB = curveOf(b.m_reflectances);
    // The overprint of a's and b's spectra becomes this colour's spectrum (a zero spectrum when
    // the library has no finite result), and then the derived values are recomputed under the
    // current settings.
    m_reflectances.SetValues(overprintOf(curveA.data(), curveB.data()).data());
    UpdateDisplayColor();
    UpdateColorimetry();
    m_name = CStringEx(kIdsTwoColorMix).str();
    m_description.clear();
    m_source = SourceStandard;
}

void CColorValue::MixThreeColors(const CColorValue& a, const CColorValue& b, const CColorValue& c)
{
    // The helper is built by the default constructor, so it may load the standard table, and is
    // then overwritten by the a-b mix. c is overprinted on that result, giving (a over b) over c.
    CColorValue pair;
    pair.MixTwoColors(a, b);
    const auto curvePair = curveOf(pair.m_reflectances);
    const auto curveC = curveOf(c.m_reflectances);
    m_reflectances.SetValues(overprintOf(curvePair.data(), curveC.data()).data());
    UpdateDisplayColor();
    UpdateColorimetry();
    m_name = CStringEx(kIdsThreeColorMix).str();
    m_description.clear();
    m_source = SourceStandard;
}

// --- the standard colour table -------------------------------------------------

std::string StandardColorDirectory()
{
    std::string library;
    // When the library path lookup fails, an empty string is passed as the default for [Standard
    // Colors] Path.
    if (!GetApp()->GetLibraryPath(library))
        library.clear();
    return GetApp()->GetProfileString("Standard Colors", "Path", library);
}

bool StandardColorFileExists()
{
    if (g_standardFileState == FileState::Unknown) {
        // The file name is matched without regard to case. A file that opens for reading counts as
        // present, and the stream closes at the end of this block.
        const std::string path = platform::paths::resolveIgnoreCase(StandardColorDirectory(), kStandardColorFile);
        std::ifstream file(path, std::ios::binary);
        g_standardFileState = file.is_open() ? FileState::Yes : FileState::No;
    }
    return g_standardFileState == FileState::Yes;
}

void ForgetStandardColorFileState()
{
    g_standardFileState = FileState::Unknown;
}

void LoadStandardColorTable()
{
    // A reload reuses the existing array, so entries that the new file does not reach keep what
    // they held before.
    if (!g_standardColors)
        g_standardColors = std::make_unique<std::array<StandardColorEntry, kStandardColorCount>>();

    // The standard reflectance table's directory and name are static settings; they are set here
    // so that the cursor below reads STDCOLOR.DB from this folder.
    CStdReflTable::SetStdReflTableDirectory(StandardColorDirectory());
    CStdReflTable::SetStdReflTableName(kStandardColorFile);

    CStdReflRecord record;
    CDbCursor cursor(&record);
    bool fetched = true;
    // This makes kStandardColorHeaderRows + 1 fetches: row values 0, 1 and 2 fetch the first three
    // rows, so the record holds the third row (entry 0) when the loop ends. A failed fetch at any
    // point stops the filling.
    for (int row = 0; fetched && row <= kStandardColorHeaderRows; ++row)
        fetched = cursor.FetchNext();
    for (int entry = 0; fetched && entry < kStandardColorCount; ++entry) {
        StandardColorEntry& target = (*g_standardColors)[entry];
        target.name = record.GetColorName();
        std::copy_n(record.GetReflectances(), 31, target.reflectances);
        fetched = cursor.FetchNext();
    }
}

void FreeStandardColorTable()
{
    // After this, new colours find no table, and the constructor reloads it if the cached file
    // answer is Yes.
    g_standardColors.reset();
}

bool IsStandardColorTableLoaded()
{
    return g_standardColors != nullptr;
}

const StandardColorEntry* GetStandardColorEntry(int index)
{
    if (!g_standardColors || index < 0 || index >= kStandardColorCount)
        return nullptr;
    return &(*g_standardColors)[index];
}
