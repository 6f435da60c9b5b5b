/*
 * Binds the colour-bar table to its layout, to the file name read from the string table and to the
 * index CBARID. Its upgrades go through the base class's restructure on a working copy.
 */
#include "data/ColorBarTable.h"

#include "app/AppHelpers.h"

namespace {

// COLORBAR.DB
const CDbFieldSpec kColorBarTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"NAME", dbi::fldString, dbi::subNone, 21},
    {"COMMENTS", dbi::fldString, dbi::subNone, 255},
    {"NUMBER PATCHES", dbi::fldInt32, dbi::subNone, 0},
    {"NOMINAL WIDTH", dbi::fldFloat, dbi::subNone, 0},
    {"LOCATION", dbi::fldInt32, dbi::subNone, 0},
    {"RECOGNIZED", dbi::fldInt32, dbi::subNone, 0},
    {"ENABLED", dbi::fldInt32, dbi::subNone, 0},
    {"FLOPPED", dbi::fldInt32, dbi::subNone, 0},
    {"OFFDURINGMAKEREADY", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

namespace {

// The file name comes from the string table, as it always did.
std::string ColorBarTableName()
{
    std::string name;
    app::GetColorBarTableName(name);
    return name;
}

} // namespace

// The temporary name string lives until the end of the full expression, which includes the base
// constructor and its SetFileName call.
CColorBarTable::CColorBarTable() : CCatalogueTable(ColorBarTableName().c_str(), kColorBarTableFields, "CBARID", {0, 1, 2}) {}

bool CColorBarTable::Upgrade(const std::string& /*version*/)
{
    return UpgradeLayout();
}

bool CColorBarTable::VerifyAndUpgrade()
{
    // A negative count means the stored table could not be read.
    const int count = ReadStoredFieldCount();
    if (count < 0)
        return false;
    // Only the field count is compared here, so a table with all 12 fields but other sizes is not
    // upgraded.
    if (count >= static_cast<int>(GetLayout().size()))
        return true;
    // An empty version is passed, since Upgrade does not use it.
    return Upgrade({});
}
