/*
 * Owns copies of the curves added, recomputes their mean on each addition, and tracks the copy
 * with the highest C*.
 */
#include "ReflectanceGroup.h"

#include "colour/CbrColour.h"

#include <algorithm>
#include <new>

const CReflectances* CReflectanceGroup::GetMember(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_members[static_cast<std::size_t>(index)].get();
}

bool CReflectanceGroup::Add(const CReflectances& reflectances)
{
    std::unique_ptr<CReflectances> member;
    try {
        member = std::make_unique<CReflectances>(reflectances);
        // Capacity is grown inside the try block, so the later push_back cannot reallocate and a
        // failure leaves the group unchanged. m_best points at a heap copy, so it stays valid when
        // the vector grows.
        if (m_members.size() == m_members.capacity()) m_members.reserve(std::max<std::size_t>(4, 2 * m_members.size()));
    } catch (const std::bad_alloc&) {
        return false; // the group is as it was
    }
    const double chroma = cbr::lchOf(*member, kIllumObs).C;
    const CReflectances* added = member.get();
    m_members.push_back(std::move(member)); // capacity reserved above: cannot throw

    // The mean is rebuilt from scratch each time; members 40 and 60 at one wavelength give 50.
    m_combined.Clear();
    for (const auto& m : m_members) m_combined += *m;
    if (m_members.size() > 1) m_combined /= static_cast<double>(m_members.size());

    if (chroma > m_bestChroma) {
        m_bestChroma = chroma;
        m_best = added;
    }
    return true;
}
