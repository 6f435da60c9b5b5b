/*
 * Builds the two graph-set catalogue tables by handing CCatalogueTable each one's field layout,
 * file name, index name and key field numbers. The item table also handles upgrades from older
 * versions through UpgradeAddingTintType, passing it a callback that converts PATCH TYPE values
 * into TINT TYPE.
 */
#include "data/GraphSetTable.h"

namespace {

// GRSET.DB
const CDbFieldSpec kGraphSetTableFields[] = {
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"NAME", dbi::fldString, dbi::subNone, 21},
    {"COLORIMETRIC", dbi::fldInt32, dbi::subNone, 0},
    {"ORDER", dbi::fldInt32, dbi::subNone, 0},
};

// GRSETITM.DB
const CDbFieldSpec kGraphSetItemTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"COUNT", dbi::fldInt32, dbi::subNone, 0},
    {"COMP TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"PATCH TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"INK NAME 1", dbi::fldString, dbi::subNone, 50},
    {"INK NAME 2", dbi::fldString, dbi::subNone, 50},
    {"INK NAME 3", dbi::fldString, dbi::subNone, 50},
    {"CALC TYPE", dbi::fldInt32, dbi::subNone, 0},
    {"DIFFERENCE", dbi::fldInt32, dbi::subNone, 0},
    {"ABSOLUTE", dbi::fldInt32, dbi::subNone, 0},
    {"POLARIZATION", dbi::fldInt32, dbi::subNone, 0},
    {"TINT TYPE", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

CGraphSetTable::CGraphSetTable() : CCatalogueTable("GRSET.DB", kGraphSetTableFields, "GRSET", {0}) {}

CGraphSetItemTable::CGraphSetItemTable() : CCatalogueTable("GRSETITM.DB", kGraphSetItemTableFields, "GRSETITM", {0, 1}) {}

bool CGraphSetItemTable::Upgrade(const std::string& version)
{
    // The field numbers given to the conversion must match the positions in
    // kGraphSetItemTableFields: PATCH TYPE is entry 3 and TINT TYPE is entry 11.
    return UpgradeAddingTintType(version, [this] { return ConvertPatchTypeRows(kPatchTypeField, kTintTypeField); });
}
