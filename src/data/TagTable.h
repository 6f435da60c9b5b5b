#pragma once
// CTagTable: "TAG.DB", the tags of a job (the index is named "SHEET"); primary index "SHEET" on ID.
//
//   #   field       type
//   0   ID          INT32 auto-increment
//   1   TAG TYPE    INT32
//   2   TAG STYLE   INT32
//   3   TAG GROUP   INT32
//   4   TAG         string 20
//   5   GROUP NAME  string 20
//   6   FIELD ID    INT32

#include "data/CatalogueTable.h"

#include <string>

class CTagTable : public CCatalogueTable {
public:
    CTagTable();
};
