/*
 * Describes by hand the stored layout of each catalogue table, for tests to compare against what
 * the table classes create. catalogue() builds one static list of tables. Each entry holds a file
 * name, its fields in order with name, Kind and size, and its primary index name and key fields.
 * Expected() finds an entry by file name. EngineType and EngineSubType turn a Kind into the
 * engine's field type and subtype codes, which is how a Kind is matched against the field
 * description the engine reports.
 */
#pragma once
// The layouts of every table of the catalogue, written out by hand from the
// table descriptions (file name, fields in order with their names as stored,
// types and sizes, and the primary index), for the catalogue and upgrade
// tests. Older layouts are leading parts of these.

#include "platform/dbengine/Dbi.h"

#include <cstring>
#include <string>
#include <vector>

namespace cataloguetest {

// The field kinds the layouts tell apart. AutoInc and Memo are not engine types of their own: each
// maps to an engine type plus a subtype, so comparing a field takes both functions below.
enum class Kind { String, Int32, AutoInc, Float, Bytes, TimeStamp, Memo };

// One field as the table stores it; the name is compared with the engine's field name character
// for character, spaces and case included.
struct ExpectedField {
    const char* name;
    Kind kind;
    int size; // characters of a string, bytes of a BYTES field or of a memo's in-row part; 0 otherwise
};

// One table. fileName is the key for Expected() and for the tests' table makers, fields are listed
// in creation order, and each name in indexFields must also appear in fields.
struct ExpectedTable {
    const char* fileName;
    std::vector<ExpectedField> fields;
    const char* indexName;               // null: the table has no index
    std::vector<const char*> indexFields; // leading fields of the primary index, in order
};

// One-letter aliases that keep the long field lists below readable; they stand only for the Kind
// values.
constexpr Kind S = Kind::String, I = Kind::Int32, A = Kind::AutoInc, F = Kind::Float, B = Kind::Bytes,
               T = Kind::TimeStamp, M = Kind::Memo;

// The list is built on the first call and kept for the rest of the run, so the returned reference
// and the strings and pointers inside it stay valid.
inline const std::vector<ExpectedTable>& catalogue()
{
    // Some tables share an index name: PATCHVAL.DB and TARGETPV.DB both use VALUES, INK.DB and
    // SPTCLR.DB both use INK, and TAG.DB's index is named SHEET like SHEET.DB's. RPTVALUE.DB and
    // RPTJOBSM.DB have a null index name and no key fields. Some keys include an AutoInc field,
    // such as UNIQUE ID in INK.DB. SHEET.DB's NOTE is the only memo, with a 5-byte in-row part,
    // and JOBINFO.DB and SHEET.DB hold the only timestamps.
    static const std::vector<ExpectedTable> tables = {
        // Job tables.
        {"JOBINFO.DB",
         {{"LINK ID", I, 0},           {"COMMENTS", S, 255},          {"JOB_STATUS", I, 0},
          {"NUM SHEETS", I, 0},        {"CURRENT SHEET", I, 0},       {"LAST SHEET", I, 0},
          {"NUMBER KEYS", I, 0},       {"CURRENT KEY", I, 0},         {"FIRST KEY", I, 0},
          {"LAST KEY", I, 0},          {"PAPER TYPE", S, 21},         {"BLANKET TYPE", S, 21},
          {"BLANKET SUPPLIER", S, 21}, {"FOUNTAIN PH", S, 21},        {"FOUNTAIN SUPPLIER", S, 21},
          {"STATUS", I, 0},            {"ABSOLUTE", I, 0},            {"ILLUM OBS", I, 0},
          {"UNIQUE ID", A, 0},         {"CURRENT TARGET ID", I, 0},   {"LAST TARGET ID", I, 0},
          {"FLOATING TAGS", B, 8},     {"BASIS WEIGHT", S, 21},       {"INK TYPE", S, 21},
          {"INK SUPPLIER", S, 21},     {"PLATE TYPE", S, 21},         {"PLATE SUPPLIER", S, 21},
          {"FILM RULING", S, 21},      {"FILM SUPPLIER", S, 21},      {"DENSITY ONLY", I, 0},
          {"USE POLARIZATION", I, 0},  {"MEDIUM TOL FACTOR", F, 0},   {"WIDE TOL FACTOR", F, 0},
          {"REC. TIMESTAMP", T, 0},    {"USE DYNAMICAUTOTRACKING", I, 0}, {"APPLICATION TYPE", I, 0},
          {"JOB TYPE", I, 0},          {"JOB SUBTYPE", I, 0}},
         "JOBINFO",
         {"LINK ID"}},
        {"SHEET.DB",
         {{"NUMBER", I, 0},
          {"UNIQUE ID", I, 0},
          {"NAME", S, 30},
          {"TIMESTAMP", T, 0},
          {"CURRENT_STATUS", I, 0},
          {"RETARGET_OCCUR", I, 0},
          {"POLORIZATION", I, 0},
          {"NOTE", M, 5},
          {"TARGET ID", I, 0},
          {"SHEET TAGS", B, 8},
          {"RED FILTER", B, 70},
          {"GREEN FILTER", B, 70},
          {"BLUE FILTER1", B, 70},
          {"BLUE FILTER2", B, 70}},
         "SHEET",
         {"NUMBER"}},
        {"PATCHVAL.DB",
         {{"UNIQUEID", I, 0}, {"PATCHID", I, 0}, {"VALUES", B, 18}, {"IS DUD", I, 0}},
         "VALUES",
         {"UNIQUEID", "PATCHID"}},
        {"TARGETPV.DB",
         {{"UNIQUEID", I, 0}, {"PATCHID", I, 0}, {"VALUES", B, 18}, {"IS DUD", I, 0}},
         "VALUES",
         {"UNIQUEID", "PATCHID"}},
        {"REFL.DB",
         {{"LINK ID", I, 0}, {"NUMBER", I, 0}, {"REFLECTANCES", B, 70}, {"IS DUD", I, 0}},
         "REFLECTANCES",
         {"LINK ID", "NUMBER"}},
        {"SHTINFO.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"STOCK COLOR", B, 230},
          {"WIDTH", F, 0},
          {"CENTERED", I, 0},
          {"ALIGNMENT KEY", I, 0}},
         "SHTINFO",
         {"LINK ID"}},
        {"INK.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"NAME", S, 21},
          {"IS USED", I, 0},
          {"COLOR", B, 230}},
         "INK",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"SPTCLR.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"NAME", S, 21},
          {"IS USED", I, 0},
          {"COLOR", B, 230}},
         "INK",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"CBRCTX.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"CBAR NUMBER", I, 0},
          {"VALID", I, 0},
          {"PROFILE", B, 255},
          {"SIZE OF PROFILE", I, 0},
          {"MAX SCAN TIME", I, 0}},
         "CBRCTX",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"TARGTSHT.DB",
         {{"LINK ID", I, 0}, {"NUMBER", I, 0}, {"UNIQUE ID", A, 0}, {"NAME", S, 31}, {"NUMBER_PATCHES", I, 0}},
         "TARGTSHT",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"TAG.DB",
         {{"ID", A, 0},
          {"TAG TYPE", I, 0},
          {"TAG STYLE", I, 0},
          {"TAG GROUP", I, 0},
          {"TAG", S, 20},
          {"GROUP NAME", S, 20},
          {"FIELD ID", I, 0}},
         "SHEET",
         {"ID"}},

        // Definition, library and master tables.
        {"COLORBAR.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"NAME", S, 21},
          {"COMMENTS", S, 255},
          {"NUMBER PATCHES", I, 0},
          {"NOMINAL WIDTH", F, 0},
          {"LOCATION", I, 0},
          {"RECOGNIZED", I, 0},
          {"ENABLED", I, 0},
          {"FLOPPED", I, 0},
          {"OFFDURINGMAKEREADY", I, 0}},
         "CBARID",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"PATCH.DB",
         {{"ID", I, 0},
          {"NUMBER", I, 0},
          {"NAME", S, 21},
          {"START", F, 0},
          {"WIDTH", F, 0},
          {"ACTIVE", I, 0},
          {"PLATE ONE", I, 0},
          {"PLATE TWO", I, 0},
          {"PLATE THREE", I, 0},
          {"SCREEN PERCENTAGE", I, 0},
          {"PATCH TYPE", I, 0},
          {"COLOR", B, 230},
          {"KEY", I, 0},
          {"TINT TYPE", I, 0}},
         "PATCH",
         {"ID", "NUMBER"}},
        {"LIMITSET.DB",
         {{"ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"LO NAME", S, 21},
          {"MED NAME", S, 21},
          {"HI NAME", S, 21},
          {"ACTIVE", I, 0},
          {"LIB NAME1", S, 21},
          {"LIB NAME2", S, 21},
          {"LIB NAME3", S, 21},
          {"LIBPATCH", I, 0},
          {"LIBCOLOR1", B, 230},
          {"LIBCOLOR2", B, 230},
          {"LIBCOLOR3", B, 230}},
         "LIMITSET",
         {"ID", "NUMBER", "UNIQUE ID"}},
        {"LIMIT.DB",
         {{"LINK ID", I, 0},           {"NUMBER", I, 0},            {"UNIQUE ID", I, 0},
          {"COMPUTATION TYPE", I, 0},  {"PATCH TYPE", I, 0},        {"INK", I, 0},
          {"INK2", I, 0},              {"INK3", I, 0},              {"IS ACTIVE", I, 0},
          {"LO CONTROL LIMIT", F, 0},  {"MED CONTROL LIMIT", F, 0}, {"HI CONTROL LIMIT", F, 0},
          {"LO ACTION LIMIT", F, 0},   {"MED ACTION LIMIT", F, 0},  {"HI ACTION LIMIT", F, 0},
          {"TARGET", F, 0},            {"TARGET2", F, 0},           {"TARGET3", F, 0},
          {"STATUS", I, 0},            {"FILTER", I, 0},            {"TINT TYPE", I, 0}},
         "LIMIT",
         {"LINK ID", "NUMBER"}},
        {"PRESS.DB",
         {{"LINK ID", I, 0},
          {"NUMBER", I, 0},
          {"UNIQUE ID", A, 0},
          {"NAME", S, 21},
          {"TYPE", I, 0},
          {"COMMENTS", S, 255},
          {"NUM PRINTING UNITS", I, 0},
          {"NUMBER KEYS", I, 0},
          {"KEY WIDTH", F, 0},
          {"IS ASCENDING ORDER", I, 0}},
         "PRESS",
         {"LINK ID", "NUMBER", "UNIQUE ID"}},
        {"TGTGROUP.DB",
         {{"ID", I, 0}, {"NUMBER", I, 0}, {"UNIQUE ID", A, 0}, {"NUMBERLIMITSETS", I, 0}, {"NAME", S, 21}},
         "TARGETGROUP",
         {"ID", "NUMBER", "UNIQUE ID"}},
        {"PRSTYPE.DB",
         {{"UNIQUE ID", I, 0},
          {"NAME", S, 21},
          {"COMMENTS", S, 255},
          {"NUMBER KEYS", I, 0},
          {"KEY WIDTH", F, 0},
          {"IS ASCENDING ORDER", I, 0},
          {"NUM PRINTING UNITS", I, 0},
          {"GRAPHIC NAME", S, 21},
          {"PROFILE NAME", S, 21},
          {"PROFILE USED", I, 0}},
         "PRSTYPE",
         {"UNIQUE ID"}},
        {"GRSET.DB",
         {{"UNIQUE ID", A, 0}, {"NAME", S, 21}, {"COLORIMETRIC", I, 0}, {"ORDER", I, 0}},
         "GRSET",
         {"UNIQUE ID"}},
        {"GRSETITM.DB",
         {{"LINK ID", I, 0},
          {"COUNT", I, 0},
          {"COMP TYPE", I, 0},
          {"PATCH TYPE", I, 0},
          {"INK NAME 1", S, 50},
          {"INK NAME 2", S, 50},
          {"INK NAME 3", S, 50},
          {"CALC TYPE", I, 0},
          {"DIFFERENCE", I, 0},
          {"ABSOLUTE", I, 0},
          {"POLARIZATION", I, 0},
          {"TINT TYPE", I, 0}},
         "GRSETITM",
         {"LINK ID", "COUNT"}},
        {"CUSTRPT.DB",
         {{"UNIQUE ID", A, 0},
          {"REPORT PATH", S, 81},
          {"REPORT NAME", S, 41},
          {"USE ALL SAMPLES", I, 0},
          {"DESTINATION", I, 0},
          {"FORMAT TYPE", I, 0},
          {"EXPORT FILE PATH", S, 81}},
         "CUSTRPT",
         {"UNIQUE ID"}},
        {"TAVREFLS.DB", {{"NAME", S, 50}, {"REFLECTANCES", B, 248}}, "REFLECTANCES", {"NAME"}},
        {"PROJECT.DB", {{"UNIQUE ID", A, 0}, {"PROJECT NAME", S, 21}}, "PROJECT", {"UNIQUE ID"}},
        {"JOBNAME.DB",
         {{"LINK ID", I, 0}, {"UNIQUE ID", A, 0}, {"NAME", S, 41}, {"DIRECTORY", S, 255}},
         "JOBNAME",
         {"LINK ID", "UNIQUE ID"}},

        // Report tables.
        {"RPTVALUE.DB",
         {{"IDENTIFICATION", I, 0},   {"SAMPLE NUMBER", I, 0},   {"SHEET NAME", S, 21},
          {"SHEET DATE", S, 11},      {"SHEET TIME", S, 11},     {"COMPUTATION TYPE", S, 21},
          {"PATCH TYPE", S, 21},      {"INK NAME", S, 31},       {"CALCUATION TYPE", S, 41},
          {"PRINT UNIT ONE", I, 0},   {"PRINT UNIT TWO", I, 0},  {"PRINT UNIT THREE", I, 0},
          {"ACTION LIMIT", F, 0},     {"CONTROL LIMIT", F, 0},   {"KEY NUMBER", I, 0},
          {"VALUE ONE", F, 0},        {"TARGET ONE", F, 0},      {"VALUE TWO", F, 0},
          {"TARGET TWO", F, 0},       {"VALUE THREE", F, 0},     {"TARGET THREE", F, 0},
          {"INDEPENDENT DIFF", F, 0}, {"FAILED", I, 0},          {"DUD", I, 0},
          {"Filter", S, 41},          {"TINT TYPE", I, 0}},
         nullptr,
         {}},
        {"RPTJOBSM.DB",
         {{"IDENTIFICATION", I, 0},
          {"COMPUTATION TYPE", S, 21},
          {"PATCH TYPE", S, 21},
          {"INK NAME", S, 31},
          {"TOTAL KEYS", I, 0},
          {"TOTAL KEYS OUT", I, 0},
          {"AVERAGE", F, 0},
          {"MAXIMUM", F, 0},
          {"MINIMUM", F, 0},
          {"RANGE", F, 0},
          {"STANDARD DEVIATION", F, 0},
          {"TINT TYPE", I, 0}},
         nullptr,
         {}},
        {"RPTINFO.DB",
         {{"ID", I, 0},
          {"PROJECT NAME", S, 21},
          {"JOB NAME", S, 50},
          {"COMMENTS", S, 255},
          {"CUSTOM HEADER", S, 31},
          {"RESPONSE", S, 15},
          {"POLARIZATION", S, 5},
          {"COLORBAR NAME", S, 255},
          {"COLORBAR COMMENTS", S, 255},
          {"COLORBAR TWO NAME", S, 255},
          {"COLORBAR TWO COMMENTS", S, 255},
          {"PRESS NAME", S, 21},
          {"PRESS COMMENTS", S, 255},
          {"LIMIT SET NAME", S, 21},
          {"PAPER TYPE", S, 21},
          {"BLANKET TYPE", S, 21},
          {"BLANKET SUPPLIER", S, 21},
          {"FOUNTAIN PH", S, 21},
          {"FOUNTAIN SUPPLIER", S, 21},
          {"PDE FF", S, 255}},
         "RPTINFO",
         {"ID"}},
    };
    return tables;
}

// Finds a layout by exact, case-sensitive file name. With no match it returns a static empty
// layout with an empty file name, no fields and a null index name, so callers always get a
// reference and an unknown name shows up as a layout with zero fields.
inline const ExpectedTable& Expected(const std::string& fileName)
{
    for (const ExpectedTable& table : catalogue()) {
        if (fileName == table.fileName)
            return table;
    }
    static const ExpectedTable none{"", {}, nullptr, {}};
    return none;
}

// Maps a Kind to the engine's field type. Int32 and AutoInc share the 32-bit integer type, and
// Memo is stored as a blob.
inline std::uint16_t EngineType(Kind kind)
{
    switch (kind) {
    case Kind::String: return dbi::fldString;
    case Kind::Int32:
    case Kind::AutoInc: return dbi::fldInt32;
    case Kind::Float: return dbi::fldFloat;
    case Kind::Bytes: return dbi::fldBytes;
    case Kind::TimeStamp: return dbi::fldTimeStamp;
    case Kind::Memo: return dbi::fldBlob;
    }
    // Reached only for a value outside the enumerators, since the switch returns for each of them.
    return 0;
}

// The subtype tells the variants apart: AutoInc gives the auto-increment subtype, Memo gives the
// memo subtype, and every other kind gives none. UNIQUE ID in JOBINFO.DB must therefore report the
// 32-bit integer type with the auto-increment subtype, while LINK ID reports the same type with no
// subtype.
inline std::uint16_t EngineSubType(Kind kind)
{
    return kind == Kind::AutoInc ? dbi::subAutoInc : kind == Kind::Memo ? dbi::subMemo : dbi::subNone;
}

} // namespace cataloguetest
