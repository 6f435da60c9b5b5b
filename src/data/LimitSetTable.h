#pragma once
// CLimitSetTable: "LIMITSET.DB", limit sets of a job or of the target groups; the limits are detail
// rows of "LIMIT.DB"; primary index "LIMITSET" on ID, NUMBER, UNIQUE ID.
//
//   #   field      type
//   0   ID         INT32
//   1   NUMBER     INT32
//   2   UNIQUE ID  INT32 auto-increment
//   3   LO NAME    string 21
//   4   MED NAME   string 21
//   5   HI NAME    string 21
//   6   ACTIVE     INT32
//   7   LIB NAME1  string 21
//   8   LIB NAME2  string 21
//   9   LIB NAME3  string 21
//   10  LIBPATCH   INT32
//   11  LIBCOLOR1  BYTES 230
//   12  LIBCOLOR2  BYTES 230
//   13  LIBCOLOR3  BYTES 230

#include "data/CatalogueTable.h"

#include <cstdint>
#include <string>

class CLimitSetTable : public CCatalogueTable {
public:
    CLimitSetTable();

    static constexpr int kIdField = 0;
    static constexpr int kNumberField = 1;

    // From "1.00" adds LIB NAME1 to LIBCOLOR3 (other versions have them). Then,
    // for every version, the rows with ID 0 are renumbered: while the first row in
    // key order has ID 0 it gets ID 1 and NUMBER = a running count from 0.
    // GetRenumberedCount tells how many rows were.
    bool Upgrade(const std::string& version) override;

    int GetRenumberedCount() const { return m_renumbered; }

    // A new limit set for each row read (the members of a target group);
    // writing needs the element.
    bool PrepareDetail(CDbRecordArray& array, std::int32_t link, int index, int mode) override;

private:
    // True when the first row in key order has ID 0; false also when the
    // table cannot be read (`ok` tells).
    bool FirstRowIsUnlinked(bool& ok);
    bool RenumberUnlinkedRows();

    int m_renumbered = 0;
};
