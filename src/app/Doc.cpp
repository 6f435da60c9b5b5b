/*
 * Gives a document its JOB.INI settings and key selection, and tracks the active document through
 * one global pointer. JOB.INI is found in the document's path name ignoring case; without a path,
 * reads give their defaults and writes report failure. Integers and doubles are stored as text
 * through the string accessors.
 */
#include "app/Doc.h"

#include "app/AppHelpers.h"
#include "platform/system/Paths.h"
#include "platform/system/Profile.h"
#include "platform/system/TextEncoding.h"

namespace {

CDoc* g_activeDoc = nullptr;

constexpr const char* kJobIniName = "JOB.INI";
constexpr const char* kSelectedKeys = "SelectedKeys";
// Selection strings are read whole (the copy of a based-on job reads 499
// characters), so no key of a long string is taken for "beyond the end".
constexpr std::size_t kSelectionBuffer = 500;

// A negative ink gives "Press"; ink 0 gives "Ink1".
std::string inkKeyName(int ink)
{
    return ink < 0 ? std::string("Press") : "Ink" + std::to_string(ink + 1);
}

} // namespace

CDoc* GetActiveDoc()
{
    return g_activeDoc;
}

void SetActiveDoc(CDoc* doc)
{
    g_activeDoc = doc;
}

CDoc::CDoc() = default;

CDoc::~CDoc()
{
    // Clears the active pointer so GetActiveDoc never hands out a destroyed document.
    if (g_activeDoc == this) g_activeDoc = nullptr;
    // The data objects are deleted here (targets, job information, recognition
    // contexts, sheet, sheet list) once their classes are complete in this
    // file; until then nothing can have made one.
}

// --- JOB.INI --------------------------------------------------------------------

std::string CDoc::GetJobIniPath() const
{
    if (m_pathName.empty()) return {};
    return platform::paths::resolveIgnoreCase(m_pathName, kJobIniName);
}

int CDoc::GetJobIniInt(std::string_view section, std::string_view key, int def) const
{
    const std::string file = GetJobIniPath();
    return file.empty() ? def : platform::profile::readInt(file, section, key, def);
}

bool CDoc::WriteJobIniInt(std::string_view section, std::string_view key, int value)
{
    return WriteJobIniString(section, key, std::to_string(value));
}

double CDoc::GetJobIniDouble(std::string_view section, std::string_view key, double def) const
{
    // A missing or empty value gives the default; a text such as "abc" gives 0.0.
    const std::string text = GetJobIniString(section, key, {});
    return text.empty() ? def : app::profileTextToDouble(text);
}

bool CDoc::WriteJobIniDouble(std::string_view section, std::string_view key, double value)
{
    return WriteJobIniString(section, key, app::doubleToProfileText(value));
}

std::string CDoc::GetJobIniString(std::string_view section, std::string_view key, std::string_view def) const
{
    const std::string file = GetJobIniPath();
    // Without a file the default is still cut to kJobIniTextLength, so callers see texts of the
    // same bounded length either way.
    if (file.empty()) return std::string(platform::text::utf8Prefix(def, kJobIniTextLength));
    return platform::profile::readString(file, section, key, def, kJobIniTextLength + 1);
}

bool CDoc::WriteJobIniString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string file = GetJobIniPath();
    return !file.empty() && platform::profile::writeString(file, section, key, value);
}

// --- Key selection --------------------------------------------------------------

bool CDoc::IsKeySelected(int key, int ink) const
{
    // Key numbers start at 1; any key of 0 or below counts as selected.
    if (key <= 0) return true;
    const std::string file = GetJobIniPath();
    if (file.empty()) return true;
    const std::string selection =
        platform::profile::readString(file, kSelectedKeys, inkKeyName(ink), {}, kSelectionBuffer);
    // Key 3 reads character 2. A missing or shorter string leaves the key selected, and any
    // character other than 'o' (such as 'X' or '_') deselects it.
    const auto at = static_cast<std::size_t>(key - 1);
    return at >= selection.size() || selection[at] == 'o';
}

bool CDoc::MigrateKeySelection()
{
    // A non-empty Press string means the selection was already migrated, so old settings are left
    // alone.
    if (!GetJobIniString(kSelectedKeys, "Press", {}).empty()) return true;

    std::string press(kSelectedKeyCount, 'o');
    std::string ink(kSelectedKeyCount, 'o');
    for (int k = 1; k <= kSelectedKeyCount; ++k) {
        // Old [Key] entries default to 1; a 0 marks the key off with 'X' for the press and '_' for
        // each ink.
        if (GetJobIniInt("Key", std::to_string(k), 1) == 0) {
            press[static_cast<std::size_t>(k - 1)] = 'X';
            ink[static_cast<std::size_t>(k - 1)] = '_';
        }
    }
    bool ok = WriteJobIniString(kSelectedKeys, "Press", press);
    // The write comes before "&& ok", so every ink is written even after a failed write, and any
    // failure still makes the result false.
    for (int n = 0; n < kSelectedKeyInks; ++n) ok = WriteJobIniString(kSelectedKeys, inkKeyName(n), ink) && ok;
    return ok;
}
