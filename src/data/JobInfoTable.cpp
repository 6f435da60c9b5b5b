/*
 * Describes the single-row JOBINFO.DB table as a field table and hands it to the catalogue base
 * class, which does the table work. Each entry gives the name, type, subtype and size of one
 * field; size is 0 for fixed-width types. The entries' order is the numbered order listed in the
 * header, which must stay in step with it.
 */
#include "data/JobInfoTable.h"

namespace {

// JOBINFO.DB
const CDbFieldSpec kJobInfoTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"COMMENTS", dbi::fldString, dbi::subNone, 255},
    {"JOB_STATUS", dbi::fldInt32, dbi::subNone, 0},
    {"NUM SHEETS", dbi::fldInt32, dbi::subNone, 0},
    {"CURRENT SHEET", dbi::fldInt32, dbi::subNone, 0},
    {"LAST SHEET", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER KEYS", dbi::fldInt32, dbi::subNone, 0},
    {"CURRENT KEY", dbi::fldInt32, dbi::subNone, 0},
    {"FIRST KEY", dbi::fldInt32, dbi::subNone, 0},
    {"LAST KEY", dbi::fldInt32, dbi::subNone, 0},
    {"PAPER TYPE", dbi::fldString, dbi::subNone, 21},
    {"BLANKET TYPE", dbi::fldString, dbi::subNone, 21},
    {"BLANKET SUPPLIER", dbi::fldString, dbi::subNone, 21},
    {"FOUNTAIN PH", dbi::fldString, dbi::subNone, 21},
    {"FOUNTAIN SUPPLIER", dbi::fldString, dbi::subNone, 21},
    {"STATUS", dbi::fldInt32, dbi::subNone, 0},
    {"ABSOLUTE", dbi::fldInt32, dbi::subNone, 0},
    {"ILLUM OBS", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"CURRENT TARGET ID", dbi::fldInt32, dbi::subNone, 0},
    {"LAST TARGET ID", dbi::fldInt32, dbi::subNone, 0},
    {"FLOATING TAGS", dbi::fldBytes, dbi::subNone, 8},
    {"BASIS WEIGHT", dbi::fldString, dbi::subNone, 21},
    {"INK TYPE", dbi::fldString, dbi::subNone, 21},
    {"INK SUPPLIER", dbi::fldString, dbi::subNone, 21},
    {"PLATE TYPE", dbi::fldString, dbi::subNone, 21},
    {"PLATE SUPPLIER", dbi::fldString, dbi::subNone, 21},
    {"FILM RULING", dbi::fldString, dbi::subNone, 21},
    {"FILM SUPPLIER", dbi::fldString, dbi::subNone, 21},
    {"DENSITY ONLY", dbi::fldInt32, dbi::subNone, 0},
    {"USE POLARIZATION", dbi::fldInt32, dbi::subNone, 0},
    {"MEDIUM TOL FACTOR", dbi::fldFloat, dbi::subNone, 0},
    {"WIDE TOL FACTOR", dbi::fldFloat, dbi::subNone, 0},
    {"REC. TIMESTAMP", dbi::fldTimeStamp, dbi::subNone, 0},
    {"USE DYNAMICAUTOTRACKING", dbi::fldInt32, dbi::subNone, 0},
    {"APPLICATION TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"JOB TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"JOB SUBTYPE", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

// The {0} argument sits where the index "JOBINFO" is given and matches the header's key on LINK
// ID, the entry at position 0 of kJobInfoTableFields; moving that entry would move the key.
CJobInfoTable::CJobInfoTable() : CCatalogueTable("JOBINFO.DB", kJobInfoTableFields, "JOBINFO", {0}) {}

bool CJobInfoTable::Upgrade(const std::string& /*version*/)
{
    // Because older layouts differ only in how many fields they have, a new field must be appended
    // at the end of kJobInfoTableFields, never inserted.
    return UpgradeLayout();
}
