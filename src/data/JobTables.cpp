/*
 * Builds the table objects of a job folder in a fixed order, points each at the folder, then
 * either upgrades or creates them one at a time and stops at the first that fails. Named lets a
 * second instance of a table class use another file name. This way the ink layout also serves
 * SPTCLR.DB and the patch value layout also serves TARGETPV.DB. The table objects live in a local
 * vector and are destroyed on return, whether the run succeeded or not.
 */
#include "data/JobTables.h"

#include "data/CbrContextTable.h"
#include "data/ColorBarTable.h"
#include "data/InkTable.h"
#include "data/JobInfoTable.h"
#include "data/LimitSetTable.h"
#include "data/LimitTable.h"
#include "data/PatchTable.h"
#include "data/PatchValueTable.h"
#include "data/PressTable.h"
#include "data/ReflTable.h"
#include "data/SheetInfoTable.h"
#include "data/SheetTable.h"
#include "data/TagTable.h"
#include "data/TargetSheetTable.h"

#include <memory>
#include <vector>

namespace {

// Takes ownership of a newly made table, sets its file name and hands it back, so the result can
// go straight into push_back.
std::unique_ptr<CDbTable> Named(std::unique_ptr<CDbTable> table, const char* fileName)
{
    table->SetFileName(fileName);
    return table;
}

} // namespace

bool UpgradeJobTables(const std::string& folder, const std::string& version)
{
    // The order of the pushes is the order in which the tables are upgraded.
    std::vector<std::unique_ptr<CDbTable>> tables;
    tables.push_back(std::make_unique<CSheetTable>());
    tables.push_back(std::make_unique<CReflTable>());
    tables.push_back(std::make_unique<CJobInfoTable>());
    tables.push_back(std::make_unique<CColorBarTable>());
    tables.push_back(std::make_unique<CPatchTable>());
    tables.push_back(std::make_unique<CPressTable>());
    tables.push_back(std::make_unique<CInkTable>());
    tables.push_back(std::make_unique<CLimitSetTable>());
    tables.push_back(std::make_unique<CLimitTable>());
    tables.push_back(std::make_unique<CSheetInfoTable>());
    tables.push_back(std::make_unique<CCbrContextTable>());
    // A second CInkTable that works on SPTCLR.DB instead of INK.DB and is upgraded by the same
    // rules.
    tables.push_back(Named(std::make_unique<CInkTable>(), "SPTCLR.DB"));
    for (const std::unique_ptr<CDbTable>& table : tables) {
        // Each table gets the folder just before its own upgrade runs.
        table->SetDirectory(folder);
        if (!table->Upgrade(version))
            return false;
    }
    return true;
}

bool CreateNewJobTables(const std::string& folder, const std::string& version)
{
    // The comparison is exact: any other version text, "1.0" included, returns true with nothing
    // created.
    if (version != "1.00")
        return true;
    std::vector<std::unique_ptr<CDbTable>> tables;
    tables.push_back(std::make_unique<CTargetSheetTable>());
    tables.push_back(std::make_unique<CPatchValueTable>());
    // A second patch value table under the name TARGETPV.DB, created with the same layout as
    // PATCHVAL.DB.
    tables.push_back(Named(std::make_unique<CPatchValueTable>(), "TARGETPV.DB"));
    tables.push_back(std::make_unique<CTagTable>());
    for (const std::unique_ptr<CDbTable>& table : tables) {
        table->SetDirectory(folder);
        if (!table->Create())
            return false;
    }
    return true;
}
