/*
 * Ties one ink row to this record's members. BindFields hands the table each member's address in
 * column order, and binds the colour through m_colorRef, which points at the record's own m_color.
 * Assignment copies values but never that pointer. GetDescription builds its text from the name
 * and the colour.
 */
#include "data/InkRecord.h"

#include "app/StringEx.h"
#include "data/DbTable.h"
#include "data/InkTable.h"

#include <new>

namespace {
// String resource id that GetDescription loads for an ink that is not used.
constexpr unsigned kIdsNotUsed = 59099;
}

CInkRecord::CInkRecord() = default;

CInkRecord::~CInkRecord() = default;

std::unique_ptr<CDbTable> CInkRecord::NewTable()
{
    return std::make_unique<CInkTable>();
}

bool CInkRecord::BindFields(CDbTable& table)
{
    table.BindLinkKey(0, &m_linkId);
    table.BindIntKey(1, &m_number);
    table.BindAutoIncKey(2, &m_uniqueId);
    table.BindString(3, &m_name);
    table.BindInt(4, &m_used);
    table.BindColorValue(5, m_colorRef);
    return CDbRecord::BindFields(table);
}

CInkRecord& CInkRecord::operator=(const CInkRecord& other)
{
    if (this == &other)
        return *this;
    CopyKeys(other);
    m_name = other.m_name;
    m_used = other.m_used;
    *m_colorRef = *other.m_colorRef;
    return *this;
}

void CInkRecord::SetStandardColor(int index)
{
    m_colorRef->SetStandardColor(index);
    m_name = m_colorRef->GetColorName();
}

std::string CInkRecord::GetDescription(bool withLab) const
{
    if (!m_used)
        return CStringEx(kIdsNotUsed).str();
    return m_name + "\n\n" + m_colorRef->GetInfoText(withLab);
}
