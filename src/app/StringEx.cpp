/*
 * Looks up program texts by id in the embedded string table and implements CStringEx, whose text
 * is overwritten with 'X' before Assign replaces it, when it is moved from and when it is
 * destroyed. Loading by id goes through LoadString, and LoadString goes through Assign.
 */
#include "app/StringEx.h"

#include "app/StringTable.h"
#include "platform/system/TextEncoding.h"

#include <algorithm>
#include <functional>

namespace app {

std::string_view stringTableText(unsigned id)
{
    const auto* begin = detail::kStringTable;
    const auto* end = begin + detail::kStringTableSize;
    // A binary search over the table, which is sorted by id. With ids {3, 7, 9}, id 7 finds its
    // entry, while id 8 lands on 9, fails the id check and gives an empty view.
    const auto* at = std::lower_bound(begin, end, id,
                                      [](const detail::StringTableEntry& e, unsigned v) { return e.id < v; });
    return at != end && at->id == id ? at->text : std::string_view();
}

} // namespace app

CStringEx::CStringEx(unsigned id)
{
    LoadString(id);
}

CStringEx::CStringEx(const char* text) : m_text(text ? text : "") {}

CStringEx::CStringEx(std::string_view text) : m_text(text) {}

// The source's text is copied rather than moved, so its buffer can be wiped and no copy of the
// text stays in it.
CStringEx::CStringEx(CStringEx&& other) : m_text(other.m_text)
{
    other.Wipe();
    other.m_text.clear();
}

CStringEx& CStringEx::operator=(const CStringEx& other)
{
    if (this != &other) Assign(std::string_view(other.m_text));
    return *this;
}

CStringEx& CStringEx::operator=(CStringEx&& other)
{
    if (this != &other) {
        Assign(std::string_view(other.m_text));
        other.Wipe();
        other.m_text.clear();
    }
    return *this;
}

CStringEx::~CStringEx()
{
    Wipe();
}

bool CStringEx::LoadString(unsigned id)
{
    // An id the table lacks gives an empty view, so the text becomes empty and the call still
    // returns true.
    Assign(platform::text::utf8Prefix(app::stringTableText(id), kMaxLoadLength));
    return true;
}

void CStringEx::Assign(const char* text)
{
    Assign(std::string_view(text ? text : ""));
}

namespace {

void wipe(std::string& text) noexcept
{
    // Through a volatile pointer: stores right before a free are otherwise
    // fair game for the optimiser.
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 'X';
}

} // namespace

void CStringEx::Assign(std::string_view text)
{
    const char* own = m_text.data();
    const std::less_equal<const char*> le; // a total order, also for unrelated pointers
    if (le(own, text.data()) && le(text.data(), own + m_text.size())) {
        // A part of our own text: copy it out before wiping.
        std::string copy(text);
        Wipe();
        m_text.assign(copy);
        // The temporary copy holds the same text, so it is wiped before it is freed.
        wipe(copy);
        return;
    }
    Wipe();
    m_text.assign(text);
}

void CStringEx::Wipe() noexcept
{
    wipe(m_text);
}
