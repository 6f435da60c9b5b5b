#pragma once
// CColorBarTable: "COLORBAR.DB", colour-bar definitions of a job or of the colour-bar library; the
// patches are detail rows of "PATCH.DB"; primary index "CBARID" on LINK ID, NUMBER, UNIQUE ID.
//
//   #   field               type
//   0   LINK ID             INT32
//   1   NUMBER              INT32
//   2   UNIQUE ID           INT32 auto-increment
//   3   NAME                string 21
//   4   COMMENTS            string 255
//   5   NUMBER PATCHES      INT32
//   6   NOMINAL WIDTH       FLOAT (double)
//   7   LOCATION            INT32
//   8   RECOGNIZED          INT32
//   9   ENABLED             INT32
//   10  FLOPPED             INT32
//   11  OFFDURINGMAKEREADY  INT32

#include "data/CatalogueTable.h"

#include <string>

class CColorBarTable : public CCatalogueTable {
public:
    CColorBarTable();
    // Adds FLOPPED and OFFDURINGMAKEREADY when the stored table lacks them,
    // whatever the version; stored fields keep their data.
    bool Upgrade(const std::string& version) override;

    // The library's check at start-up: upgrades only a table that lacks
    // fields of the layout (one with 12 or more fields is left as it is).
    bool VerifyAndUpgrade();
};
