#pragma once
// CJobInfoTable: "JOBINFO.DB", the job-information record of a job folder, one row; primary index
// "JOBINFO" on LINK ID.
//
//   #   field                    type
//   0   LINK ID                  INT32
//   1   COMMENTS                 string 255
//   2   JOB_STATUS               INT32
//   3   NUM SHEETS               INT32
//   4   CURRENT SHEET            INT32
//   5   LAST SHEET               INT32
//   6   NUMBER KEYS              INT32
//   7   CURRENT KEY              INT32
//   8   FIRST KEY                INT32
//   9   LAST KEY                 INT32
//   10  PAPER TYPE               string 21
//   11  BLANKET TYPE             string 21
//   12  BLANKET SUPPLIER         string 21
//   13  FOUNTAIN PH              string 21
//   14  FOUNTAIN SUPPLIER        string 21
//   15  STATUS                   INT32
//   16  ABSOLUTE                 INT32
//   17  ILLUM OBS                INT32
//   18  UNIQUE ID                INT32 auto-increment
//   19  CURRENT TARGET ID        INT32
//   20  LAST TARGET ID           INT32
//   21  FLOATING TAGS            BYTES 8
//   22  BASIS WEIGHT             string 21
//   23  INK TYPE                 string 21
//   24  INK SUPPLIER             string 21
//   25  PLATE TYPE               string 21
//   26  PLATE SUPPLIER           string 21
//   27  FILM RULING              string 21
//   28  FILM SUPPLIER            string 21
//   29  DENSITY ONLY             INT32
//   30  USE POLARIZATION         INT32
//   31  MEDIUM TOL FACTOR        FLOAT (double)
//   32  WIDE TOL FACTOR          FLOAT (double)
//   33  REC. TIMESTAMP           TIMESTAMP
//   34  USE DYNAMICAUTOTRACKING  INT32
//   35  APPLICATION TYPE         INT32
//   36  JOB TYPE                 INT32
//   37  JOB SUBTYPE              INT32

#include "data/CatalogueTable.h"

#include <string>

class CJobInfoTable : public CCatalogueTable {
public:
    CJobInfoTable();
    // Adds the fields the stored table lacks at the end, whatever the version:
    // older layouts differ only in how many of the fields they had.
    bool Upgrade(const std::string& version) override;
};
