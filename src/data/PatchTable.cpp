#include "data/PatchTable.h"

#include "colour/PatchDef.h"

namespace {

const CDbFieldSpec kFields[] = {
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

CPatchTable::CPatchTable()
{
    SetFileName("PATCH.DB");
}

bool CPatchTable::Open()
{
    return OpenTable();
}

bool CPatchTable::Create()
{
    return CreateTable(kFields, CDbIndexSpec{"PATCH", {0, 1}});
}

bool CPatchTable::PrepareDetail(CDbRecordArray& array, std::int32_t link, int index, int mode)
{
    if (mode == DbMode::Write) {
        // A missing element (or one that is not a patch) cannot be written.
        const auto* patch = dynamic_cast<const CPatchDef*>(array.GetAt(static_cast<std::size_t>(index)));
        if (patch == nullptr)
            return false;
        const std::int32_t type = patch->GetPatchType();
        const std::int32_t tint = patch->GetTintType();
        return PutLongField(kFieldPatchType, &type) && PutLongField(kFieldTintType, &tint);
    }

    // The row (link, index) tells the class of the element.
    const std::int32_t number = index;
    std::int32_t type = -1;
    std::int32_t tint = 0;
    if (!PutLongField(0, &link) || !PutLongField(1, &number) || !GetRecordForKey() ||
        !GetLongField(kFieldPatchType, &type) || !GetLongField(kFieldTintType, &tint))
        return false;
    std::unique_ptr<CPatchDef> patch = CreatePatch(type, tint);
    if (!patch)
        return false; // a patch type code outside 0..8: the row cannot be loaded
    return array.SetAt(static_cast<std::size_t>(index), std::move(patch));
}
