#pragma once
// CInkTable: "INK.DB", the inks of a job, one row each with its colour value; the spot colours
// "SPTCLR.DB" are this class under that file name; primary index "INK" on LINK ID, NUMBER, UNIQUE ID.
//
//   #   field      type
//   0   LINK ID    INT32
//   1   NUMBER     INT32
//   2   UNIQUE ID  INT32 auto-increment
//   3   NAME       string 21
//   4   IS USED    INT32
//   5   COLOR      BYTES 230

#include "data/CatalogueTable.h"

#include <cstdint>
#include <string>

class CInkTable : public CCatalogueTable {
public:
    CInkTable();

    // A new ink for each row read; writing needs the element.
    bool PrepareDetail(CDbRecordArray& array, std::int32_t link, int index, int mode) override;
};
