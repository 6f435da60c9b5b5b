/*
 * TGTGROUP.DB's layout, keyed on its first three fields, plus an upgrade that adds the default
 * target group when it is absent. The upgrade first scans the table read-only and closes it. It
 * builds the new row inside ConvertOnCopy only when no row carries kDefaultGroupId.
 */
#include "data/TargetGroupTable.h"

#include "app/StringTable.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// TGTGROUP.DB
const CDbFieldSpec kTargetGroupTableFields[] = {
    {"ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"NUMBERLIMITSETS", dbi::fldInt32, dbi::subNone, 0},
    {"NAME", dbi::fldString, dbi::subNone, 21},
};

} // namespace

CTargetGroupTable::CTargetGroupTable() : CCatalogueTable("TGTGROUP.DB", kTargetGroupTableFields, "TARGETGROUP", {0, 1, 2}) {}

namespace {

// The name of the default target group.
constexpr unsigned kNoTargetGroupName = 59200; // "(None)"

} // namespace

// The version is ignored, so this check runs on every upgrade.
bool CTargetGroupTable::Upgrade(const std::string& /*version*/)
{
    // Look for the default group first: a table that has it is only read.
    if (!Open())
        return false;
    bool ok = SetToBegin();
    bool found = false;
    while (ok && !found) {
        bool atEnd = false;
        // A NextRow failure at the end of the table is a normal finish; any other failure makes
        // the upgrade fail.
        if (!NextRow(atEnd)) {
            ok = atEnd;
            break;
        }
        std::int32_t uniqueId = 0;
        ok = GetLongField(kUniqueIdField, &uniqueId);
        found = ok && uniqueId == kDefaultGroupId;
    }
    Close();
    if (!ok)
        return false;
    if (found)
        return true;

    return ConvertOnCopy([this] {
        if (!Open())
            return false;
        // Clears the record buffer before the fields are filled.
        std::memset(GetRecordBuffer(), 0, GetRecordSize());
        const std::int32_t zero = 0;
        const std::int32_t uniqueId = kDefaultGroupId;
        // The name is fetched from the string table by id, so it follows whichever strings the
        // program has loaded.
        const std::string name(app::stringTableText(kNoTargetGroupName));
        // The && chain stops at the first failing step, so a failed put leaves no row appended;
        // Close below still runs.
        const bool ok = PutLongField(0, &zero) && PutLongField(1, &zero) && PutLongField(kUniqueIdField, &uniqueId) &&
                        PutLongField(3, &zero) && PutStringField(4, &name) && AppendOrUpdate() && SaveChanges();
        Close();
        return ok;
    });
}
