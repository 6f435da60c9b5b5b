#pragma once
// CSheetInfoTable: "SHTINFO.DB", the sheet information of a job, one row (stock colour, width, centred
// flag, alignment key in hundredths of a key); primary index "SHTINFO" on LINK ID.
//
//   #   field          type
//   0   LINK ID        INT32
//   1   NUMBER         INT32
//   2   UNIQUE ID      INT32 auto-increment
//   3   STOCK COLOR    BYTES 230
//   4   WIDTH          FLOAT (double)
//   5   CENTERED       INT32
//   6   ALIGNMENT KEY  INT32

#include "data/CatalogueTable.h"

#include <string>

class CSheetInfoTable : public CCatalogueTable {
public:
    CSheetInfoTable();
    // Before "2.50" the alignment key was a whole key: every row's ALIGNMENT KEY
    // is multiplied by 100. Nothing from "2.50" on (compared as text); an empty
    // version fails. The layout is the same in both, so a key that is already a
    // multiple of 100 (no whole key of a press is) is taken as converted: running
    // the upgrade again from the same old version changes nothing.
    bool Upgrade(const std::string& version) override;

    static constexpr int kAlignmentKeyField = 6;
};
