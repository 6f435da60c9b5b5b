#pragma once
// CReportValueTable: "RPTVALUE.DB", one row per computed value of a report ("CALCUATION TYPE" and
// "Filter" are spelt so); no index: rows stay in the order they were appended.
//
//   #   field             type
//   0   IDENTIFICATION    INT32
//   1   SAMPLE NUMBER     INT32
//   2   SHEET NAME        string 21
//   3   SHEET DATE        string 11
//   4   SHEET TIME        string 11
//   5   COMPUTATION TYPE  string 21
//   6   PATCH TYPE        string 21
//   7   INK NAME          string 31
//   8   CALCUATION TYPE   string 41
//   9   PRINT UNIT ONE    INT32
//   10  PRINT UNIT TWO    INT32
//   11  PRINT UNIT THREE  INT32
//   12  ACTION LIMIT      FLOAT (double)
//   13  CONTROL LIMIT     FLOAT (double)
//   14  KEY NUMBER        INT32
//   15  VALUE ONE         FLOAT (double)
//   16  TARGET ONE        FLOAT (double)
//   17  VALUE TWO         FLOAT (double)
//   18  TARGET TWO        FLOAT (double)
//   19  VALUE THREE       FLOAT (double)
//   20  TARGET THREE      FLOAT (double)
//   21  INDEPENDENT DIFF  FLOAT (double)
//   22  FAILED            INT32
//   23  DUD               INT32
//   24  Filter            string 41
//   25  TINT TYPE         INT32
//
// CReportJobSummaryTable: "RPTJOBSM.DB", one row of job-wide statistics per computation of a report;
// no index: rows stay in the order they were appended.
//
//   #   field               type
//   0   IDENTIFICATION      INT32
//   1   COMPUTATION TYPE    string 21
//   2   PATCH TYPE          string 21
//   3   INK NAME            string 31
//   4   TOTAL KEYS          INT32
//   5   TOTAL KEYS OUT      INT32
//   6   AVERAGE             FLOAT (double)
//   7   MAXIMUM             FLOAT (double)
//   8   MINIMUM             FLOAT (double)
//   9   RANGE               FLOAT (double)
//   10  STANDARD DEVIATION  FLOAT (double)
//   11  TINT TYPE           INT32
//
// CReportInfoTable: "RPTINFO.DB", the job's descriptive texts for a report; primary index "RPTINFO" on
// ID.
//
//   #   field                  type
//   0   ID                     INT32
//   1   PROJECT NAME           string 21
//   2   JOB NAME               string 50
//   3   COMMENTS               string 255
//   4   CUSTOM HEADER          string 31
//   5   RESPONSE               string 15
//   6   POLARIZATION           string 5
//   7   COLORBAR NAME          string 255
//   8   COLORBAR COMMENTS      string 255
//   9   COLORBAR TWO NAME      string 255
//   10  COLORBAR TWO COMMENTS  string 255
//   11  PRESS NAME             string 21
//   12  PRESS COMMENTS         string 255
//   13  LIMIT SET NAME         string 21
//   14  PAPER TYPE             string 21
//   15  BLANKET TYPE           string 21
//   16  BLANKET SUPPLIER       string 21
//   17  FOUNTAIN PH            string 21
//   18  FOUNTAIN SUPPLIER      string 21
//   19  PDE FF                 string 255

#include "data/CatalogueTable.h"

#include <string>

class CReportValueTable : public CCatalogueTable {
public:
    CReportValueTable();
    // From "1.00", "2.00" or "2.10", unless the table has TINT TYPE already: adds
    // TINT TYPE and converts every row's patch type text (ConvertPatchTypeTextRows).
    bool Upgrade(const std::string& version) override;

    static constexpr int kPatchTypeField = 6;
    static constexpr int kTintTypeField = 25;
};

class CReportJobSummaryTable : public CCatalogueTable {
public:
    CReportJobSummaryTable();
    // As the report value table.
    bool Upgrade(const std::string& version) override;

    static constexpr int kPatchTypeField = 2;
    static constexpr int kTintTypeField = 11;
};

class CReportInfoTable : public CCatalogueTable {
public:
    CReportInfoTable();
};
