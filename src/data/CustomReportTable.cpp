/*
 * Binds the custom-report table to its file name "CUSTRPT.DB", its seven-field layout and its
 * primary index.
 */
#include "data/CustomReportTable.h"

namespace {

// CUSTRPT.DB
const CDbFieldSpec kCustomReportTableFields[] = {
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"REPORT PATH", dbi::fldString, dbi::subNone, 81},
    {"REPORT NAME", dbi::fldString, dbi::subNone, 41},
    {"USE ALL SAMPLES", dbi::fldInt32, dbi::subNone, 0},
    {"DESTINATION", dbi::fldInt32, dbi::subNone, 0},
    {"FORMAT TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"EXPORT FILE PATH", dbi::fldString, dbi::subNone, 81},
};

} // namespace

// The key is the single field 0, UNIQUE ID. No upgrade of its own is declared.
CCustomReportTable::CCustomReportTable() : CCatalogueTable("CUSTRPT.DB", kCustomReportTableFields, "CUSTRPT", {0}) {}
