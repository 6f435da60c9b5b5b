#pragma once
// CSheetTable: "SHEET.DB", one row per measured sheet (NOTE is a memo; the filter fields hold the
// sheet's four reflectance sets, 35 words each); primary index "SHEET" on NUMBER.
//
//   #   field           type
//   0   NUMBER          INT32
//   1   UNIQUE ID       INT32
//   2   NAME            string 30
//   3   TIMESTAMP       TIMESTAMP
//   4   CURRENT_STATUS  INT32
//   5   RETARGET_OCCUR  INT32
//   6   POLORIZATION    INT32
//   7   NOTE            memo, 5 bytes in the row
//   8   TARGET ID       INT32
//   9   SHEET TAGS      BYTES 8
//   10  RED FILTER      BYTES 70
//   11  GREEN FILTER    BYTES 70
//   12  BLUE FILTER1    BYTES 70
//   13  BLUE FILTER2    BYTES 70

#include "data/CatalogueTable.h"

#include <string>

class CSheetTable : public CCatalogueTable {
public:
    CSheetTable();
    // From "1.00", whose rows end with NOTE, adds TARGET ID, SHEET TAGS and the
    // four filter sets, empty; other versions already have them.
    bool Upgrade(const std::string& version) override;
};
