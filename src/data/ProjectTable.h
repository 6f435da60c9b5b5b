#pragma once
// CProjectTable: "PROJECT.DB", the projects under the data root; primary index "PROJECT" on UNIQUE ID.
//
//   #   field         type
//   0   UNIQUE ID     INT32 auto-increment
//   1   PROJECT NAME  string 21
//
// CJobNameTable: "JOBNAME.DB", the jobs under the data root (LINK ID the project's UNIQUE ID); primary
// index "JOBNAME" on LINK ID, UNIQUE ID.
//
//   #   field      type
//   0   LINK ID    INT32
//   1   UNIQUE ID  INT32 auto-increment
//   2   NAME       string 41
//   3   DIRECTORY  string 255

#include "data/CatalogueTable.h"

#include <string>

class CProjectTable : public CCatalogueTable {
public:
    CProjectTable();
};

class CJobNameTable : public CCatalogueTable {
public:
    CJobNameTable();
};
