#pragma once
// CGraphSetTable: "GRSET.DB", the graph sets of the library; their items are detail rows of
// "GRSETITM.DB"; primary index "GRSET" on UNIQUE ID.
//
//   #   field         type
//   0   UNIQUE ID     INT32 auto-increment
//   1   NAME          string 21
//   2   COLORIMETRIC  INT32
//   3   ORDER         INT32
//
// CGraphSetItemTable: "GRSETITM.DB", the items of a graph set (LINK ID the set's UNIQUE ID, COUNT the
// item's place); primary index "GRSETITM" on LINK ID, COUNT.
//
//   #   field         type
//   0   LINK ID       INT32
//   1   COUNT         INT32
//   2   COMP TYPE     INT32
//   3   PATCH TYPE    INT32
//   4   INK NAME 1    string 50
//   5   INK NAME 2    string 50
//   6   INK NAME 3    string 50
//   7   CALC TYPE     INT32
//   8   DIFFERENCE    INT32
//   9   ABSOLUTE      INT32
//   10  POLARIZATION  INT32
//   11  TINT TYPE     INT32

#include "data/CatalogueTable.h"

#include <string>

class CGraphSetTable : public CCatalogueTable {
public:
    CGraphSetTable();
};

class CGraphSetItemTable : public CCatalogueTable {
public:
    CGraphSetItemTable();
    // From "1.00", "2.00" or "2.10", unless the table has TINT TYPE already: adds
    // TINT TYPE and splits every row's old PATCH TYPE code as the patch table does.
    bool Upgrade(const std::string& version) override;

    static constexpr int kPatchTypeField = 3;
    static constexpr int kTintTypeField = 11;
};
