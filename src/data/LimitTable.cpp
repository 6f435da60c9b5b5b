/*
 * Declares the LIMIT.DB layout. Its upgrade hands the shared tint-type upgrade a callback that
 * splits the old PATCH TYPE code of each row, using this table's positions: PATCH TYPE at 4 and
 * TINT TYPE at 20. PrepareDetail ignores the link and asks for a fresh element for each detail
 * row, as the limit set table does.
 */
#include "data/LimitTable.h"

namespace {

// LIMIT.DB
const CDbFieldSpec kLimitTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subNone, 0},
    {"COMPUTATION TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"PATCH TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"INK", dbi::fldInt32, dbi::subNone, 0},
    {"INK2", dbi::fldInt32, dbi::subNone, 0},
    {"INK3", dbi::fldInt32, dbi::subNone, 0},
    {"IS ACTIVE", dbi::fldInt32, dbi::subNone, 0},
    {"LO CONTROL LIMIT", dbi::fldFloat, dbi::subNone, 0},
    {"MED CONTROL LIMIT", dbi::fldFloat, dbi::subNone, 0},
    {"HI CONTROL LIMIT", dbi::fldFloat, dbi::subNone, 0},
    {"LO ACTION LIMIT", dbi::fldFloat, dbi::subNone, 0},
    {"MED ACTION LIMIT", dbi::fldFloat, dbi::subNone, 0},
    {"HI ACTION LIMIT", dbi::fldFloat, dbi::subNone, 0},
    {"TARGET", dbi::fldFloat, dbi::subNone, 0},
    {"TARGET2", dbi::fldFloat, dbi::subNone, 0},
    {"TARGET3", dbi::fldFloat, dbi::subNone, 0},
    {"STATUS", dbi::fldInt32, dbi::subNone, 0},
    {"FILTER", dbi::fldInt32, dbi::subNone, 0},
    {"TINT TYPE", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

// The key is LINK ID and NUMBER. UNIQUE ID here is a plain INT32, not auto-increment as it is in
// LIMITSET.DB.
CLimitTable::CLimitTable() : CCatalogueTable("LIMIT.DB", kLimitTableFields, "LIMIT", {0, 1}) {}

bool CLimitTable::Upgrade(const std::string& version)
{
    // The same row conversion as PATCH.DB, but with LIMIT.DB's field positions, so the two tables
    // split their codes alike.
    return UpgradeAddingTintType(version, [this] { return ConvertPatchTypeRows(kPatchTypeField, kTintTypeField); });
}

bool CLimitTable::PrepareDetail(CDbRecordArray& array, std::int32_t /*link*/, int index, int mode)
{
    return PrepareFreshDetail(array, index, mode);
}
