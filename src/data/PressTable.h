#pragma once
// CPressTable: "PRESS.DB", the job's press in a job folder, the press library in the library
// directory; primary index "PRESS" on LINK ID, NUMBER, UNIQUE ID.
//
//   #   field               type
//   0   LINK ID             INT32
//   1   NUMBER              INT32
//   2   UNIQUE ID           INT32 auto-increment
//   3   NAME                string 21
//   4   TYPE                INT32
//   5   COMMENTS            string 255
//   6   NUM PRINTING UNITS  INT32
//   7   NUMBER KEYS         INT32
//   8   KEY WIDTH           FLOAT (double)
//   9   IS ASCENDING ORDER  INT32
//
// CPressTypeTable: "PRSTYPE.DB", the press types of the library; primary index "PRSTYPE" on UNIQUE ID.
//
//   #   field               type
//   0   UNIQUE ID           INT32
//   1   NAME                string 21
//   2   COMMENTS            string 255
//   3   NUMBER KEYS         INT32
//   4   KEY WIDTH           FLOAT (double)
//   5   IS ASCENDING ORDER  INT32
//   6   NUM PRINTING UNITS  INT32
//   7   GRAPHIC NAME        string 21
//   8   PROFILE NAME        string 21
//   9   PROFILE USED        INT32

#include "data/CatalogueTable.h"

#include <string>

class CPressTable : public CCatalogueTable {
public:
    CPressTable();
};

class CPressTypeTable : public CCatalogueTable {
public:
    CPressTypeTable();
};
