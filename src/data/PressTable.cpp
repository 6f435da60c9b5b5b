/*
 * Declares the layouts of the job's or library's PRESS.DB and of the library's PRSTYPE.DB. The
 * press table takes its file name at construction from app::GetPressTableName, while PRSTYPE.DB
 * has a fixed name. PRESS.DB keys on LINK ID, NUMBER and UNIQUE ID. PRSTYPE.DB keys on UNIQUE ID
 * alone, which is a plain INT32 there, not auto-increment.
 */
#include "data/PressTable.h"

#include "app/AppHelpers.h"

namespace {

// PRESS.DB
const CDbFieldSpec kPressTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"NAME", dbi::fldString, dbi::subNone, 21},
    {"TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"COMMENTS", dbi::fldString, dbi::subNone, 255},
    {"NUM PRINTING UNITS", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER KEYS", dbi::fldInt32, dbi::subNone, 0},
    {"KEY WIDTH", dbi::fldFloat, dbi::subNone, 0},
    {"IS ASCENDING ORDER", dbi::fldInt32, dbi::subNone, 0},
};

// PRSTYPE.DB
const CDbFieldSpec kPressTypeTableFields[] = {
    {"UNIQUE ID", dbi::fldInt32, dbi::subNone, 0},
    {"NAME", dbi::fldString, dbi::subNone, 21},
    {"COMMENTS", dbi::fldString, dbi::subNone, 255},
    {"NUMBER KEYS", dbi::fldInt32, dbi::subNone, 0},
    {"KEY WIDTH", dbi::fldFloat, dbi::subNone, 0},
    {"IS ASCENDING ORDER", dbi::fldInt32, dbi::subNone, 0},
    {"NUM PRINTING UNITS", dbi::fldInt32, dbi::subNone, 0},
    {"GRAPHIC NAME", dbi::fldString, dbi::subNone, 21},
    {"PROFILE NAME", dbi::fldString, dbi::subNone, 21},
    {"PROFILE USED", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

namespace {

// The file name comes from the string table, as it always did.
std::string PressTableName()
{
    // The name is filled in by the helper and returned by value, so every press table asks for it
    // anew.
    std::string name;
    app::GetPressTableName(name);
    return name;
}

} // namespace

// The temporary string lives only until the base constructor returns, so the c_str pointer is
// valid only during that call.
CPressTable::CPressTable() : CCatalogueTable(PressTableName().c_str(), kPressTableFields, "PRESS", {0, 1, 2}) {}

CPressTypeTable::CPressTypeTable() : CCatalogueTable("PRSTYPE.DB", kPressTypeTableFields, "PRSTYPE", {0}) {}
