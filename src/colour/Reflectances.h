#pragma once
// CReflectances: the program's spectrum. 31 reflectances in per cent at 400, 410, ..., 700 nm
// (index i is 400 + 10 i nm; 0 black, 100 a perfect white) and the four further values a
// scanning instrument may send after them (0 when the reading had 31 values). Both blocks
// are plain contiguous doubles; the colour-science library reads the 31-value block in place.
//
// The forms in which a spectrum leaves memory:
//
//   archive form (Serialize), 280 bytes, no header or count of its own:
//     offset   0  31 x 8 bytes  reflectance 0..30, IEEE double, little-endian
//     offset 248   4 x 8 bytes  further value 0..3, likewise
//   Written through an object pointer, the archive puts the class name "CReflectances" and
//   schema 1 ahead of these bytes.
//
//   16-bit form, one unsigned word per value: word = trunc((v + 0.005) x 100), read back as
//   word x 0.01; values from 0 to 655.35 round-trip to two decimals, rounded half up. A
//   value outside that range is stored as the nearest end (0 or 655.35), so instrument
//   noise below zero cannot come back as a reflectance near 655.
//     70-byte table form  (GetAllAsWords): 35 little-endian words, reflectances then further
//     62-byte colour form (GetAsWords):    31 little-endian words, the reflectances
//
//   clipboard format "CF_QCB100": a compound file whose root holds the storage "CF_QCB100",
//   in it the storage "Reflectances" with the stream "Reflectance0", a typed array:
//     offset 0  16-bit type code, 7          offset 4  32-bit count, 31
//     offset 2  16-bit element size, 4       offset 8  31 x 4 bytes, float, little-endian
//   (the copy side writes further streams beside it; the paste reads only these).

#include "platform/colorscience/Spectrum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// x rounded to n decimals, halves towards plus infinity: 0.125 -> 0.13, -0.125 -> -0.12.
double RoundToDecimals(double x, int n);

// The 16-bit form of one value and back (see the header comment).
std::uint16_t ReflectanceToWord(double value);
double WordToReflectance(std::uint16_t word);

class CReflectances {
public:
    static constexpr int kCount = 31;       // reflectances
    static constexpr int kFurtherCount = 4; // further values
    static constexpr int kAllCount = kCount + kFurtherCount;
    static constexpr std::size_t kArchiveSize = kAllCount * 8;
    static constexpr std::size_t kTableBytes = kAllCount * 2; // 70
    static constexpr std::size_t kColorBytes = kCount * 2;    // 62
    static constexpr const char* kClassName = "CReflectances";
    static constexpr int kSchema = 1;
    static constexpr const char* kClipboardFormat = "CF_QCB100";

    CReflectances();                           // all 35 values 0
    explicit CReflectances(const double* values); // the 31 reflectances (null: zeros); further values 0

    // Sets all 35 values to 0; returns 0.
    int Clear();

    CReflectances& operator+=(const CReflectances& other); // element by element, all 35
    CReflectances& operator*=(const CReflectances& other); // element by element, all 35
    // All 35 values divided (multiplied) by the number; exactly 1.0 changes nothing. A zero
    // divisor changes nothing either, rather than filling the spectrum with infinities.
    CReflectances& operator/=(double divisor);
    CReflectances& operator*=(double factor);

    // True when the 31 reflectances are all exactly 0.0 (the further values are not looked at).
    bool IsZero() const;
    // Every one of the 35 values rounded with RoundToDecimals(value, n).
    void RoundAll(int n);

    // Reflectance i, 0 <= i < 31; outside that range GetAt gives 0.0 and the setters do nothing.
    double GetAt(int i) const;
    void SetAt(int i, double value);
    void SetAtFromWord(int i, std::uint16_t word);

    // The 31 reflectances from an array; a null pointer changes nothing.
    void SetValues(const double* values);
    void SetFromFloats(const float* values);
    void SetFromWords(const std::uint16_t* words);
    // The four further values (the caller passes four).
    void SetExtrasFromFloats(const float* values);

    // The 16-bit forms: 31 words of the reflectances (returns true), all 35 words, and back
    // (a null pointer changes nothing).
    bool GetAsWords(std::uint16_t* words) const;
    void GetAllAsWords(std::uint16_t* words) const;
    void SetAllFromWords(const std::uint16_t* words);
    // The same as little-endian bytes: the 70-byte table form and the 62-byte colour form.
    // Setting from fewer bytes than the form holds changes nothing and returns false.
    std::array<std::uint8_t, kTableBytes> GetAllAsTableBytes() const;
    bool SetAllFromTableBytes(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kColorBytes> GetAsColorBytes() const;
    bool SetFromColorBytes(std::span<const std::uint8_t> bytes);

    // The archive form. Storing appends the 280 bytes. Loading takes them from the front of
    // `in` and advances it; with fewer left it returns false and changes nothing.
    void Serialize(std::vector<std::uint8_t>& out) const;
    bool Serialize(std::span<const std::uint8_t>& in);

    // The paste from the clipboard format "CF_QCB100" (the bytes through the application's
    // clipboard); true when a spectrum was read. PasteFromStorage is the same on the bytes of
    // the compound file. On success the 31 reflectances are replaced and nothing else; on any
    // failure (no storage, a missing element, type, size or count not 7, 4, 31, a short
    // stream, a value that is not a finite number) the object is unchanged.
    bool PasteFromClipboard();
    bool PasteFromStorage(std::span<const std::uint8_t> bytes);

    // The two blocks, for the colour-science library and the instrument layer.
    double* Reflectances() { return m_reflectance; }
    const double* Reflectances() const { return m_reflectance; }
    double* Further() { return m_further; }
    const double* Further() const { return m_further; }
    platform::colorscience::Pair AsPair() const { return {m_reflectance, m_further}; }

    bool operator==(const CReflectances& other) const;

private:
    double m_reflectance[kCount]; // per cent, 400 + 10 i nm
    double m_further[kFurtherCount]; // values 32 to 35 of a 35-value reading
};
