/*
 * SHEET.DB's fourteen-field layout, with its primary index on field 0, and an upgrade that acts on
 * a single version only.
 */
#include "data/SheetTable.h"

namespace {

// SHEET.DB
const CDbFieldSpec kSheetTableFields[] = {
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subNone, 0},
    {"NAME", dbi::fldString, dbi::subNone, 30},
    {"TIMESTAMP", dbi::fldTimeStamp, dbi::subNone, 0},
    {"CURRENT_STATUS", dbi::fldInt32, dbi::subNone, 0},
    {"RETARGET_OCCUR", dbi::fldInt32, dbi::subNone, 0},
    {"POLORIZATION", dbi::fldInt32, dbi::subNone, 0},
    {"NOTE", dbi::fldBlob, dbi::subMemo, 5},
    {"TARGET ID", dbi::fldInt32, dbi::subNone, 0},
    {"SHEET TAGS", dbi::fldBytes, dbi::subNone, 8},
    {"RED FILTER", dbi::fldBytes, dbi::subNone, 70},
    {"GREEN FILTER", dbi::fldBytes, dbi::subNone, 70},
    {"BLUE FILTER1", dbi::fldBytes, dbi::subNone, 70},
    {"BLUE FILTER2", dbi::fldBytes, dbi::subNone, 70},
};

} // namespace

CSheetTable::CSheetTable() : CCatalogueTable("SHEET.DB", kSheetTableFields, "SHEET", {0}) {}

bool CSheetTable::Upgrade(const std::string& version)
{
    // The comparison is exact text, so any other string reports success with the table untouched,
    // and that includes an empty version.
    if (version != "1.00")
        return true;
    return UpgradeLayout();
}
