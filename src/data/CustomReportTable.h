#pragma once
// CCustomReportTable: "CUSTRPT.DB", the custom reports of the library; primary index "CUSTRPT" on
// UNIQUE ID.
//
//   #   field             type
//   0   UNIQUE ID         INT32 auto-increment
//   1   REPORT PATH       string 81
//   2   REPORT NAME       string 41
//   3   USE ALL SAMPLES   INT32
//   4   DESTINATION       INT32
//   5   FORMAT TYPE       INT32
//   6   EXPORT FILE PATH  string 81

#include "data/CatalogueTable.h"

#include <string>

class CCustomReportTable : public CCatalogueTable {
public:
    CCustomReportTable();
};
