#pragma once
// SHTINFO.DB: the sheet information of a job, one row. Primary index
// "SHTINFO" on LINK ID.
//
//   # field          type
//   0 LINK ID        INT32
//   1 NUMBER         INT32
//   2 UNIQUE ID      INT32 auto-increment
//   3 STOCK COLOR    BYTES 230 (colour value)
//   4 WIDTH          FLOAT
//   5 CENTERED       INT32
//   6 ALIGNMENT KEY  INT32 (hundredths of a key)

#include "data/DbTable.h"

class CSheetInfoTable : public CDbTable {
public:
    CSheetInfoTable();
    bool Open() override;
    bool Create() override;
};
