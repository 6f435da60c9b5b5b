#include "data/StdReflTable.h"

namespace {

const CDbFieldSpec kFields[] = {
    {"NAME", dbi::fldString, dbi::subNone, 50},
    {"REFLECTANCES", dbi::fldBytes, dbi::subNone, 248},
};

std::string& programWideName()
{
    static std::string name = "TAVREFLS.DB";
    return name;
}

std::string& programWideDirectory()
{
    static std::string directory = ".";
    return directory;
}

} // namespace

CStdReflTable::CStdReflTable()
{
    SetFileName(programWideName());
    SetDirectory(programWideDirectory());
}

bool CStdReflTable::Open()
{
    return OpenTable();
}

bool CStdReflTable::Create()
{
    return CreateTable(kFields, CDbIndexSpec{"REFLECTANCES", {0}});
}

void CStdReflTable::SetStdReflTableName(const std::string& fileName)
{
    programWideName() = fileName;
}

void CStdReflTable::SetStdReflTableDirectory(const std::string& directory)
{
    programWideDirectory() = directory;
}

std::string CStdReflTable::GetStdReflTableName()
{
    return programWideName();
}

std::string CStdReflTable::GetStdReflTableDirectory()
{
    return programWideDirectory();
}
