#pragma once
// CTargetGroupTable: "TGTGROUP.DB", the target groups of the library; their limit sets are rows of
// "LIMITSET.DB"; primary index "TARGETGROUP" on ID, NUMBER, UNIQUE ID.
//
//   #   field            type
//   0   ID               INT32
//   1   NUMBER           INT32
//   2   UNIQUE ID        INT32 auto-increment
//   3   NUMBERLIMITSETS  INT32
//   4   NAME             string 21

#include "data/CatalogueTable.h"

#include <cstdint>
#include <string>

class CTargetGroupTable : public CCatalogueTable {
public:
    CTargetGroupTable();
    // Makes sure the library has the default target group: a row with UNIQUE ID 1
    // named "(None)" is added when no row has UNIQUE ID 1 (a group of that id is
    // kept as it is, name and all).
    bool Upgrade(const std::string& version) override;

    static constexpr int kUniqueIdField = 2;
    static constexpr std::int32_t kDefaultGroupId = 1;
};
