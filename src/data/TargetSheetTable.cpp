/*
 * TARGTSHT.DB's five fields, indexed on LINK ID, NUMBER and UNIQUE ID together; the class has no
 * upgrade of its own.
 */
#include "data/TargetSheetTable.h"

namespace {

// TARGTSHT.DB
const CDbFieldSpec kTargetSheetTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"NAME", dbi::fldString, dbi::subNone, 31},
    {"NUMBER_PATCHES", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

CTargetSheetTable::CTargetSheetTable() : CCatalogueTable("TARGTSHT.DB", kTargetSheetTableFields, "TARGTSHT", {0, 1, 2}) {}
