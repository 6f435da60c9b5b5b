#pragma once
// CCbrContextTable: "CBRCTX.DB", one colour-bar recognition context per colour bar of the job (PROFILE
// holds SIZE OF PROFILE bytes in use); primary index "CBRCTX" on LINK ID, NUMBER, UNIQUE ID.
//
//   #   field            type
//   0   LINK ID          INT32
//   1   NUMBER           INT32
//   2   UNIQUE ID        INT32 auto-increment
//   3   CBAR NUMBER      INT32
//   4   VALID            INT32
//   5   PROFILE          BYTES 255
//   6   SIZE OF PROFILE  INT32
//   7   MAX SCAN TIME    INT32

#include "data/CatalogueTable.h"

#include <string>

class CCbrContextTable : public CCatalogueTable {
public:
    CCbrContextTable();
};
