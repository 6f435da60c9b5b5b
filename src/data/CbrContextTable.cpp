/*
 * Binds the colour-bar recognition context table to its file name "CBRCTX.DB", its eight-field
 * layout and its primary index.
 */
#include "data/CbrContextTable.h"

namespace {

// CBRCTX.DB
const CDbFieldSpec kCbrContextTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"CBAR NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"VALID", dbi::fldInt32, dbi::subNone, 0},
    {"PROFILE", dbi::fldBytes, dbi::subNone, 255},
    {"SIZE OF PROFILE", dbi::fldInt32, dbi::subNone, 0},
    {"MAX SCAN TIME", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

// The index covers fields 0, 1 and 2. The class declares only this constructor, so the table uses
// the base class's behaviour unchanged.
CCbrContextTable::CCbrContextTable() : CCatalogueTable("CBRCTX.DB", kCbrContextTableFields, "CBRCTX", {0, 1, 2}) {}
