#pragma once
// The measured patches of one scan of a colour bar, in scan order, and the
// small helpers that work on them.
//
// A scan arrives as one measurement event of the device-services layer:
//
//   "NumWavelengths"        16-bit   31, or 35 when four further values follow
//   "NumSpectralDataSets"   16-bit   patches in the scan, at least 1
//   "SpectralDataSet<n>"    floats   NumWavelengths values, reflectances in per cent
//   "PatchBeginXPos<n>"     float    millimetres along the bar
//   "PatchEndXPos<n>"       float    millimetres along the bar
//
// for n = 0 .. NumSpectralDataSets - 1. A patch's width is end minus begin.

#include "colour/Reflectances.h"

#include <cstdlib>
#include <memory>
#include <vector>

class CPelmoMeasureEvent;

// One measured patch. The current-reflectances pointer names the curve the
// patch stands for; it always points at the patch's own member (a copy points
// at its own, never at the source's).
class CScanPatch {
public:
    CScanPatch() = default;
    CScanPatch(const CScanPatch& other);
    CScanPatch& operator=(const CScanPatch& other);
    virtual ~CScanPatch() = default;

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    double GetBegin() const { return m_begin; }
    void SetBegin(double begin) { m_begin = begin; }
    double GetWidth() const { return m_width; }
    void SetWidth(double width) { m_width = width; }
    double GetEnd() const { return m_begin + m_width; }
    int GetPatchType() const { return m_patchType; }
    void SetPatchType(int type) { m_patchType = type; }

    CReflectances* GetReflectances() { return &m_reflectances; }
    const CReflectances* GetReflectances() const { return &m_reflectances; }
    const CReflectances* GetCurrentReflectances() const { return m_current; }

protected:
    int m_state = 0;        // 0 constructed, 1 holds a measurement
    int m_index = -1;       // copied with the patch
    double m_width = 0.0;   // millimetres along the bar: end - begin
    double m_begin = 0.0;   // millimetres along the bar
    CReflectances m_reflectances;
    const CReflectances* m_current = &m_reflectances;
    int m_patchType = 7;    // a patch type code; 7 (Not Used) until recognised
};

// The patches of one scan, index 0 first; owns its elements.
class CScanPatchArray {
public:
    CScanPatchArray() = default;
    CScanPatchArray(const CScanPatchArray& other);
    CScanPatchArray& operator=(const CScanPatchArray& other);
    virtual ~CScanPatchArray() = default;

    // Fills the array from a scan. Without `append` (or when the array is
    // empty) the old patches go first; with it the new ones follow them.
    // False, array unchanged, when the value count is not 31 or 35 or there
    // are no patches; false with the array emptied (also of the patches held
    // before an append) when a patch cannot be read.
    bool LoadFromMeasurement(const CPelmoMeasureEvent& event, bool append);

    int GetSize() const { return static_cast<int>(m_patches.size()); }
    // Null when the index is negative or not below the count.
    CScanPatch* GetAt(int index) const;
    void Add(std::unique_ptr<CScanPatch> patch) { m_patches.push_back(std::move(patch)); }
    void RemoveAll() { m_patches.clear(); }

private:
    std::vector<std::unique_ptr<CScanPatch>> m_patches;
};

// Sorts an array of pointers with the C library's quicksort; `compare` gets
// pointers to two elements (pointers to pointers). 0 for an empty array,
// otherwise 1; an array of one element is left as it is.
template <class T>
int SortPointerArray(std::vector<T*>& array, int (*compare)(const void*, const void*))
{
    if (array.empty()) return 0;
    if (array.size() == 1) return 1;
    std::vector<T*> block(array);
    std::qsort(block.data(), block.size(), sizeof(T*), compare);
    array.swap(block);
    return 1;
}

// The ink key (from 1) of a patch across the sheet.
//
//   p = (side 0 or 4 ? totalWidth - begin - width : begin) + width / 2
//   x = p + (centred ? (keyCount * keyWidth - totalWidth) / 2 : (firstKey - 1) * keyWidth)
//   key = trunc(x / keyWidth) + 1
//
// Side codes 0 and 4 measure from the opposite edge. True when the key lies
// within 1 .. keyCount. Otherwise the key is still usable: 1 for x below 0
// (or not a number), keyCount beyond the last key, and the result is false.
// A key width that is not positive cannot place anything: key 1, false.
bool KeyNumberFromPosition(double keyWidth, int sideCode, bool centred, double firstKey, int keyCount, double begin,
                           double width, double totalWidth, int& key);
