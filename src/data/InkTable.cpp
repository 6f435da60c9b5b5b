#include "data/InkTable.h"

namespace {

const CDbFieldSpec kFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"NAME", dbi::fldString, dbi::subNone, 21},
    {"IS USED", dbi::fldInt32, dbi::subNone, 0},
    {"COLOR", dbi::fldBytes, dbi::subNone, 230},
};

} // namespace

CInkTable::CInkTable()
{
    SetFileName("INK.DB");
}

bool CInkTable::Open()
{
    return OpenTable();
}

bool CInkTable::Create()
{
    return CreateTable(kFields, CDbIndexSpec{"INK", {0, 1, 2}});
}
