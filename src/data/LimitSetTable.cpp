/*
 * Declares the LIMITSET.DB layout and its upgrade, which can restructure a "1.00" table and
 * renumber the rows whose ID is 0. Upgrade first reads the stored layout and probes the first row,
 * and copies the table only when one of the two is needed. Both steps then run inside a single
 * ConvertOnCopy. m_renumbered is set to 0 on entry and on failure, and gets the count only when
 * renumbering succeeds. PrepareDetail ignores the link and always asks for fresh elements.
 */
#include "data/LimitSetTable.h"

#include <cstdint>
#include <vector>

namespace {

// LIMITSET.DB
const CDbFieldSpec kLimitSetTableFields[] = {
    {"ID", dbi::fldInt32, dbi::subNone, 0},
    {"NUMBER", dbi::fldInt32, dbi::subNone, 0},
    {"UNIQUE ID", dbi::fldInt32, dbi::subAutoInc, 0},
    {"LO NAME", dbi::fldString, dbi::subNone, 21},
    {"MED NAME", dbi::fldString, dbi::subNone, 21},
    {"HI NAME", dbi::fldString, dbi::subNone, 21},
    {"ACTIVE", dbi::fldInt32, dbi::subNone, 0},
    {"LIB NAME1", dbi::fldString, dbi::subNone, 21},
    {"LIB NAME2", dbi::fldString, dbi::subNone, 21},
    {"LIB NAME3", dbi::fldString, dbi::subNone, 21},
    {"LIBPATCH", dbi::fldInt32, dbi::subNone, 0},
    {"LIBCOLOR1", dbi::fldBytes, dbi::subNone, 230},
    {"LIBCOLOR2", dbi::fldBytes, dbi::subNone, 230},
    {"LIBCOLOR3", dbi::fldBytes, dbi::subNone, 230},
};

} // namespace

CLimitSetTable::CLimitSetTable() : CCatalogueTable("LIMITSET.DB", kLimitSetTableFields, "LIMITSET", {0, 1, 2}) {}

bool CLimitSetTable::Upgrade(const std::string& version)
{
    // Resetting first means that an upgrade that fails or has nothing to do reports 0 renumbered
    // rows.
    m_renumbered = 0;
    std::vector<DbiFieldDesc> stored;
    if (!ReadStoredLayout(stored))
        return false;
    const bool restructure = version == "1.00" && NeedsRestructure(stored);
    bool ok = true;
    // A false result alone does not tell an empty table from a read error, so `ok` must be checked
    // first.
    const bool renumber = FirstRowIsUnlinked(ok);
    if (!ok)
        return false;
    // With neither step needed the table is not copied at all.
    if (!restructure && !renumber)
        return true;
    // When only the restructure is needed, RenumberUnlinkedRows still runs, sees a first row whose
    // ID is not 0, saves and counts 0.
    ok = ConvertOnCopy([&] { return (!restructure || RestructureToLayout(stored)) && RenumberUnlinkedRows(); });
    if (!ok)
        m_renumbered = 0;
    return ok;
}

bool CLimitSetTable::FirstRowIsUnlinked(bool& ok)
{
    // Close runs even when Open or SetToBegin failed.
    ok = Open() && SetToBegin();
    bool unlinked = false;
    if (ok) {
        bool atEnd = false;
        std::int32_t id = 0;
        // An empty table ends with NextRow false and atEnd true: `ok` stays true and nothing is
        // reported as unlinked.
        if (NextRow(atEnd))
            unlinked = GetLongField(kIdField, &id) && id == 0;
        else
            ok = atEnd;
    }
    Close();
    return unlinked;
}

// Each pass takes the first row in key order; giving it ID 1 moves it behind
// the rows of ID 0, so the loop ends when none is left.
bool CLimitSetTable::RenumberUnlinkedRows()
{
    if (!Open())
        return false;
    bool ok = true;
    std::int32_t count = 0;
    while (ok) {
        bool atEnd = false;
        std::int32_t id = 0;
        // The cursor returns to the beginning on every pass, because changing ID moves the
        // modified row elsewhere in key order.
        ok = SetToBegin();
        if (ok && !NextRow(atEnd)) {
            ok = atEnd;
            break;
        }
        if (ok)
            ok = GetLongField(kIdField, &id);
        if (!ok || id != 0)
            break;
        // Example: three rows with ID 0 get (ID 1, NUMBER 0), (1, 1) and (1, 2). The fourth pass
        // reads ID 1 and stops, so count is 3.
        const std::int32_t newId = 1;
        const std::int32_t number = count;
        ok = PutLongField(kIdField, &newId) && PutLongField(kNumberField, &number) && ModifyRecord();
        if (ok)
            ++count;
    }
    // Changes are saved only when every pass succeeded. A failed pass leaves count out of
    // m_renumbered.
    if (ok)
        ok = SaveChanges();
    Close();
    if (ok)
        m_renumbered = count;
    return ok;
}

bool CLimitSetTable::PrepareDetail(CDbRecordArray& array, std::int32_t /*link*/, int index, int mode)
{
    return PrepareFreshDetail(array, index, mode);
}
