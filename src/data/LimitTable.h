#pragma once
// CLimitTable: "LIMIT.DB", one limit per computation type, patch type and inks, detail rows of a limit
// set; primary index "LIMIT" on LINK ID, NUMBER.
//
//   #   field              type
//   0   LINK ID            INT32
//   1   NUMBER             INT32
//   2   UNIQUE ID          INT32
//   3   COMPUTATION TYPE   INT32
//   4   PATCH TYPE         INT32
//   5   INK                INT32
//   6   INK2               INT32
//   7   INK3               INT32
//   8   IS ACTIVE          INT32
//   9   LO CONTROL LIMIT   FLOAT (double)
//   10  MED CONTROL LIMIT  FLOAT (double)
//   11  HI CONTROL LIMIT   FLOAT (double)
//   12  LO ACTION LIMIT    FLOAT (double)
//   13  MED ACTION LIMIT   FLOAT (double)
//   14  HI ACTION LIMIT    FLOAT (double)
//   15  TARGET             FLOAT (double)
//   16  TARGET2            FLOAT (double)
//   17  TARGET3            FLOAT (double)
//   18  STATUS             INT32
//   19  FILTER             INT32
//   20  TINT TYPE          INT32

#include "data/CatalogueTable.h"

#include <cstdint>
#include <string>

class CLimitTable : public CCatalogueTable {
public:
    CLimitTable();
    // From "1.00" or "2.00" adds STATUS, FILTER and TINT TYPE, from "2.10" TINT
    // TYPE, unless the table has TINT TYPE already; then splits every row's old
    // PATCH TYPE code into type and tint as the patch table does.
    bool Upgrade(const std::string& version) override;

    static constexpr int kPatchTypeField = 4;
    static constexpr int kTintTypeField = 20;

    // A new limit for each row read; writing needs the element.
    bool PrepareDetail(CDbRecordArray& array, std::int32_t link, int index, int mode) override;
};
