#include "data/ColorBarTable.h"

namespace {

const CDbFieldSpec kFields[] = {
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

CColorBarTable::CColorBarTable()
{
    SetFileName("COLORBAR.DB");
}

bool CColorBarTable::Open()
{
    return OpenTable();
}

bool CColorBarTable::Create()
{
    return CreateTable(kFields, CDbIndexSpec{"CBARID", {0, 1, 2}});
}
