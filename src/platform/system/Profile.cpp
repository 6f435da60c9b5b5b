/*
 * Reads and edits sectioned key=value profile files by loading the whole file on every call. Each
 * call holds one mutex, which serialises callers in this process. Every line is parsed into a Line
 * that keeps its raw text. A write changes only the lines it must, then save rebuilds the file
 * from the raw texts, so comments, blank lines and spacing elsewhere survive. Section and key
 * names match trimmed and ignoring case, and the first match wins.
 */
#include "Profile.h"

#include "TextEncoding.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace platform::profile {
namespace {

using text::equalsIgnoreCase;
using text::trim;

// One line of the file as it was read; rewrites keep every line they do not change.
struct Line {
    // Lines that are neither headers nor entries (comments, blanks, stray text) stay Other and are
    // written back unchanged.
    enum Kind { Other, Section, Entry } kind = Other;
    std::string name;  // section or key name, trimmed
    std::string value; // entry value, trimmed
    std::string raw;   // the line as read (without its line end)
};

struct Document {
    std::vector<Line> lines;
    bool crlf = false;
};

std::mutex& fileMutex()
{
    static std::mutex m;
    return m;
}

Line parseLine(std::string_view raw)
{
    Line line;
    line.raw = std::string(raw);
    const std::string_view t = trim(raw);
    // "[ Name ]" gives "Name"; without a closing bracket the rest of the line is the name.
    if (!t.empty() && t.front() == '[') {
        line.kind = Line::Section;
        const auto close = t.find(']');
        line.name = std::string(trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else if (!t.empty() && t.front() != ';') {
        const auto eq = t.find('=');
        if (eq != std::string_view::npos) {
            line.kind = Line::Entry;
            line.name = std::string(trim(t.substr(0, eq)));
            line.value = std::string(trim(t.substr(eq + 1)));
        }
    }
    return line;
}

Document load(const std::string& file)
{
    Document doc;
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file reads as an empty document, so a write creates it.
    if (!in) return doc;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string content = text::toUtf8(buffer.str());
    // A leading UTF-8 byte-order mark is dropped so it does not become part of the first name.
    if (content.size() >= 3 && content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
    // One CRLF anywhere makes every line of a rewrite end in CRLF.
    doc.crlf = content.find("\r\n") != std::string::npos;
    std::size_t start = 0;
    // A final line end adds no empty line, while "a\n\nb" gives three lines.
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string_view raw(content.data() + start, end - start);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        doc.lines.push_back(parseLine(raw));
        start = end + 1;
    }
    return doc;
}

bool save(const std::string& file, const Document& doc)
{
    std::string content;
    const char* eol = doc.crlf ? "\r\n" : "\n";
    for (const Line& line : doc.lines) {
        // Every line, the last included, gets a line end.
        content += line.raw;
        content += eol;
    }
    // The process id in the temporary name keeps two processes from writing the same temporary
    // file.
    const std::string temp = file + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // The new content is synced before rename replaces the file; on any failure the temporary is
    // removed and the file is left as it was.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Index of the section line, or npos.
std::size_t findSection(const Document& doc, std::string_view section)
{
    for (std::size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].kind == Line::Section && equalsIgnoreCase(doc.lines[i].name, trim(section))) return i;
    return std::string::npos;
}

// One past the last line that belongs to the section starting at `at`.
std::size_t sectionEnd(const Document& doc, std::size_t at)
{
    // A section runs to the next header, so comments and blank lines before it belong to it.
    std::size_t i = at + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != Line::Section) ++i;
    return i;
}

std::size_t findKey(const Document& doc, std::size_t sectionAt, std::string_view key)
{
    const std::size_t end = sectionEnd(doc, sectionAt);
    for (std::size_t i = sectionAt + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Entry && equalsIgnoreCase(doc.lines[i].name, trim(key))) return i;
    return std::string::npos;
}

std::optional<std::string> lookup(const std::string& file, std::string_view section, std::string_view key)
{
    std::lock_guard lock(fileMutex());
    // The file is reread on every lookup, so changes made by others show at once.
    const Document doc = load(file);
    const std::size_t s = findSection(doc, section);
    if (s == std::string::npos) return std::nullopt;
    const std::size_t k = findKey(doc, s, key);
    if (k == std::string::npos) return std::nullopt;
    return doc.lines[k].value;
}

std::string sectionLine(std::string_view section)
{
    std::string line(1, '[');
    line += trim(section);
    line += ']';
    return line;
}

// A value is one line: a line end inside it would start a new key.
std::string oneLine(std::string_view value)
{
    // "a\nb" is stored as "a b".
    std::string out(trim(value));
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

} // namespace

int readInt(const std::string& file, std::string_view section, std::string_view key, int def)
{
    const auto value = lookup(file, section, key);
    // An empty value gives def, but a non-empty one without digits gives 0.
    if (!value || value->empty()) return def;
    const char* p = value->c_str();
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    long long result = 0;
    // Digits are read up to the first other character: "12ab" is 12.
    while (*p >= '0' && *p <= '9') {
        result = result * 10 + (*p++ - '0');
        if (result > 0xFFFFFFFFLL) result = 0xFFFFFFFFLL; // saturate rather than overflow
    }
    // The value wraps to 32 bits as the platform's unsigned read did.
    const auto bits = static_cast<std::uint32_t>(negative ? -result : result);
    // "4294967295" and "-1" both give -1, and anything larger saturates to -1 too.
    return static_cast<int>(bits);
}

std::string readString(const std::string& file, std::string_view section, std::string_view key,
                       std::string_view def, std::size_t bufferSize)
{
    // bufferSize counts a terminator slot, so at most bufferSize - 1 bytes come back, and zero
    // gives an empty string even with a def. A key present with an empty value gives empty, not
    // def.
    if (bufferSize == 0) return {};
    const auto value = lookup(file, section, key);
    const std::string_view result = value ? std::string_view(*value) : def;
    return std::string(text::utf8Prefix(result, bufferSize - 1));
}

bool hasKey(const std::string& file, std::string_view section, std::string_view key)
{
    return lookup(file, section, key).has_value();
}

bool writeString(const std::string& file, std::string_view section, std::string_view key, std::string_view value)
{
    if (trim(section).empty() || trim(key).empty()) return false;
    std::lock_guard lock(fileMutex());
    Document doc = load(file);
    const std::string entry = std::string(trim(key)) + "=" + oneLine(value);
    std::size_t s = findSection(doc, section);
    // A missing section is appended at the end with its entry, with no blank line before it.
    if (s == std::string::npos) {
        doc.lines.push_back(parseLine(sectionLine(section)));
        doc.lines.push_back(parseLine(entry));
        return save(file, doc);
    }
    const std::size_t k = findKey(doc, s, key);
    if (k != std::string::npos) {
        // Keep the key's spelling as it stands in the file.
        doc.lines[k] = parseLine(doc.lines[k].name + "=" + oneLine(value));
        return save(file, doc);
    }
    // New keys go after the section's last entry, before the blank lines that part it from the next.
    std::size_t at = sectionEnd(doc, s);
    while (at > s + 1 && trim(doc.lines[at - 1].raw).empty()) --at;
    // With "[A]", "x=1", "" and "[B]", the section ends at index 3, the blank line moves the
    // insert to 2, and the blank line stays before "[B]".
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), parseLine(entry));
    return save(file, doc);
}

bool createSection(const std::string& file, std::string_view section)
{
    if (trim(section).empty()) return false;
    std::lock_guard lock(fileMutex());
    Document doc = load(file);
    // An existing section counts as success and the file is not rewritten.
    if (findSection(doc, section) != std::string::npos) return true;
    doc.lines.push_back(parseLine(sectionLine(section)));
    return save(file, doc);
}

bool deleteKey(const std::string& file, std::string_view section, std::string_view key)
{
    std::lock_guard lock(fileMutex());
    Document doc = load(file);
    const std::size_t s = findSection(doc, section);
    // Nothing to delete counts as success, with no write.
    if (s == std::string::npos) return true;
    const std::size_t k = findKey(doc, s, key);
    if (k == std::string::npos) return true;
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(k));
    return save(file, doc);
}

bool deleteSection(const std::string& file, std::string_view section)
{
    std::lock_guard lock(fileMutex());
    Document doc = load(file);
    const std::size_t s = findSection(doc, section);
    if (s == std::string::npos) return true;
    // Removes the header and every line up to the next header, its comments and blank lines
    // included.
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(s),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd(doc, s)));
    return save(file, doc);
}

bool flush(const std::string&)
{
    // Every write already saves the file, so nothing is pending.
    return true;
}

std::vector<std::string> sections(const std::string& file)
{
    std::lock_guard lock(fileMutex());
    std::vector<std::string> names;
    // A section that appears twice is listed twice, in file order.
    for (const Line& line : load(file).lines)
        if (line.kind == Line::Section) names.push_back(line.name);
    return names;
}

std::vector<std::string> keys(const std::string& file, std::string_view section)
{
    std::lock_guard lock(fileMutex());
    const Document doc = load(file);
    std::vector<std::string> names;
    // Only the first matching section's keys are listed.
    const std::size_t s = findSection(doc, section);
    if (s == std::string::npos) return names;
    const std::size_t end = sectionEnd(doc, s);
    for (std::size_t i = s + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Entry) names.push_back(doc.lines[i].name);
    return names;
}

} // namespace platform::profile
