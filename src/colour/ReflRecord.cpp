/*
 * Binds one spectrum row's keys, curve and dud flag to a table and lets the base class finish the
 * exchange; NewTable returns an empty pointer if allocation fails.
 */
#include "colour/ReflRecord.h"

#include "data/DbTable.h"
#include "data/ReflTable.h"

#include <new>

bool CReflRecord::BindFields(CDbTable& table)
{
    table.BindLinkKey(0, &m_linkId);
    table.BindIntKey(1, &m_number);
    table.BindReflectances(2, &m_reflectances);
    table.BindInt(3, &m_dud);
    return CDbRecord::BindFields(table);
}

std::unique_ptr<CDbTable> CReflRecord::NewTable()
{
    return std::unique_ptr<CDbTable>(new (std::nothrow) CReflTable);
}

CReflectances& CReflRecord::SetReflectances(const CReflectances& reflectances)
{
    m_reflectances = reflectances;
    return m_reflectances;
}
