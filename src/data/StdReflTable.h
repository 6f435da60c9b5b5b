#pragma once
// CStdReflTable: a standard-reflectance table, a colour name and its 31
// reflectances as doubles; primary index "REFLECTANCES" on NAME.
//
//   #   field         type
//   0   NAME          string 50
//   1   REFLECTANCES  BYTES 248 (31 doubles, little-endian)
//
// One layout serves "TAVREFLS.DB" and the colour libraries "IRCOLOR.DB",
// "STDCOLOR.DB" and "USRCOLOR.DB": which file, in which folder, is a
// program-wide setting (default "TAVREFLS.DB" in "."), taken by every table
// object when it is made. Set it before a table, record or cursor is made.

#include "data/CatalogueTable.h"

#include <string>

class CStdReflTable : public CCatalogueTable {
public:
    CStdReflTable();

    static void SetStdReflTableName(const std::string& fileName);
    static void SetStdReflTableDirectory(const std::string& directory);
    static std::string GetStdReflTableName();
    static std::string GetStdReflTableDirectory();
};

// The program-wide file name and folder of the standard-reflectance tables.
void SetStdReflTableName(const std::string& fileName);
void SetStdReflTableDirectory(const std::string& directory);
