#pragma once
// Wrappers of device-services objects with typed property reads. For now a
// wrapper reads straight from the object's property bag; the binding of the
// device-services component will put a handle between the two.

#include "platform/devices/PropertyBag.h"

#include <cstdint>
#include <memory>
#include <string>

class CPelmoHandle {
public:
    explicit CPelmoHandle(std::shared_ptr<const devices::PropertyBag> object = {}) : m_object(std::move(object)) {}
    virtual ~CPelmoHandle() = default;

    // One single-precision value (type 7); false when missing or of another type or size.
    bool GetFloat(const std::string& name, float& value) const;
    bool GetInt(const std::string& name, std::int16_t& value) const;
    bool GetText(const std::string& name, std::string& text) const;
    bool GetFloatArray(const std::string& name, float* buffer, int count) const;

    const devices::PropertyBag* GetObject() const { return m_object.get(); }

protected:
    std::shared_ptr<const devices::PropertyBag> m_object;
};

// The event of one measurement: the spectra of the measured patches and, for a
// scan, where each patch began and ended along the bar.
class CPelmoMeasureEvent : public CPelmoHandle {
public:
    using CPelmoHandle::CPelmoHandle;

    bool GetNumWavelengths(std::uint16_t& count) const;      // "NumWavelengths": 31 or 35 for a scan
    bool GetNumSpectralDataSets(std::uint16_t& count) const; // "NumSpectralDataSets": patches measured
    // "SpectralDataSet<n>": `count` reflectances in per cent from 400 nm in 10 nm steps.
    bool GetSpectralDataSet(int n, float* buffer, int count) const;
};
