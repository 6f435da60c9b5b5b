#pragma once
// CPatchValueTable: "PATCHVAL.DB", the computed values of one patch of one sheet (nine 16-bit fixed-
// point values); the job's target press values "TARGETPV.DB" have the same layout; primary index
// "VALUES" on UNIQUEID, PATCHID.
//
//   #   field     type
//   0   UNIQUEID  INT32
//   1   PATCHID   INT32
//   2   VALUES    BYTES 18
//   3   IS DUD    INT32

#include "data/CatalogueTable.h"

#include <string>

class CPatchValueTable : public CCatalogueTable {
public:
    CPatchValueTable();
};
