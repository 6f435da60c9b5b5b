#pragma once
// CPatchTable: "PATCH.DB", patch definitions, detail rows of a colour bar (ID the bar's UNIQUE ID,
// NUMBER the place in the bar); primary index "PATCH" on ID, NUMBER.
//
//   #   field              type
//   0   ID                 INT32
//   1   NUMBER             INT32
//   2   NAME               string 21
//   3   START              FLOAT (double)
//   4   WIDTH              FLOAT (double)
//   5   ACTIVE             INT32
//   6   PLATE ONE          INT32
//   7   PLATE TWO          INT32
//   8   PLATE THREE        INT32
//   9   SCREEN PERCENTAGE  INT32
//   10  PATCH TYPE         INT32
//   11  COLOR              BYTES 230
//   12  KEY                INT32
//   13  TINT TYPE          INT32

#include "data/CatalogueTable.h"

#include <cstdint>
#include <string>

class CPatchTable : public CCatalogueTable {
public:
    CPatchTable();
    // From "1.00", "2.00" or "2.10", unless the table has TINT TYPE already: adds
    // TINT TYPE and splits every row's old PATCH TYPE code into type and tint
    // (ConvertOldPatchType); a code no layout wrote fails and leaves the table.
    bool Upgrade(const std::string& version) override;

    static constexpr int kPatchTypeField = 10;
    static constexpr int kTintTypeField = 13;
    static constexpr int kFieldPatchType = kPatchTypeField;
    static constexpr int kFieldTintType = kTintTypeField;

    // With flag 0x200 the file name is the patch table's own, from the string
    // table, whatever name is given.
    void OpenIn(const std::string& directory, const std::string& fileName, std::uint32_t flags) override;

    // Reading: element `index` becomes a patch of the type stored in the row
    // (link, index). Writing: the element's type and tint go into the row.
    bool PrepareDetail(CDbRecordArray& array, std::int32_t link, int index, int mode) override;
};
