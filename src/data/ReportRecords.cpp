/*
 * Binds the members of each report record to their field positions and opens the report tables.
 * CReportRowRecord::Open makes the record's table through NewTable, opens it, binds the fields and
 * closes it, and the table is deleted on return. The job summary record also gathers statistics in
 * two passes. First it sums the values and divides by TOTAL KEYS. Then it adds the squared
 * deviations from that average and takes the population standard deviation.
 */
#include "data/ReportRecords.h"

#include "data/DbTable.h"
#include "data/ReportTables.h"

#include <cmath>
#include <new>

// --- CReportRowRecord ---------------------------------------------------------------

bool CReportRowRecord::Open(int mode, std::uint32_t flags, const std::string& directory, const std::string& fileName)
{
    // Mode and flags are stored before anything can fail, so they stay set even when Open returns
    // false.
    m_mode = mode;
    m_flags = flags;
    // NewTable uses nothrow new, so an allocation failure gives null and Open returns false.
    std::unique_ptr<CDbTable> table = NewTable();
    if (!table)
        return false;
    // Empty arguments keep the table's own directory and file name.
    if (!directory.empty())
        table->SetDirectory(directory);
    if (!fileName.empty())
        table->SetFileName(fileName);
    bool ok = table->Open();
    // A read without the Delete flag moves to the first row and adds Fetch to the flags. Fetch is
    // added even when MoveFirst fails.
    if (ok && mode == DbMode::Read && (flags & DbFlag::Delete) == 0) {
        ok = table->MoveFirst();
        m_flags |= DbFlag::Fetch;
    }
    if (ok) {
        // Clearing the old bindings first means only the fields bound below stay bound.
        table->ResetBindings();
        ok = BindFields(*table);
    }
    // The table is closed whatever the result, and the unique_ptr deletes it on return.
    table->Close();
    return ok;
}

// --- CReportValueRecord ------------------------------------------------------------

bool CReportValueRecord::BindFields(CDbTable& table)
{
    table.BindInt(0, &identification);
    table.BindInt(1, &sampleNumber);
    table.BindString(2, &sheetName);
    table.BindString(3, &sheetDate);
    table.BindString(4, &sheetTime);
    table.BindString(5, &computationType);
    table.BindString(6, &patchType);
    table.BindString(7, &inkName);
    table.BindString(8, &calculationType);
    // The three print units go to fields 9, 10 and 11.
    for (int i = 0; i < 3; ++i)
        table.BindInt(9 + i, &printUnits[static_cast<std::size_t>(i)]);
    table.BindDouble(12, &actionLimit);
    table.BindDouble(13, &controlLimit);
    table.BindInt(14, &keyNumber);
    // Values and targets alternate: for i = 0 the fields are 15 and 16, for i = 2 they are 19 and
    // 20, so INDEPENDENT DIFF follows at 21.
    for (int i = 0; i < 3; ++i) {
        table.BindDouble(15 + 2 * i, &values[static_cast<std::size_t>(i)]);
        table.BindDouble(16 + 2 * i, &targets[static_cast<std::size_t>(i)]);
    }
    table.BindDouble(21, &independentDiff);
    table.BindInt(22, &failed);
    table.BindInt(23, &dud);
    table.BindString(24, &filter);
    table.BindInt(25, &tintType);
    return CReportRowRecord::BindFields(table);
}

std::unique_ptr<CDbTable> CReportValueRecord::NewTable()
{
    return std::unique_ptr<CDbTable>(new (std::nothrow) CReportValueTable);
}

void CReportValueRecord::ResetComputationFields()
{
    computationType.clear();
    patchType.clear();
    inkName.clear();
    calculationType.clear();
    // -1 marks no tint and no ink, as in the member defaults.
    tintType = -1;
    printUnits = {-1, -1, -1};
    actionLimit = 0.0;
    controlLimit = 0.0;
}

void CReportValueRecord::ClearValues()
{
    values = {};
    targets = {};
    independentDiff = 0.0;
    failed = 0;
    dud = 0;
}

// --- CReportJobSummaryRecord -------------------------------------------------------

bool CReportJobSummaryRecord::BindFields(CDbTable& table)
{
    table.BindInt(0, &identification);
    table.BindString(1, &computationType);
    table.BindString(2, &patchType);
    table.BindString(3, &inkName);
    table.BindInt(4, &totalKeys);
    table.BindInt(5, &totalKeysOut);
    table.BindDouble(6, &average);
    table.BindDouble(7, &maximum);
    table.BindDouble(8, &minimum);
    table.BindDouble(9, &range);
    table.BindDouble(10, &standardDeviation);
    table.BindInt(11, &tintType);
    return CReportRowRecord::BindFields(table);
}

std::unique_ptr<CDbTable> CReportJobSummaryRecord::NewTable()
{
    return std::unique_ptr<CDbTable>(new (std::nothrow) CReportJobSummaryTable);
}

void CReportJobSummaryRecord::AddToSum(double value)
{
    // Until FinishAverage runs, AVERAGE holds this running sum.
    average += value;
}

void CReportJobSummaryRecord::FinishAverage()
{
    // Example: values 2, 4 and 9 with TOTAL KEYS 3 give an AVERAGE of 5.
    average = totalKeys != 0 ? average / totalKeys : 0.0;
}

void CReportJobSummaryRecord::AddSquaredDeviation(double value)
{
    // This uses AVERAGE, so it gives deviations only after FinishAverage has run. Before that,
    // AVERAGE is still the sum.
    m_sumOfSquares += std::pow(value - average, 2.0);
    ++m_deviationCount;
}

void CReportJobSummaryRecord::FinishStandardDeviation()
{
    if (m_deviationCount == 0) {
        standardDeviation = 0.0;
        return;
    }
    // Population variance: the values 2 and 4 around an average of 3 give (1 + 1) / 2 = 1, so the
    // deviation is 1.
    const double variance = (1.0 / m_deviationCount) * m_sumOfSquares;
    standardDeviation = variance == 0.0 ? 0.0 : std::sqrt(variance);
}

// --- CReportInfoRecord -------------------------------------------------------------

bool CReportInfoRecord::BindFields(CDbTable& table)
{
    // ID is bound as the key, and the 19 texts take fields 1 to 19 in enum order.
    table.BindIntKey(0, &id);
    for (int i = 0; i < TextCount; ++i)
        table.BindString(1 + i, &texts[static_cast<std::size_t>(i)]);
    // This binds through CDbRecord directly, because the info record is not a row record.
    return CDbRecord::BindFields(table);
}

std::unique_ptr<CDbTable> CReportInfoRecord::NewTable()
{
    return std::unique_ptr<CDbTable>(new (std::nothrow) CReportInfoTable);
}
