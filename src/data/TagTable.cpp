/*
 * TAG.DB's seven fields, with the auto-increment ID as the single key.
 */
#include "data/TagTable.h"

namespace {

// TAG.DB
const CDbFieldSpec kTagTableFields[] = {
    {"ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"TAG TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"TAG STYLE", dbi::fldInt32, dbi::subNone, 0},
    {"TAG GROUP", dbi::fldInt32, dbi::subNone, 0},
    {"TAG", dbi::fldString, dbi::subNone, 20},
    {"GROUP NAME", dbi::fldString, dbi::subNone, 20},
    {"FIELD ID", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

// {0} keys the index on field 0 only.
CTagTable::CTagTable() : CCatalogueTable("TAG.DB", kTagTableFields, "SHEET", {0}) {}
