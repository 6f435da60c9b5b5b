#pragma once
// TAVREFLS.DB and the colour libraries of the same layout ("IRCOLOR.DB",
// "STDCOLOR.DB", "USRCOLOR.DB"): a colour name and its 31 reflectances.
// Primary index "REFLECTANCES" on NAME.
//
//   # field         type
//   0 NAME          string 50
//   1 REFLECTANCES  BYTES 248 (31 doubles, little-endian)
//
// Which file a new table object names is program-wide: a file name (default
// "TAVREFLS.DB") and a directory (default "."), set before a table is opened,
// created or walked.

#include "data/DbTable.h"

#include <string>

class CStdReflTable : public CDbTable {
public:
    // A table of the program-wide file name in the program-wide directory.
    CStdReflTable();
    bool Open() override;
    bool Create() override;

    static void SetStdReflTableName(const std::string& fileName);
    static void SetStdReflTableDirectory(const std::string& directory);
    static std::string GetStdReflTableName();
    static std::string GetStdReflTableDirectory();
};
