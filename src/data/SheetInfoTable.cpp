#include "data/SheetInfoTable.h"

namespace {

const CDbFieldSpec kFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"STOCK COLOR", dbi::fldBytes, dbi::subNone, 230},
    {"WIDTH", dbi::fldFloat, dbi::subNone, 0},
    {"CENTERED", dbi::fldInt32, dbi::subNone, 0},
    {"ALIGNMENT KEY", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

CSheetInfoTable::CSheetInfoTable()
{
    SetFileName("SHTINFO.DB");
}

bool CSheetInfoTable::Open()
{
    return OpenTable();
}

bool CSheetInfoTable::Create()
{
    return CreateTable(kFields, CDbIndexSpec{"SHTINFO", {0}});
}
