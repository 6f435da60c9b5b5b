/*
 * One field layout shared by several standard-reflectance files. The file name and folder live in
 * function-local statics, which each CStdReflTable reads as it is constructed. The free functions
 * at the end forward to the static setters.
 */
#include "data/StdReflTable.h"

namespace {

const CDbFieldSpec kStdReflTableFields[] = {
    {"NAME", dbi::fldString, dbi::subNone, 50},
    {"REFLECTANCES", dbi::fldBytes, dbi::subNone, 248},
};

// The user-interface thread alone makes tables, so plain statics will do.
std::string& TableName()
{
    // A function-local static is built on its first call, so the default is in place before any
    // setter or constructor runs, whatever the file order.
    static std::string name = "TAVREFLS.DB";
    return name;
}

std::string& TableDirectory()
{
    static std::string directory = ".";
    return directory;
}

} // namespace

// The directory is applied after base construction, from the same program-wide setting as the
// name.
CStdReflTable::CStdReflTable() : CCatalogueTable(TableName().c_str(), kStdReflTableFields, "REFLECTANCES", {0})
{
    SetDirectory(TableDirectory());
}

void CStdReflTable::SetStdReflTableName(const std::string& fileName)
{
    TableName() = fileName;
}

void CStdReflTable::SetStdReflTableDirectory(const std::string& directory)
{
    TableDirectory() = directory;
}

// Returns a copy, so the setting can only be changed through the setters.
std::string CStdReflTable::GetStdReflTableName()
{
    return TableName();
}

std::string CStdReflTable::GetStdReflTableDirectory()
{
    return TableDirectory();
}

void SetStdReflTableName(const std::string& fileName)
{
    CStdReflTable::SetStdReflTableName(fileName);
}

void SetStdReflTableDirectory(const std::string& directory)
{
    CStdReflTable::SetStdReflTableDirectory(directory);
}
