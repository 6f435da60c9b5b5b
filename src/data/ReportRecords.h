#pragma once
// The rows of the report tables (ReportTables.h), which the report builders
// write before a report runs and the report templates read:
//
//   CReportValueRecord       "RPTVALUE.DB"  one computed value of one sample
//   CReportJobSummaryRecord  "RPTJOBSM.DB"  job-wide statistics of one computation,
//                                           and the accumulator that makes them
//   CReportInfoRecord        "RPTINFO.DB"   the job's descriptive texts
//
// Every member is bound, in field order, for reading and writing.

#include "data/DbRecord.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

// The two report tables without an index have no key to look a row up by:
// their records read the first row as it stands, and write by appending.
class CReportRowRecord : public CDbRecord {
public:
    // Read mode: the table's first row (false when it has none). Write mode:
    // a new row. The table is closed and deleted afterwards.
    bool Open(int mode, std::uint32_t flags, const std::string& directory = {},
              const std::string& fileName = {}) override;
};

class CReportValueRecord : public CReportRowRecord {
public:
    CReportValueRecord() = default;

    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;
    std::string GetName() override { return {}; }

    // Called before a computation writes a group of rows: the texts that
    // describe the computation emptied, tint type and plate inks -1, limits 0.
    void ResetComputationFields();
    // The values, targets, difference and the FAILED and DUD flags all 0.
    void ClearValues();

    std::int32_t identification = 1;            // IDENTIFICATION
    std::int32_t sampleNumber = 0;              // SAMPLE NUMBER: sheet or key number
    std::string sheetName;                      // SHEET NAME: "Makeready", "Production", "OK Sheet"
    std::string sheetDate;                      // SHEET DATE, as text
    std::string sheetTime;                      // SHEET TIME, as text
    std::string computationType;                // COMPUTATION TYPE: the computation's name
    std::string patchType;                      // PATCH TYPE: the patch type's name
    std::string inkName;                        // INK NAME: the series (ink) name
    std::string calculationType;                // "CALCUATION TYPE": the calculation text
    std::array<std::int32_t, 3> printUnits{-1, -1, -1}; // PRINT UNIT ONE..THREE: ink numbers, -1 none
    double actionLimit = 0.0;                   // ACTION LIMIT
    double controlLimit = 0.0;                  // CONTROL LIMIT
    std::int32_t keyNumber = 0;                 // KEY NUMBER: ink key, from 1
    std::array<double, 3> values{};             // VALUE ONE..THREE
    std::array<double, 3> targets{};            // TARGET ONE..THREE
    double independentDiff = 0.0;               // INDEPENDENT DIFF
    std::int32_t failed = 0;                    // FAILED: 1 when outside the limits
    std::int32_t dud = 0;                       // DUD: 1 when the value is not valid
    std::string filter;                         // "Filter": density filter text, empty for L*a*b*
    std::int32_t tintType = -1;                 // TINT TYPE: tint percentage, -1 none
};

// One computation's statistics over the job. Besides the stored members the
// record keeps, unstored, a count and a sum of squared deviations. The
// computations feed it in two passes over their values:
//   1. per value: AddToSum, TOTAL KEYS (and TOTAL KEYS OUT) raised, MAXIMUM
//      and MINIMUM kept by the caller; then FinishAverage;
//   2. per value: AddSquaredDeviation; then FinishStandardDeviation.
class CReportJobSummaryRecord : public CReportRowRecord {
public:
    CReportJobSummaryRecord() = default;

    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;
    std::string GetName() override { return {}; }

    // AVERAGE, until FinishAverage, is the running sum.
    void AddToSum(double value);
    // AVERAGE = sum / TOTAL KEYS; 0 without keys.
    void FinishAverage();
    // Adds (value - AVERAGE)^2 to the sum of squares and counts the value.
    void AddSquaredDeviation(double value);
    // STANDARD DEVIATION = sqrt(sum of squares / count), the population's;
    // 0 without values or when the quotient is exactly 0.
    void FinishStandardDeviation();

    int GetDeviationCount() const { return m_deviationCount; }
    double GetSumOfSquares() const { return m_sumOfSquares; }

    std::int32_t identification = 1;   // IDENTIFICATION: sheets in the report range
    std::string computationType;       // COMPUTATION TYPE: the computation's name ("DEcmc" for L*a*b*)
    std::string patchType;             // PATCH TYPE: the patch type's name
    std::string inkName;               // INK NAME: the series (ink) name
    std::int32_t totalKeys = 0;        // TOTAL KEYS: values taken in
    std::int32_t totalKeysOut = 0;     // TOTAL KEYS OUT: of those, outside their limits
    double average = 0.0;              // AVERAGE (the running sum before FinishAverage)
    double maximum = -std::numeric_limits<double>::max(); // MAXIMUM: largest value
    double minimum = std::numeric_limits<double>::max();  // MINIMUM: smallest value
    double range = 0.0;                // RANGE: MAXIMUM minus MINIMUM
    double standardDeviation = 0.0;    // STANDARD DEVIATION
    std::int32_t tintType = 0;         // TINT TYPE: tint percentage of the computation

private:
    int m_deviationCount = 0;
    double m_sumOfSquares = 0.0;
};

class CReportInfoRecord : public CDbRecord {
public:
    // The 19 texts, in field order after ID.
    enum Text {
        ProjectName,         // PROJECT NAME
        JobName,             // JOB NAME
        Comments,            // COMMENTS
        CustomHeader,        // CUSTOM HEADER
        Response,            // RESPONSE
        Polarization,        // POLARIZATION
        ColorbarName,        // COLORBAR NAME
        ColorbarComments,    // COLORBAR COMMENTS
        ColorbarTwoName,     // COLORBAR TWO NAME
        ColorbarTwoComments, // COLORBAR TWO COMMENTS
        PressName,           // PRESS NAME
        PressComments,       // PRESS COMMENTS
        LimitSetName,        // LIMIT SET NAME
        PaperType,           // PAPER TYPE
        BlanketType,         // BLANKET TYPE
        BlanketSupplier,     // BLANKET SUPPLIER
        FountainPh,          // FOUNTAIN PH
        FountainSupplier,    // FOUNTAIN SUPPLIER
        PdeFf,               // PDE FF
        TextCount
    };

    CReportInfoRecord() = default;

    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;
    std::string GetName() override { return {}; }

    std::int32_t id = 0;                        // ID, the primary key
    std::array<std::string, TextCount> texts;   // fields 1..19
};
