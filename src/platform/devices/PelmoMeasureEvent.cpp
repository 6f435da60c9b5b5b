/*
 * Typed reads of named properties from a shared property bag. Each getter fails when no bag is
 * held, and otherwise passes the name, value type, element size and count to the bag, which
 * refuses any mismatch; the event getters are built on these reads.
 */
#include "PelmoMeasureEvent.h"

using devices::ValueType;

bool CPelmoHandle::GetFloat(const std::string& name, float& value) const
{
    return m_object && m_object->get(name, ValueType::Float, 4, 1, &value, sizeof value);
}

bool CPelmoHandle::GetInt(const std::string& name, std::int16_t& value) const
{
    return m_object && m_object->get(name, ValueType::Int16, 2, 1, &value, sizeof value);
}

bool CPelmoHandle::GetText(const std::string& name, std::string& text) const
{
    return m_object && m_object->getText(name, text);
}

bool CPelmoHandle::GetFloatArray(const std::string& name, float* buffer, int count) const
{
    return m_object && count > 0 &&
           m_object->get(name, ValueType::Float, 4, count, buffer, sizeof(float) * static_cast<std::size_t>(count));
}

bool CPelmoMeasureEvent::GetNumWavelengths(std::uint16_t& count) const
{
    std::int16_t value = 0;
    if (!GetInt("NumWavelengths", value)) return false;
    // The stored 16-bit value is reinterpreted as unsigned, so -1 reads as 65535.
    count = static_cast<std::uint16_t>(value);
    return true;
}

bool CPelmoMeasureEvent::GetNumSpectralDataSets(std::uint16_t& count) const
{
    std::int16_t value = 0;
    if (!GetInt("NumSpectralDataSets", value)) return false;
    count = static_cast<std::uint16_t>(value);
    return true;
}

bool CPelmoMeasureEvent::GetSpectralDataSet(int n, float* buffer, int count) const
{
    // For n = 3 this reads "SpectralDataSet3"; count must equal the stored count exactly.
    return n >= 0 && GetFloatArray("SpectralDataSet" + std::to_string(n), buffer, count);
}
