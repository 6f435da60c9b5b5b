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

namespace {

// Whole keys run from 1 to the press's key count (at most 80), so a key that
// is a multiple of 100 is in hundredths already (0 is the same either way).
// Skipping those makes a conversion that is run again from the same old
// version, after a later step of the job conversion failed, a no-op instead
// of multiplying the keys once more.
bool IsWholeKey(std::int32_t key)
{
    return key % 100 != 0;
}

} // namespace

bool CSheetInfoTable::Upgrade(const std::string& version)
{
    if (version.empty())
        return false;
    if (version >= "2.50")
        return true;

    std::vector<DbiFieldDesc> stored;
    if (!ReadStoredLayout(stored))
        return false;
    bool anyWholeKey = false;
    if (!NeedsRestructure(stored)) {
        // A table with nothing to convert is only read, so its file stays as it was.
        if (!Open() || !SetToBegin()) {
            Close();
            return false;
        }
        bool ok = true;
        while (ok && !anyWholeKey) {
            bool atEnd = false;
            if (!NextRow(atEnd)) {
                ok = atEnd;
                break;
            }
            std::int32_t key = 0;
            ok = GetLongField(kAlignmentKeyField, &key);
            anyWholeKey = ok && IsWholeKey(key);
        }
        Close();
        if (!ok)
            return false;
        if (!anyWholeKey)
            return true;
    }
    return ConvertOnCopy([&] {
        if (NeedsRestructure(stored) && !RestructureToLayout(stored))
            return false;
        return ForEachRow([&](bool& changed) {
            std::int32_t key = 0;
            if (!GetLongField(kAlignmentKeyField, &key))
                return false;
            if (!IsWholeKey(key))
                return true;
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
