/*
 * Byte-level text helpers that the profile and registry code rest on: checking UTF-8, turning
 * Windows-1252 bytes into UTF-8, counting and cutting UTF-8 text by characters, and ASCII-only
 * case-insensitive comparison and trimming. toUtf8 ties the first two together: valid UTF-8 is
 * returned unchanged, and anything else is converted byte by byte.
 */
#include "TextEncoding.h"

#include <array>
#include <cstdint>

namespace platform::text {

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // The whole sequence must fit in the text: a lone 0xC3 at the end has extra 1 and i + 1 ==
        // n, so it is rejected.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // C0 80, for example, decodes to 0, which is below the two-byte minimum of 0x80. Lead
        // bytes F5 to F7 decode past U+10FFFF and are rejected too.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

namespace {
// Windows-1252 0x80..0x9F; the undefined bytes keep their C1 code point.
constexpr std::array<std::uint16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string& out, std::uint32_t cp)
{
    // Three bytes are enough because every code point passed in fits in 16 bits. The byte 0xE9
    // gives C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

std::string windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Each input byte gives at least one output byte; the extra eighth is room for the multi-byte
    // results.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F)
            appendUtf8(out, kHigh[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string toUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes)) return std::string(bytes);
    // The choice covers the whole text: one invalid byte sends every byte through the table, so
    // any UTF-8 elsewhere in it comes out as several characters.
    return windows1252ToUtf8(bytes);
}

std::size_t utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
    return count;
}

std::string_view utf8Prefix(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // A count of 0 gives the empty text. For "aé" with count 1, the cut falls before the
            // é's lead byte, giving "a". Asking for more characters than the text has gives the
            // whole text.
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

namespace {
constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    // Only A..Z fold; every other byte, UTF-8 ones included, must be equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string_view trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

} // namespace platform::text
