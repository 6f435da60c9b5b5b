#pragma once
// CStdReflRecord: one row of a standard-reflectance table: a colour name and its
// 31 reflectances. The same layout serves the standard colour library
// (STDCOLOR.DB) and the other colour libraries; the table's program-wide file
// name and directory say which one a record reads and writes.
//
//   # field         type       content
//   0 NAME          string 50  colour name (the primary index)
//   1 REFLECTANCES  BYTES 248  the 31 reflectances, doubles, little-endian

#include "data/DbRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CStdReflRecord : public CDbRecord {
public:
    static constexpr std::size_t kReflectancesFieldSize = 31 * 8;

    CStdReflRecord();
    ~CStdReflRecord() override;

    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;
    // The record's name for generic callers: none (the colour name is GetName(out)).
    std::string GetName() override { return {}; }

    // Opens the table in its program-wide directory under its program-wide
    // file name and reads or writes the row of this name.
    bool Read();
    bool Write();

    void GetName(std::string& name) const { name = m_name; }
    const std::string& GetColorName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const double* GetReflectances() const { return m_reflectances.data(); }
    void SetReflectances(const double reflectances[31]);

private:
    std::string m_name;
    std::array<double, 31> m_reflectances{};
};
