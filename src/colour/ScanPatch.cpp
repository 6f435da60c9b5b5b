/*
 * Holds one scan's measured patches and places a patch under an ink key. LoadFromMeasurement
 * checks the counts in the measurement event before it clears or appends anything, then fills each
 * new patch's curve from the event's floats. The array owns its patches through unique pointers
 * and copies them one by one with CScanPatch's copy constructor. KeyNumberFromPosition stands
 * alone and maps a patch's begin and width in millimetres to a key number.
 */
#include "ScanPatch.h"

#include "platform/devices/PelmoMeasureEvent.h"

#include <cmath>
#include <string>

// m_current is left out of the list, so it keeps its default and names this copy's own
// m_reflectances.
CScanPatch::CScanPatch(const CScanPatch& other)
    : m_state(other.m_state), m_index(other.m_index), m_width(other.m_width), m_begin(other.m_begin),
      m_reflectances(other.m_reflectances), m_patchType(other.m_patchType)
{
}

CScanPatch& CScanPatch::operator=(const CScanPatch& other)
{
    if (this != &other) {
        m_state = other.m_state;
        m_index = other.m_index;
        m_width = other.m_width;
        m_begin = other.m_begin;
        m_reflectances = other.m_reflectances;
        m_patchType = other.m_patchType;
        // m_current keeps naming this patch's own curve.
    }
    return *this;
}

CScanPatchArray::CScanPatchArray(const CScanPatchArray& other)
{
    *this = other;
}

CScanPatchArray& CScanPatchArray::operator=(const CScanPatchArray& other)
{
    if (this == &other) return *this;
    m_patches.clear();
    m_patches.reserve(other.m_patches.size());
    // Each patch is cloned, so the two arrays never share a patch and each clone's current curve
    // is its own.
    for (const auto& patch : other.m_patches) m_patches.push_back(std::make_unique<CScanPatch>(*patch));
    return *this;
}

CScanPatch* CScanPatchArray::GetAt(int index) const
{
    if (index < 0 || index >= GetSize()) return nullptr;
    return m_patches[static_cast<std::size_t>(index)].get();
}

bool CScanPatchArray::LoadFromMeasurement(const CPelmoMeasureEvent& event, bool append)
{
    std::uint16_t values = 0;
    // Both counts are checked before anything is cleared, so these failures leave the array as it
    // was.
    if (!event.GetNumWavelengths(values) || (values != 31 && values != 35)) return false;
    std::uint16_t count = 0;
    if (!event.GetNumSpectralDataSets(count) || count == 0) return false;

    if (!append || m_patches.empty()) m_patches.clear();
    m_patches.reserve(m_patches.size() + count);

    // One buffer of 31 or 35 floats is reused for every patch; with 35 values the last four go to
    // the further values.
    std::vector<float> buffer(values);
    for (int n = 0; n < count; ++n) {
        const std::string index = std::to_string(n);
        float begin = 0.0f;
        float end = 0.0f;
        if (!event.GetSpectralDataSet(n, buffer.data(), values) || !event.GetFloat("PatchBeginXPos" + index, begin) ||
            !event.GetFloat("PatchEndXPos" + index, end)) {
            // A half-read scan is no scan: nothing of it, nor of what it was appended to, stays.
            m_patches.clear();
            return false;
        }
        auto patch = std::make_unique<CScanPatch>();
        patch->GetReflectances()->SetFromFloats(buffer.data());
        if (values == 35) patch->GetReflectances()->SetExtrasFromFloats(buffer.data() + 31);
        patch->SetState(1);
        patch->SetBegin(begin);
        patch->SetWidth(static_cast<double>(end) - static_cast<double>(begin));
        m_patches.push_back(std::move(patch));
    }
    return true;
}

bool KeyNumberFromPosition(double keyWidth, int sideCode, bool centred, double firstKey, int keyCount, double begin,
                           double width, double totalWidth, int& key)
{
    key = 1;
    // Without a positive key width (or any key) no position lies in a key.
    if (!(keyWidth > 0.0) || keyCount < 1) return false;

    const bool fromFarEdge = sideCode == 0 || sideCode == 4;
    // With totalWidth 300, begin 100 and width 10 the centre is 105, or 195 for side codes 0 and
    // 4.
    const double centre = (fromFarEdge ? totalWidth - begin - width : begin) + width / 2.0;
    const double x =
        centre + (centred ? (keyCount * keyWidth - totalWidth) / 2.0 : (firstKey - 1.0) * keyWidth);
    // A negative or NaN x fails this test and leaves key at 1.
    if (!(x >= 0.0)) return false;

    // With keyWidth 30, x 105 gives trunc(3.5) + 1 = key 4; x 300 with 10 keys gives 11, so key
    // becomes 10 and the result is false.
    const double k = std::trunc(x / keyWidth) + 1.0;
    if (k <= keyCount) {
        key = static_cast<int>(k);
        return true;
    }
    key = keyCount;
    return false;
}
