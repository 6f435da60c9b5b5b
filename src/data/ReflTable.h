#pragma once
// CReflTable: "REFL.DB", the reflectances of one patch of one sheet (LINK ID the sheet, NUMBER the
// patch; 35 words of hundredths); primary index "REFLECTANCES" on LINK ID, NUMBER.
//
//   #   field         type
//   0   LINK ID       INT32
//   1   NUMBER        INT32
//   2   REFLECTANCES  BYTES 70
//   3   IS DUD        INT32

#include "data/CatalogueTable.h"

#include <string>

class CReflTable : public CCatalogueTable {
public:
    CReflTable();
    // Older layouts kept 31 words (62 bytes) of reflectances: REFLECTANCES grows to
    // 70 bytes, the four further values empty. Any version.
    bool Upgrade(const std::string& version) override;
};
