#pragma once
// A colour found in a strip of scanned patches: the mean of the curves that
// were grouped into it, and the most chromatic of them (C* under D65/10°).

#include "colour/Reflectances.h"

#include <memory>
#include <vector>

class CReflectanceGroup {
public:
    CReflectanceGroup() = default;
    CReflectanceGroup(const CReflectanceGroup&) = delete;
    CReflectanceGroup& operator=(const CReflectanceGroup&) = delete;
    virtual ~CReflectanceGroup() = default;

    // Adds a copy of the curve: the combined curve becomes the mean of all
    // members (a single member is taken as it is), and the copy becomes the
    // best member when its C* is strictly greater than the best so far. On
    // allocation failure the group stays as it was and false is returned.
    bool Add(const CReflectances& reflectances);

    const CReflectances& GetCombined() const { return m_combined; }
    int GetCount() const { return static_cast<int>(m_members.size()); }
    const CReflectances* GetMember(int index) const;
    double GetBestChroma() const { return m_bestChroma; }
    const CReflectances* GetBestMember() const { return m_best; }

    // Illuminant/observer code under which members' chroma is judged.
    static constexpr int kIllumObs = 7;

private:
    CReflectances m_combined;                             // mean of the members
    std::vector<std::unique_ptr<CReflectances>> m_members; // copies, in the order added
    double m_bestChroma = 0.0;                            // largest C* among the members
    const CReflectances* m_best = nullptr;                // the member with that C*
};
