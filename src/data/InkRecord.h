#pragma once
// CInkRecord: one ink of the job: a name, whether it is used, and its colour.
// A job keeps eight in INK.DB and eight spot colours of the same kind in
// SPTCLR.DB (the ink table under that file name):
//
//   # field      type        member
//   0 LINK ID    INT32       link key (the job's UNIQUE ID)
//   1 NUMBER     INT32       integer key (the ink number)
//   2 UNIQUE ID  INT32 auto  auto-increment key
//   3 NAME       string 21   name
//   4 IS USED    INT32       used flag
//   5 COLOR      BYTES 230   colour, stored colour-value form

#include "colour/ColorValue.h"
#include "data/DbRecord.h"

#include <cstdint>
#include <memory>
#include <string>

class CInkRecord : public CDbRecord {
public:
    CInkRecord();
    ~CInkRecord() override;
    CInkRecord(const CInkRecord&) = delete;

    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;
    std::string GetName() override { return m_name; }

    // Copies the record keys, name, used flag and colour.
    CInkRecord& operator=(const CInkRecord& other);

    void SetName(const std::string& name) { m_name = name; }
    // The colour becomes standard entry `index`, the name that colour's name.
    void SetStandardColor(int index);
    // A used ink: name, a blank line, the colour's information text; an
    // unused ink: "Not Used".
    std::string GetDescription(bool withLab) const;

    CColorValue* GetColor() { return m_colorRef; }
    const CColorValue* GetColor() const { return m_colorRef; }

    bool IsUsed() const { return m_used != 0; }
    void SetUsed(bool used) { m_used = used ? 1 : 0; }

private:
    std::string m_name;
    std::int32_t m_used = 0; // flag
    CColorValue m_color;
    CColorValue* m_colorRef = &m_color; // the COLOR field is bound through it
};
