/*
 * Declares the REFL.DB layout. Its upgrade ignores the version and always runs the generic layout
 * upgrade, which grows REFLECTANCES to 70 bytes.
 */
#include "data/ReflTable.h"

namespace {

// REFL.DB
const CDbFieldSpec kReflTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"REFLECTANCES", dbi::fldBytes, dbi::subNone, 70},
    {"IS DUD", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

CReflTable::CReflTable() : CCatalogueTable("REFL.DB", kReflTableFields, "REFLECTANCES", {0, 1}) {}

bool CReflTable::Upgrade(const std::string& /*version*/)
{
    return UpgradeLayout();
}
