/*
 * Provides the shared create, open and in-place upgrade machinery that every stored table class is
 * built on. An upgrade reads the stored field descriptors (ReadStoredLayout), decides whether any
 * field is missing or has a different size (NeedsRestructure), and then, inside ConvertOnCopy,
 * restructures a working copy to the layout and may run a row pass built on ForEachRow. The
 * table's file name is state shared by all these steps: ConvertOnCopy points it at the copy while
 * the steps run, so every open inside them reaches the copy and not the original. The patch-type
 * passes rewrite old codes row by row through ConvertOldPatchType.
 */
#include "data/CatalogueTable.h"

#include "data/DbRecord.h"
#include "data/DbSession.h"
#include "data/PatchTypeConversion.h"
#include "platform/system/Paths.h"
#include "platform/system/TextEncoding.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The working copy of an upgrade lies beside the table under this prefix.
constexpr const char* kWorkingCopyPrefix = "~UPGRADE-";

} // namespace

// The match is on the exact text, so a version such as "2.1" or "2.10 " is not one of these, and
// UpgradeAddingTintType then leaves the table as it is.
bool IsVersionBeforeTintType(const std::string& version)
{
    return version == "1.00" || version == "2.00" || version == "2.10";
}

// The layout span and the index name are kept as they are passed, not copied, so both must outlive
// the table; the classes shown pass namespace-scope arrays and string literals. Only keyFields is
// copied into a vector of its own.
CCatalogueTable::CCatalogueTable(const char* fileName, std::span<const CDbFieldSpec> layout, const char* indexName,
                                 std::initializer_list<std::uint16_t> keyFields)
    : m_layout(layout), m_indexName(indexName), m_keyFields(keyFields)
{
    SetFileName(fileName);
}

bool CCatalogueTable::Open()
{
    return OpenTable();
}

bool CCatalogueTable::Create()
{
    // Closed first, so that the table is not held open on the file that is about to be replaced.
    Close();
    // With an index, the base class builds the description, with its index, from the layout and
    // the key fields.
    if (m_indexName != nullptr)
        return CreateTable(m_layout, CDbIndexSpec{m_indexName, m_keyFields});

    // A table without an index: the same description, no index list.
    CDbSession& session = *GetDbSession();
    if (!session.SetDirectory(GetDirectory()))
        return false;
    std::vector<DbiFieldDesc> descs;
    // In the description, fields are numbered from 1 even though the layout counts them from 0.
    // Field i of the layout becomes field i + 1.
    for (std::size_t i = 0; i < m_layout.size(); ++i)
        descs.push_back(MakeFieldDesc(m_layout[i], static_cast<std::uint16_t>(i + 1)));
    DbiTableDesc table{};
    SetTableName(table, GetFileName());
    table.fieldCount = static_cast<std::uint16_t>(descs.size());
    table.fields = descs.data();
    table.indexCount = 0;
    table.indexes = nullptr;
    // true lets the engine overwrite an existing file of that name.
    return session.CreateTable(&table, true);
}

bool CCatalogueTable::ReadStoredLayout(std::vector<DbiFieldDesc>& stored)
{
    Close();
    if (!OpenTable())
        return false;
    stored.clear();
    // Every stored descriptor is copied while the table is open. A null descriptor closes the
    // table and fails the read.
    for (int i = 0; i < GetFieldCount(); ++i) {
        const DbiFieldDesc* desc = GetFieldDesc(i);
        if (desc == nullptr) {
            Close();
            return false;
        }
        stored.push_back(*desc);
    }
    Close();

    // Only leading fields of our own layout are converted; anything else is
    // not a table of this class and stays untouched.
    const std::size_t common = std::min(stored.size(), m_layout.size());
    // Only the first min(stored, layout) fields are compared, by name ignoring case and by type.
    // For example, 10 stored fields against a 12-field layout checks 10 of them, and 14 stored
    // fields checks 12, with the other 2 kept as they are.
    for (std::size_t i = 0; i < common; ++i) {
        if (!platform::text::equalsIgnoreCase(stored[i].name, m_layout[i].name) ||
            stored[i].type != m_layout[i].type)
            return false;
    }
    // A file that has no fields fails too, so an upgrade never restructures an empty description.
    return !stored.empty();
}

bool CCatalogueTable::NeedsRestructure(const std::vector<DbiFieldDesc>& stored) const
{
    // Stored fields beyond the layout do not count here. Names and types were already checked by
    // ReadStoredLayout, so only sizes are compared.
    if (stored.size() < m_layout.size())
        return true;
    for (std::size_t i = 0; i < m_layout.size(); ++i) {
        if (stored[i].size != m_layout[i].size)
            return true;
    }
    return false;
}

bool CCatalogueTable::RestructureToLayout(const std::vector<DbiFieldDesc>& stored)
{
    Close();
    // The description covers max(stored, layout) fields. Stored fields come first with their own
    // descriptors, as opKeep or as opModify with the layout's size, and layout fields past the
    // stored ones are appended with opAdd. For example, 10 stored fields and a 12-field layout
    // give 10 kept or modified fields and 2 added; 14 stored fields keep all 14.
    const std::size_t count = std::max(stored.size(), m_layout.size());
    std::vector<DbiFieldDesc> descs;
    std::vector<std::uint16_t> ops;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < stored.size()) {
            DbiFieldDesc desc = stored[i];
            // Each kept field carries its 1-based position in file order.
            desc.fieldNumber = static_cast<std::uint16_t>(i + 1);
            std::uint16_t op = dbi::opKeep;
            if (i < m_layout.size() && desc.size != m_layout[i].size) {
                desc.size = m_layout[i].size;
                op = dbi::opModify;
            }
            descs.push_back(desc);
            ops.push_back(op);
        } else {
            // Added fields are described from the layout with field number 0, unlike the kept
            // fields, which carry their position.
            descs.push_back(MakeFieldDesc(m_layout[i], 0));
            ops.push_back(dbi::opAdd);
        }
    }

    DbiTableDesc table{};
    SetTableName(table, GetFileName());
    table.fieldCount = static_cast<std::uint16_t>(descs.size());
    table.fields = descs.data();
    table.fieldOps = ops.data();
    table.indexCount = 0; // the table keeps its index
    table.indexes = nullptr;
    CDbSession& session = *GetDbSession();
    return session.SetDirectory(GetDirectory()) && session.Restructure(&table);
}

bool CCatalogueTable::ConvertOnCopy(const std::function<bool()>& steps)
{
    namespace fs = std::filesystem;
    Close();
    const std::string fileName = GetFileName();
    // The file is looked up as it is spelled on disk, whatever the case of its name, so the copy
    // and the rename act on the real file. No such file fails before anything is written.
    const std::optional<std::string> original = platform::paths::findIgnoreCase(GetDirectory(), fileName);
    if (!original)
        return false;
    // The copy keeps the found file's own spelling behind the prefix, for example
    // "~UPGRADE-COLORBAR.DB", and lies in the same directory, so the later rename stays within one
    // directory.
    const std::string copyName = kWorkingCopyPrefix + platform::paths::fileNameOf(*original);
    const std::string copyPath = platform::paths::join(GetDirectory(), copyName);

    std::error_code error;
    // overwrite_existing replaces a working copy that an earlier run may have left behind.
    fs::copy_file(*original, copyPath, fs::copy_options::overwrite_existing, error);
    bool ok = !error;
    if (ok) {
        // While the steps run, the table's file name is the copy's. The original name is restored
        // whether the steps succeed or not.
        SetFileName(copyName);
        ok = steps();
        // Closed before the name is restored, so no cursor is left on the copy when it is renamed
        // or removed.
        Close();
        SetFileName(fileName);
    }
    // Nothing of the table is open any more: the copy replaces the file in one
    // step, or goes.
    if (ok) {
        fs::rename(copyPath, *original, error);
        ok = !error;
    }
    // Any failure, including a failed rename, removes the copy. The error of that remove is not
    // examined.
    if (!ok)
        fs::remove(copyPath, error);
    return ok;
}

bool CCatalogueTable::UpgradeLayout(const std::function<bool()>& fixRows)
{
    std::vector<DbiFieldDesc> stored;
    if (!ReadStoredLayout(stored))
        return false;
    // The table already has the full layout, so nothing is written.
    if (!NeedsRestructure(stored))
        return true;
    // The restructure uses `stored`, read from the original, on the copy. fixRows runs only after
    // a successful restructure, and an empty fixRows counts as success.
    return ConvertOnCopy([&] { return RestructureToLayout(stored) && (!fixRows || fixRows()); });
}

bool CCatalogueTable::ForEachRow(const std::function<bool(bool& changed)>& fix)
{
    Close();
    if (!Open())
        return false;
    // The loop ends when NextRow fails. A failure at the end of the table (atEnd) is the normal
    // exit and keeps ok true; any other failure ends the pass with false.
    bool ok = SetToBegin();
    while (ok) {
        bool atEnd = false;
        if (!NextRow(atEnd)) {
            ok = atEnd;
            break;
        }
        bool changed = false;
        // When fix returns false, the pass stops with ok false. A row that fix leaves unchanged is
        // not written.
        ok = fix(changed);
        if (ok && changed)
            ok = ModifyRecord();
    }
    // The commit's own result: closing alone would not tell a failed one.
    if (ok)
        ok = SaveChanges();
    Close();
    return ok;
}

bool CCatalogueTable::ConvertPatchTypeRows(int patchTypeField, int tintTypeField)
{
    return ForEachRow([&](bool& changed) {
        std::int32_t code = 0;
        ConvertedPatchType converted{};
        // A field that cannot be read, or a code that ConvertOldPatchType rejects, fails the pass,
        // so SaveChanges is skipped.
        if (!GetLongField(patchTypeField, &code) || !ConvertOldPatchType(code, converted))
            return false;
        const std::int32_t patchType = converted.patchType;
        const std::int32_t tintType = converted.tintType;
        // changed doubles as the result. A failed put both stops the pass and keeps the row from
        // being written.
        changed = PutLongField(patchTypeField, &patchType) && PutLongField(tintTypeField, &tintType);
        return changed;
    });
}

bool CCatalogueTable::UpgradeAddingTintType(const std::string& version, const std::function<bool()>& fixRows)
{
    // Any version other than the three listed is taken to have TINT TYPE already, and the table is
    // not even read.
    if (!IsVersionBeforeTintType(version))
        return true;
    std::vector<DbiFieldDesc> stored;
    if (!ReadStoredLayout(stored))
        return false;
    // Unlike UpgradeLayout, only the count decides here: a stored table with at least as many
    // fields as the layout is left as it is, whatever its field sizes.
    if (stored.size() >= m_layout.size())
        return true;
    // fixRows is called without a check, so callers must pass a callable; an empty std::function
    // would throw std::bad_function_call.
    return ConvertOnCopy([&] { return RestructureToLayout(stored) && fixRows(); });
}

bool CCatalogueTable::PrepareFreshDetail(CDbRecordArray& array, int index, int mode)
{
    // A negative index fails.
    if (index < 0)
        return false;
    const std::size_t at = static_cast<std::size_t>(index);
    // A read creates a new element at the index. Any other mode needs the element to exist
    // already.
    if (mode == DbMode::Read)
        return array.CreateAt(at);
    return array.GetAt(at) != nullptr;
}

namespace {

// The integer a whole text spells (optional sign, digits, nothing else).
bool ParseCode(const std::string& text, std::int32_t& code)
{
    // from_chars takes an optional leading minus only, with no plus and no spaces, and end == last
    // rejects trailing text. So "12" and "-3" parse, while "12a", " 12", "+12" and "" do not. A
    // value outside int32 fails with result_out_of_range.
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, code);
    return error == std::errc{} && end == last;
}

} // namespace

bool CCatalogueTable::ConvertPatchTypeTextRows(int patchTypeField, int tintTypeField)
{
    return ForEachRow([&](bool& changed) {
        std::string text;
        if (!GetStringField(patchTypeField, &text))
            return false;
        std::int32_t code = 0;
        // A text that is not a number is written back as it was, with -1. For example, "Solid"
        // keeps its text, while a numeric text that ConvertOldPatchType accepts becomes the
        // decimal text of the new code.
        std::int32_t tintType = -1;
        if (ParseCode(text, code)) {
            ConvertedPatchType converted{};
            if (!ConvertOldPatchType(code, converted))
                return false;
            text = std::to_string(converted.patchType);
            tintType = converted.tintType;
        }
        // Every row is written back, even one whose text was kept, because its TINT TYPE is set in
        // every case.
        changed = PutStringField(patchTypeField, &text) && PutLongField(tintTypeField, &tintType);
        return changed;
    });
}
