#pragma once
// The tables of a job folder taken together: their upgrade from an older
// job version, in the order the job conversion relies on, and the tables
// that jobs of version "1.00" did not have yet.

#include <string>

// Upgrades the job's tables in `folder` from `version` (the job's JOB.INI
// version), one after the other, stopping at the first that fails:
// SHEET.DB, REFL.DB, JOBINFO.DB, COLORBAR.DB, PATCH.DB, PRESS.DB, INK.DB,
// LIMITSET.DB, LIMIT.DB, SHTINFO.DB, CBRCTX.DB, SPTCLR.DB. A table that fails
// is left as it was (see CCatalogueTable); the ones before it stay converted.
bool UpgradeJobTables(const std::string& folder, const std::string& version);

// For a job converted from "1.00": creates TARGTSHT.DB, PATCHVAL.DB, the
// target press values TARGETPV.DB and TAG.DB, empty, in `folder`. Nothing for
// any other version. False at the first table that cannot be created.
bool CreateNewJobTables(const std::string& folder, const std::string& version);
