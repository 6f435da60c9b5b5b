/*
 * Declares the PATCH.DB layout and its upgrade, which adds TINT TYPE and splits each old PATCH
 * TYPE code. Unlike the other detail tables, PrepareDetail chooses the class of each patch element
 * from its stored row when reading. When writing, it puts the element's type and tint into the
 * row. OpenIn can replace the given file name with the one from the string table when a flag is
 * set.
 */
#include "data/PatchTable.h"

#include "app/StringTable.h"
#include "colour/PatchDef.h"
#include "data/DbRecord.h"

#include <cstdint>
#include <memory>

namespace {

// PATCH.DB
const CDbFieldSpec kPatchTableFields[] = {
    {"ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"NAME", dbi::fldString, dbi::subNone, 21},
    {"START", dbi::fldFloat, dbi::subNone, 0},
    {"WIDTH", dbi::fldFloat, dbi::subNone, 0},
    {"ACTIVE", dbi::fldInt32, dbi::subNone, 0},
    {"PLATE ONE", dbi::fldInt32, dbi::subNone, 0},
    {"PLATE TWO", dbi::fldInt32, dbi::subNone, 0},
    {"PLATE THREE", dbi::fldInt32, dbi::subNone, 0},
    {"SCREEN PERCENTAGE", dbi::fldInt32, dbi::subNone, 0},
    {"PATCH TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"COLOR", dbi::fldBytes, dbi::subNone, 230},
    {"KEY", dbi::fldInt32, dbi::subNone, 0},
    {"TINT TYPE", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

CPatchTable::CPatchTable() : CCatalogueTable("PATCH.DB", kPatchTableFields, "PATCH", {0, 1}) {}

bool CPatchTable::Upgrade(const std::string& version)
{
    return UpgradeAddingTintType(version, [this] { return ConvertPatchTypeRows(kPatchTypeField, kTintTypeField); });
}

// The element's class follows the stored type: the row (link, index) is read
// for its type and tint before the element is made; the record then reads
// the rest of the row from the block it was read with.
bool CPatchTable::PrepareDetail(CDbRecordArray& array, std::int32_t link, int index, int mode)
{
    // A negative index fails here, before the cast, where it would otherwise wrap to a huge
    // position.
    if (index < 0)
        return false;
    const std::size_t at = static_cast<std::size_t>(index);
    std::int32_t patchType = 0;
    std::int32_t tintType = 0;
    // Example: link 7, index 3 looks up the row with ID 7 and NUMBER 3. If that row stores type 1
    // and tint 50, CreatePatch(1, 50) makes the element.
    if (mode == DbMode::Read) {
        const std::int32_t number = index;
        if (!PutLongField(0, &link) || !PutLongField(1, &number) || !GetRecordForKey() ||
            !GetLongField(kPatchTypeField, &patchType) || !GetLongField(kTintTypeField, &tintType))
            return false;
        std::unique_ptr<CPatchDef> patch = CreatePatch(patchType, tintType);
        // A type and tint pair that CreatePatch does not make gives null and fails the read.
        return patch != nullptr && array.SetAt(at, std::move(patch));
    }

    // An empty slot, or an element that is not a CPatchDef, fails the write.
    const CPatchDef* patch = dynamic_cast<const CPatchDef*>(array.GetAt(at));
    if (patch == nullptr)
        return false;
    patchType = patch->GetPatchType();
    tintType = patch->GetTintType();
    return PutLongField(kPatchTypeField, &patchType) && PutLongField(kTintTypeField, &tintType);
}

void CPatchTable::OpenIn(const std::string& directory, const std::string& fileName, std::uint32_t flags)
{
    constexpr std::uint32_t kOwnFileName = 0x200;
    constexpr unsigned kPatchFileName = 59098; // "PATCH.DB"
    // Without the flag the given file name is passed through unchanged.
    if (flags & kOwnFileName)
        CDbTable::OpenIn(directory, std::string(app::stringTableText(kPatchFileName)), flags);
    else
        CDbTable::OpenIn(directory, fileName, flags);
}
