/*
 * Implements a spectral curve of kCount main values plus kFurtherCount further values, with
 * arithmetic, rounding and conversions between stored forms. Those forms are 16-bit hundredths,
 * byte arrays for table rows and colour fields, a raw double archive, and a float array pasted
 * from a clipboard storage stream. Every word form goes through ReflectanceToWord and
 * WordToReflectance, so all share one rounding and clamping rule. The table form carries both
 * parts of the curve, while the colour form carries only the main values.
 */
#include "colour/Reflectances.h"

#include "app/App.h"
#include "platform/system/ByteOrder.h"
#include "platform/system/StructuredStorage.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The typed-array header of a clipboard stream: 16-bit type, 16-bit element size, 32-bit count.
constexpr std::size_t kTypedArrayHeader = 8;
constexpr std::uint16_t kTypeFloatArray = 7;
constexpr std::uint16_t kFloatSize = 4;
const platform::storage::Path kReflectanceStream = {"CF_QCB100", "Reflectances", "Reflectance0"};

} // namespace

// A fractional part of 0.5 or more rounds up toward positive infinity: 1.25 at n = 1 gives 1.3,
// and -1.25 gives -1.2.
double RoundToDecimals(double x, int n)
{
    const double p = std::pow(10.0, n);
    const double y = x * p;
    return y - std::floor(y) < 0.5 ? std::floor(y) / p : std::ceil(y) / p;
}

std::uint16_t ReflectanceToWord(double value)
{
    // Adding 0.005 before truncation rounds to the nearest hundredth: 0.567 scales to 57.2, is
    // stored as 57 and reads back as 0.57.
    const double scaled = (value + 0.005) * 100.0;
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // yields 0.
    if (!(scaled >= 0.0)) return 0; // below zero, and NaN
    if (scaled >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(scaled); // truncation
}

double WordToReflectance(std::uint16_t word) { return word * 0.01; }

CReflectances::CReflectances() { Clear(); }

CReflectances::CReflectances(const double* values)
{
    Clear();
    SetValues(values);
}

int CReflectances::Clear()
{
    std::fill(std::begin(m_reflectance), std::end(m_reflectance), 0.0);
    std::fill(std::begin(m_further), std::end(m_further), 0.0);
    return 0;
}

CReflectances& CReflectances::operator+=(const CReflectances& other)
{
    for (int i = 0; i < kCount; ++i) m_reflectance[i] += other.m_reflectance[i];
    for (int i = 0; i < kFurtherCount; ++i) m_further[i] += other.m_further[i];
    return *this;
}

CReflectances& CReflectances::operator*=(const CReflectances& other)
{
    for (int i = 0; i < kCount; ++i) m_reflectance[i] *= other.m_reflectance[i];
    for (int i = 0; i < kFurtherCount; ++i) m_further[i] *= other.m_further[i];
    return *this;
}

CReflectances& CReflectances::operator/=(double divisor)
{
    // Division by 0 or by 1 leaves the curve unchanged.
    if (divisor == 1.0 || divisor == 0.0) return *this;
    for (double& v : m_reflectance) v /= divisor;
    for (double& v : m_further) v /= divisor;
    return *this;
}

CReflectances& CReflectances::operator*=(double factor)
{
    if (factor == 1.0) return *this;
    for (double& v : m_reflectance) v *= factor;
    for (double& v : m_further) v *= factor;
    return *this;
}

bool CReflectances::IsZero() const
{
    // Only the main values are tested; further values may be non-zero.
    return std::all_of(std::begin(m_reflectance), std::end(m_reflectance), [](double v) { return v == 0.0; });
}

void CReflectances::RoundAll(int n)
{
    for (double& v : m_reflectance) v = RoundToDecimals(v, n);
    for (double& v : m_further) v = RoundToDecimals(v, n);
}

// An index outside 0..kCount-1 reads as 0.0, and SetAt ignores it.
double CReflectances::GetAt(int i) const { return i >= 0 && i < kCount ? m_reflectance[i] : 0.0; }

void CReflectances::SetAt(int i, double value)
{
    if (i >= 0 && i < kCount) m_reflectance[i] = value;
}

void CReflectances::SetAtFromWord(int i, std::uint16_t word) { SetAt(i, WordToReflectance(word)); }

void CReflectances::SetValues(const double* values)
{
    // Reads exactly kCount values from the pointer; a null pointer leaves the curve unchanged.
    if (values != nullptr) std::copy(values, values + kCount, m_reflectance);
}

void CReflectances::SetFromFloats(const float* values)
{
    if (values != nullptr) std::copy(values, values + kCount, m_reflectance);
}

void CReflectances::SetFromWords(const std::uint16_t* words)
{
    if (words == nullptr) return;
    for (int i = 0; i < kCount; ++i) m_reflectance[i] = WordToReflectance(words[i]);
}

void CReflectances::SetExtrasFromFloats(const float* values)
{
    if (values != nullptr) std::copy(values, values + kFurtherCount, m_further);
}

bool CReflectances::GetAsWords(std::uint16_t* words) const
{
    // words needs room for kCount entries.
    for (int i = 0; i < kCount; ++i) words[i] = ReflectanceToWord(m_reflectance[i]);
    return true;
}

void CReflectances::GetAllAsWords(std::uint16_t* words) const
{
    GetAsWords(words);
    // The further values follow the main ones, so words needs room for kCount + kFurtherCount
    // entries.
    for (int i = 0; i < kFurtherCount; ++i) words[kCount + i] = ReflectanceToWord(m_further[i]);
}

void CReflectances::SetAllFromWords(const std::uint16_t* words)
{
    if (words == nullptr) return;
    SetFromWords(words);
    for (int i = 0; i < kFurtherCount; ++i) m_further[i] = WordToReflectance(words[kCount + i]);
}

std::array<std::uint8_t, CReflectances::kTableBytes> CReflectances::GetAllAsTableBytes() const
{
    std::uint16_t words[kAllCount];
    GetAllAsWords(words);
    std::array<std::uint8_t, kTableBytes> bytes{};
    for (int i = 0; i < kAllCount; ++i) platform::bytes::put16(&bytes[2 * i], words[i]);
    return bytes;
}

bool CReflectances::SetAllFromTableBytes(std::span<const std::uint8_t> bytes)
{
    // A span shorter than kTableBytes returns false and leaves the curve unchanged.
    if (bytes.size() < kTableBytes) return false;
    std::uint16_t words[kAllCount];
    for (int i = 0; i < kAllCount; ++i) words[i] = platform::bytes::get16(&bytes[2 * i]);
    SetAllFromWords(words);
    return true;
}

std::array<std::uint8_t, CReflectances::kColorBytes> CReflectances::GetAsColorBytes() const
{
    std::uint16_t words[kCount];
    GetAsWords(words);
    std::array<std::uint8_t, kColorBytes> bytes{};
    for (int i = 0; i < kCount; ++i) platform::bytes::put16(&bytes[2 * i], words[i]);
    return bytes;
}

bool CReflectances::SetFromColorBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kColorBytes) return false;
    std::uint16_t words[kCount];
    for (int i = 0; i < kCount; ++i) words[i] = platform::bytes::get16(&bytes[2 * i]);
    SetFromWords(words);
    return true;
}

void CReflectances::Serialize(std::vector<std::uint8_t>& out) const
{
    // Each double is written as its 8 raw bytes, least significant first, main values before
    // further ones; the reader below uses the same order.
    const auto put = [&out](double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int b = 0; b < 8; ++b) out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    };
    for (double v : m_reflectance) put(v);
    for (double v : m_further) put(v);
}

bool CReflectances::Serialize(std::span<const std::uint8_t>& in)
{
    // Consumes kArchiveSize bytes from the front of in and advances the caller's span, so
    // consecutive curves can be read in turn. A short span is left untouched.
    if (in.size() < kArchiveSize) return false;
    const auto get = [&in](std::size_t index) {
        std::uint64_t bits = 0;
        for (int b = 0; b < 8; ++b) bits |= static_cast<std::uint64_t>(in[8 * index + b]) << (8 * b);
        return std::bit_cast<double>(bits);
    };
    for (int i = 0; i < kCount; ++i) m_reflectance[i] = get(i);
    for (int i = 0; i < kFurtherCount; ++i) m_further[i] = get(kCount + i);
    in = in.subspan(kArchiveSize);
    return true;
}

bool CReflectances::PasteFromClipboard()
{
    return PasteFromStorage(GetApp()->GetClipboardData(kClipboardFormat));
}

bool CReflectances::PasteFromStorage(std::span<const std::uint8_t> bytes)
{
    platform::storage::StorageReader storage;
    if (!storage.open(bytes.data(), bytes.size())) return false;
    // Requests the header plus kCount floats. The header must describe a float array of 4-byte
    // elements with exactly kCount entries.
    const auto stream = storage.readStream(kReflectanceStream, kTypedArrayHeader + kCount * kFloatSize);
    if (!stream || stream->size() < kTypedArrayHeader) return false;
    const std::uint8_t* p = stream->data();
    using platform::bytes::get16, platform::bytes::get32;
    if (get16(p) != kTypeFloatArray || get16(p + 2) != kFloatSize || get32(p + 4) != kCount) return false;
    if (stream->size() < kTypedArrayHeader + kCount * kFloatSize) return false; // short read

    // Everything is read and checked before the first value is stored.
    double values[kCount];
    for (int i = 0; i < kCount; ++i) {
        const float f = std::bit_cast<float>(platform::bytes::get32(p + kTypedArrayHeader + kFloatSize * i));
        // A NaN or infinity in any element rejects the whole paste.
        if (!std::isfinite(f)) return false;
        values[i] = f;
    }
    // Only the main values are replaced; the further values keep their contents.
    SetValues(values);
    return true;
}

bool CReflectances::operator==(const CReflectances& other) const
{
    // Exact comparison of every main and further value, with no tolerance.
    return std::equal(std::begin(m_reflectance), std::end(m_reflectance), std::begin(other.m_reflectance)) &&
           std::equal(std::begin(m_further), std::end(m_further), std::begin(other.m_further));
}
