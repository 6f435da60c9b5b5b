#pragma once
// CStringEx: a text of the program, usually loaded from the string table by id.
// On destruction (and before it takes a new text) it overwrites its characters
// with 'X', so texts such as passwords do not linger in freed memory.

#include <cstddef>
#include <string>
#include <string_view>

class CStringEx {
public:
    // Texts loaded from the table are cut to this many characters.
    static constexpr std::size_t kMaxLoadLength = 511;

    CStringEx() = default;
    // Loads the string `id`; an id the table lacks gives an empty text.
    explicit CStringEx(unsigned id);
    // A null pointer gives an empty text.
    CStringEx(const char* text);
    CStringEx(std::string_view text);
    // A move copies and wipes the source, so no copy of the text stays behind
    // in the source's buffer.
    CStringEx(const CStringEx& other) = default;
    CStringEx(CStringEx&& other);
    CStringEx& operator=(const CStringEx& other);
    CStringEx& operator=(CStringEx&& other);
    ~CStringEx();

    // Replaces the text by string `id` (empty when the table lacks it). Returns true.
    bool LoadString(unsigned id);
    // Replaces the text; a null pointer gives an empty text.
    void Assign(const char* text);
    void Assign(std::string_view text);

    const std::string& str() const { return m_text; }
    const char* c_str() const { return m_text.c_str(); }
    bool IsEmpty() const { return m_text.empty(); }
    std::size_t GetLength() const { return m_text.size(); }
    operator std::string_view() const { return m_text; }

    friend bool operator==(const CStringEx& a, std::string_view b) { return a.m_text == b; }

private:
    void Wipe() noexcept;

    std::string m_text;
};
