#pragma once
// CSheetInfoRecord: the job's paper sheet on the press: stock (paper) colour,
// sheet width, whether the sheet is centred, and the ink key it is aligned on.
// The one child row of the job in SHTINFO.DB:
//
//   # field          type        member
//   0 LINK ID        INT32       link key (the job's UNIQUE ID)
//   1 NUMBER         INT32       integer key
//   2 UNIQUE ID      INT32 auto  auto-increment key
//   3 STOCK COLOR    BYTES 230   stock colour, stored colour-value form
//   4 WIDTH          FLOAT       sheet width
//   5 CENTERED       INT32       flag
//   6 ALIGNMENT KEY  INT32       alignment key in hundredths of a key

#include "colour/ColorValue.h"
#include "data/DbRecord.h"

#include <cstdint>
#include <memory>
#include <string>

class CSheetInfoRecord : public CDbRecord {
public:
    static constexpr double kDefaultSheetWidth = 965.0;

    CSheetInfoRecord();
    ~CSheetInfoRecord() override;
    CSheetInfoRecord(const CSheetInfoRecord&) = delete;

    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;

    // Copies stock colour, width, centred flag and alignment key; the record
    // keys stay as they were.
    CSheetInfoRecord& operator=(const CSheetInfoRecord& other);

    // Callers change the stock colour in place.
    CColorValue* GetStockColor() { return &m_stockColor; }
    const CColorValue* GetStockColor() const { return &m_stockColor; }
    void SetSheetWidth(double width) { m_sheetWidth = width; }
    double GetSheetWidth() const { return m_sheetWidth; }
    void SetCentered(int centered) { m_centered = centered; }
    int IsCentered() const { return m_centered; }
    // Stores the key in hundredths, a fraction of half a hundredth or more
    // rounding up; returns the stored value.
    int SetAlignmentKey(double key);
    double GetAlignmentKey() const { return m_alignmentKey * 0.01; }

private:
    CColorValue m_stockColor;
    double m_sheetWidth = kDefaultSheetWidth;
    std::int32_t m_centered = 1;
    std::int32_t m_alignmentKey = 0; // hundredths of a key
};
