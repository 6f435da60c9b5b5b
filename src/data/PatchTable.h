#pragma once
// PATCH.DB: patch definitions (CPatchDef and the nine patch types), detail rows
// of a colour bar: ID is the bar's UNIQUE ID, NUMBER the patch's place in the
// bar. Primary index "PATCH" on ID, NUMBER.
//
//    # field              type         #  field              type
//    0 ID                 INT32        7  PLATE TWO          INT32
//    1 NUMBER             INT32        8  PLATE THREE        INT32
//    2 NAME               string 21    9  SCREEN PERCENTAGE  INT32
//    3 START              FLOAT       10  PATCH TYPE         INT32 (0 Solid .. 8 Unknown)
//    4 WIDTH              FLOAT       11  COLOR              BYTES 230 (colour value)
//    5 ACTIVE             INT32       12  KEY                INT32
//    6 PLATE ONE          INT32       13  TINT TYPE          INT32
//
// The detail hook makes each element a patch of its row's type: before a row
// is read, its PATCH TYPE and TINT TYPE choose the class (CreatePatch); before
// an element is written, its type and tint type go into the row.

#include "data/DbTable.h"

class CPatchTable : public CDbTable {
public:
    static constexpr int kFieldPatchType = 10;
    static constexpr int kFieldTintType = 13;

    CPatchTable();
    bool Open() override;
    bool Create() override;
    bool PrepareDetail(CDbRecordArray& array, std::int32_t link, int index, int mode) override;
};
