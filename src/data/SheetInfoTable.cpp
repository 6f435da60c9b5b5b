#include "data/SheetInfoTable.h"

#include <cstdint>
#include <vector>

namespace {

// SHTINFO.DB
const CDbFieldSpec kSheetInfoTableFields[] = {
    {"LINK ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"STOCK COLOR", dbi::fldBytes, dbi::subNone, 230},
    {"WIDTH", dbi::fldFloat, dbi::subNone, 0},
    {"CENTERED", dbi::fldInt32, dbi::subNone, 0},
    {"ALIGNMENT KEY", dbi::fldInt32, dbi::subNone, 0},
};

} // namespace

CSheetInfoTable::CSheetInfoTable() : CCatalogueTable("SHTINFO.DB", kSheetInfoTableFields, "SHTINFO", {0}) {}

bool CSheetInfoTable::Upgrade(const std::string& version)
{
    if (version.empty())
        return false;
    if (version >= "2.50")
        return true;

    std::vector<DbiFieldDesc> stored;
    if (!ReadStoredLayout(stored))
        return false;
    return ConvertOnCopy([&] {
        if (NeedsRestructure(stored) && !RestructureToLayout(stored))
            return false;
        return ForEachRow([&](bool& changed) {
            std::int32_t key = 0;
            if (!GetLongField(kAlignmentKeyField, &key))
                return false;
            // Whole keys become hundredths; a value that cannot be one is refused.
            const std::int64_t hundredths = std::int64_t{key} * 100;
            if (hundredths < INT32_MIN || hundredths > INT32_MAX)
                return false;
            key = static_cast<std::int32_t>(hundredths);
            changed = PutLongField(kAlignmentKeyField, &key);
            return changed;
        });
    });
}
