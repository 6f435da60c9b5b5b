#pragma once
// CTargetSheetTable: "TARGTSHT.DB", the target sheets (target press value sets) of a job; primary
// index "TARGTSHT" on LINK ID, NUMBER, UNIQUE ID.
//
//   #   field           type
//   0   LINK ID         INT32
//   1   NUMBER          INT32
//   2   UNIQUE ID       INT32 auto-increment
//   3   NAME            string 31
//   4   NUMBER_PATCHES  INT32

#include "data/CatalogueTable.h"

#include <string>

class CTargetSheetTable : public CCatalogueTable {
public:
    CTargetSheetTable();
};
