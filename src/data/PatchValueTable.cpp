/*
 * Declares the PATCHVAL.DB layout and its key, UNIQUEID then PATCHID. TARGETPV.DB reuses the same
 * layout by renaming an instance.
 */
#include "data/PatchValueTable.h"

namespace {

// PATCHVAL.DB
const CDbFieldSpec kPatchValueTableFields[] = {
    {"UNIQUEID", dbi::fldInt32, dbi::subNone, 0},
    {"PATCHID", dbi::fldInt32, dbi::subNone, 0},
    {"VALUES", dbi::fldBytes, dbi::subNone, 18},
    {"IS DUD", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

CPatchValueTable::CPatchValueTable() : CCatalogueTable("PATCHVAL.DB", kPatchValueTableFields, "VALUES", {0, 1}) {}
