/*
 * Describes INK.DB to the catalogue base class: its six columns and a primary index named "INK"
 * over columns 0, 1 and 2. Every detail row is read into a fresh ink, whatever the link value.
 */
#include "data/InkTable.h"

namespace {

// INK.DB
const CDbFieldSpec kInkTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"NAME", dbi::fldString, dbi::subNone, 21},
    {"IS USED", dbi::fldInt32, dbi::subNone, 0},
    {"COLOR", dbi::fldBytes, dbi::subNone, 230},
};

} // namespace

CInkTable::CInkTable() : CCatalogueTable("INK.DB", kInkTableFields, "INK", {0, 1, 2}) {}

bool CInkTable::PrepareDetail(CDbRecordArray& array, std::int32_t /*link*/, int index, int mode)
{
    return PrepareFreshDetail(array, index, mode);
}
