#pragma once
// CReflRecord: one row of "REFL.DB", the measured spectrum of one patch of one
// sheet. The sheet record holds one per patch of the job's colour bars (the
// global patch index) plus one for the paper after the last patch.
//
//   field         member                                binder
//   LINK ID       LINK ID = the sheet number            link key
//   NUMBER        NUMBER = the patch index              integer key
//   REFLECTANCES  the 35 values as 16-bit hundredths    reflectance set (70 bytes)
//   IS DUD        dud flag                              integer
//
// The 16-bit form keeps values from 0 to 655.35 to two decimals; a value
// outside that range is stored as the nearest end (Reflectances.h).

#include "colour/Reflectances.h"
#include "data/DbRecord.h"

#include <cstdint>
#include <memory>
#include <string>

class CReflRecord : public CDbRecord {
public:
    CReflRecord() = default;

    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;
    std::string GetName() override { return {}; }

    // Copies all 35 values; returns the record's own set.
    CReflectances& SetReflectances(const CReflectances& reflectances);
    CReflectances& GetReflectances() { return m_reflectances; }
    const CReflectances& GetReflectances() const { return m_reflectances; }

    // 1: no valid measurement (a new row), 0: valid.
    std::int32_t GetDud() const { return m_dud; }
    void SetDud(std::int32_t dud) { m_dud = dud; }

private:
    CReflectances m_reflectances;
    std::int32_t m_dud = 1;
};
