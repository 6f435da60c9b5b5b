/*
 * Declares the layouts of PROJECT.DB and JOBNAME.DB under the data root. Keying JOBNAME.DB on LINK
 * ID first keeps the jobs of each project together in key order.
 */
#include "data/ProjectTable.h"

namespace {

// PROJECT.DB
const CDbFieldSpec kProjectTableFields[] = {
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"PROJECT NAME", dbi::fldString, dbi::subNone, 21},
};

// JOBNAME.DB
const CDbFieldSpec kJobNameTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"NAME", dbi::fldString, dbi::subNone, 41},
    {"DIRECTORY", dbi::fldString, dbi::subNone, 255},
};

} // namespace

CProjectTable::CProjectTable() : CCatalogueTable("PROJECT.DB", kProjectTableFields, "PROJECT", {0}) {}

CJobNameTable::CJobNameTable() : CCatalogueTable("JOBNAME.DB", kJobNameTableFields, "JOBNAME", {0, 1}) {}
