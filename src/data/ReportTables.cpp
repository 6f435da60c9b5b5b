/*
 * Field layouts for the three report files, each tied to its file through the CCatalogueTable
 * constructor. The value and job-summary tables pass no index name and an empty key list, while
 * the info table is keyed on field 0. Both tables that carry PATCH TYPE and TINT TYPE upgrade the
 * same way: they hand UpgradeAddingTintType a deferred row conversion built from their own field
 * positions.
 */
#include "data/ReportTables.h"

namespace {

// RPTVALUE.DB
const CDbFieldSpec kReportValueTableFields[] = {
    {"IDENTIFICATION", dbi::fldInt32, dbi::subNone, 0},
    {"SAMPLE NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"SHEET NAME", dbi::fldString, dbi::subNone, 21},
    {"SHEET DATE", dbi::fldString, dbi::subNone, 11},
    {"SHEET TIME", dbi::fldString, dbi::subNone, 11},
    {"COMPUTATION TYPE", dbi::fldString, dbi::subNone, 21},
    {"PATCH TYPE", dbi::fldString, dbi::subNone, 21},
    {"INK NAME", dbi::fldString, dbi::subNone, 31},
    {"CALCUATION TYPE", dbi::fldString, dbi::subNone, 41},
    {"PRINT UNIT ONE", dbi::fldInt32, dbi::subNone, 0},
    {"PRINT UNIT TWO", dbi::fldInt32, dbi::subNone, 0},
    {"PRINT UNIT THREE", dbi::fldInt32, dbi::subNone, 0},
    {"ACTION LIMIT", dbi::fldFloat, dbi::subNone, 0},
    {"CONTROL LIMIT", dbi::fldFloat, dbi::subNone, 0},
    {"KEY NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"VALUE ONE", dbi::fldFloat, dbi::subNone, 0},
    {"TARGET ONE", dbi::fldFloat, dbi::subNone, 0},
    {"VALUE TWO", dbi::fldFloat, dbi::subNone, 0},
    {"TARGET TWO", dbi::fldFloat, dbi::subNone, 0},
    {"VALUE THREE", dbi::fldFloat, dbi::subNone, 0},
    {"TARGET THREE", dbi::fldFloat, dbi::subNone, 0},
    {"INDEPENDENT DIFF", dbi::fldFloat, dbi::subNone, 0},
    {"FAILED", dbi::fldInt32, dbi::subNone, 0},
    {"DUD", dbi::fldInt32, dbi::subNone, 0},
    {"Filter", dbi::fldString, dbi::subNone, 41},
    {"TINT TYPE", dbi::fldInt32, dbi::subNone, 0},
};

// RPTJOBSM.DB
const CDbFieldSpec kReportJobSummaryTableFields[] = {
    {"IDENTIFICATION", dbi::fldInt32, dbi::subNone, 0},
    {"COMPUTATION TYPE", dbi::fldString, dbi::subNone, 21},
    {"PATCH TYPE", dbi::fldString, dbi::subNone, 21},
    {"INK NAME", dbi::fldString, dbi::subNone, 31},
    {"TOTAL KEYS", dbi::fldInt32, dbi::subNone, 0},
    {"TOTAL KEYS OUT", dbi::fldInt32, dbi::subNone, 0},
    {"AVERAGE", dbi::fldFloat, dbi::subNone, 0},
    {"MAXIMUM", dbi::fldFloat, dbi::subNone, 0},
    {"MINIMUM", dbi::fldFloat, dbi::subNone, 0},
    {"RANGE", dbi::fldFloat, dbi::subNone, 0},
    {"STANDARD DEVIATION", dbi::fldFloat, dbi::subNone, 0},
    {"TINT TYPE", dbi::fldInt32, dbi::subNone, 0},
};

// RPTINFO.DB
const CDbFieldSpec kReportInfoTableFields[] = {
    {"ID", dbi::fldInt32, dbi::subNone, 0},
    {"PROJECT NAME", dbi::fldString, dbi::subNone, 21},
    {"JOB NAME", dbi::fldString, dbi::subNone, 50},
    {"COMMENTS", dbi::fldString, dbi::subNone, 255},
    {"CUSTOM HEADER", dbi::fldString, dbi::subNone, 31},
    {"RESPONSE", dbi::fldString, dbi::subNone, 15},
    {"POLARIZATION", dbi::fldString, dbi::subNone, 5},
    {"COLORBAR NAME", dbi::fldString, dbi::subNone, 255},
    {"COLORBAR COMMENTS", dbi::fldString, dbi::subNone, 255},
    {"COLORBAR TWO NAME", dbi::fldString, dbi::subNone, 255},
    {"COLORBAR TWO COMMENTS", dbi::fldString, dbi::subNone, 255},
    {"PRESS NAME", dbi::fldString, dbi::subNone, 21},
    {"PRESS COMMENTS", dbi::fldString, dbi::subNone, 255},
    {"LIMIT SET NAME", dbi::fldString, dbi::subNone, 21},
    {"PAPER TYPE", dbi::fldString, dbi::subNone, 21},
    {"BLANKET TYPE", dbi::fldString, dbi::subNone, 21},
    {"BLANKET SUPPLIER", dbi::fldString, dbi::subNone, 21},
    {"FOUNTAIN PH", dbi::fldString, dbi::subNone, 21},
    {"FOUNTAIN SUPPLIER", dbi::fldString, dbi::subNone, 21},
    {"PDE FF", dbi::fldString, dbi::subNone, 255},
};

} // namespace

// A null index name with an empty key list is how a table without a primary index is declared
// here; compare the info table below.
CReportValueTable::CReportValueTable() : CCatalogueTable("RPTVALUE.DB", kReportValueTableFields, nullptr, {}) {}

CReportJobSummaryTable::CReportJobSummaryTable() : CCatalogueTable("RPTJOBSM.DB", kReportJobSummaryTableFields, nullptr, {}) {}

// {0} lists key field positions, so the "RPTINFO" index covers ID alone.
CReportInfoTable::CReportInfoTable() : CCatalogueTable("RPTINFO.DB", kReportInfoTableFields, "RPTINFO", {0}) {}

bool CReportValueTable::Upgrade(const std::string& version)
{
    // The lambda is passed, not called, so UpgradeAddingTintType decides whether and when the rows
    // are converted; it captures this so the conversion works on this table. kPatchTypeField (6)
    // and kTintTypeField (25) are positions in kReportValueTableFields, so reordering that array
    // means updating both constants.
    return UpgradeAddingTintType(version,
                                 [this] { return ConvertPatchTypeTextRows(kPatchTypeField, kTintTypeField); });
}

bool CReportJobSummaryTable::Upgrade(const std::string& version)
{
    // Same pattern, with positions 2 and 11 taken from kReportJobSummaryTableFields.
    return UpgradeAddingTintType(version,
                                 [this] { return ConvertPatchTypeTextRows(kPatchTypeField, kTintTypeField); });
}
