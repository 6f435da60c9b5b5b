#include "data/SheetInfoRecord.h"

#include "data/DbTable.h"
#include "data/SheetInfoTable.h"

#include <new>

CSheetInfoRecord::CSheetInfoRecord()
{
    // A new colour value is standard colour 4 once the table is loaded; make
    // sure the stock colour is, also for the first record of a run.
    m_stockColor.SetStandardColor(CColorValue::kDefaultEntry);
}

CSheetInfoRecord::~CSheetInfoRecord() = default;

std::unique_ptr<CDbTable> CSheetInfoRecord::NewTable()
{
    return std::make_unique<CSheetInfoTable>();
}

bool CSheetInfoRecord::BindFields(CDbTable& table)
{
    table.BindLinkKey(0, &m_linkId);
    table.BindIntKey(1, &m_number);
    table.BindAutoIncKey(2, &m_uniqueId);
    table.BindColorValue(3, &m_stockColor);
    table.BindDouble(4, &m_sheetWidth);
    table.BindInt(5, &m_centered);
    table.BindInt(6, &m_alignmentKey);
    return CDbRecord::BindFields(table);
}

CSheetInfoRecord& CSheetInfoRecord::operator=(const CSheetInfoRecord& other)
{
    if (this == &other)
        return *this;
    m_stockColor = other.m_stockColor;
    m_sheetWidth = other.m_sheetWidth;
    m_centered = other.m_centered;
    m_alignmentKey = other.m_alignmentKey;
    return *this;
}

int CSheetInfoRecord::SetAlignmentKey(double key)
{
    // Out of the stored range (or not a number): clamp rather than convert
    // an unrepresentable value.
    double hundredths = key * 100.0;
    if (!(hundredths > -2147483647.0))
        hundredths = -2147483647.0;
    if (hundredths > 2147483646.0)
        hundredths = 2147483646.0;
    const double truncated = static_cast<double>(static_cast<std::int32_t>(hundredths));
    const double fraction = hundredths - truncated;
    if (fraction >= 0.5 && fraction < 1.0)
        m_alignmentKey = static_cast<std::int32_t>(hundredths + 1.0);
    else
        m_alignmentKey = static_cast<std::int32_t>(truncated);
    return m_alignmentKey;
}
