#pragma once
// COLORBAR.DB: colour-bar definitions (CColorBarDef); in a job folder the
// job's bars, in the library folder the colour-bar library. Each bar's patches
// are detail rows of PATCH.DB. Primary index "CBARID" on LINK ID, NUMBER,
// UNIQUE ID.
//
//    # field               type
//    0 LINK ID             INT32
//    1 NUMBER              INT32
//    2 UNIQUE ID           INT32 auto-increment
//    3 NAME                string 21
//    4 COMMENTS            string 255
//    5 NUMBER PATCHES      INT32
//    6 NOMINAL WIDTH       FLOAT
//    7 LOCATION            INT32
//    8 RECOGNIZED          INT32
//    9 ENABLED             INT32
//   10 FLOPPED             INT32
//   11 OFFDURINGMAKEREADY  INT32

#include "data/DbTable.h"

class CColorBarTable : public CDbTable {
public:
    CColorBarTable();
    bool Open() override;
    bool Create() override;
};
