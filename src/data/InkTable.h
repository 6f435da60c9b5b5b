#pragma once
// INK.DB: the inks of a job, one row each; the same class under the file name
// "SPTCLR.DB" holds the job's spot colours. Primary index "INK" on LINK ID,
// NUMBER, UNIQUE ID.
//
//   # field      type
//   0 LINK ID    INT32
//   1 NUMBER     INT32
//   2 UNIQUE ID  INT32 auto-increment
//   3 NAME       string 21
//   4 IS USED    INT32
//   5 COLOR      BYTES 230 (colour value)

#include "data/DbTable.h"

class CInkTable : public CDbTable {
public:
    CInkTable();
    bool Open() override;
    bool Create() override;
};
