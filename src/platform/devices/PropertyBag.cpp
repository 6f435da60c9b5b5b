/*
 * Keeps named values of a fixed set of types as raw bytes in a map. set checks the byte length
 * against the element size times the count and replaces any value already stored under that name.
 * get copies the bytes back only when the type, element size and count all match, and cuts text to
 * 255 characters.
 */
#include "PropertyBag.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace devices {

// Values are copied as raw bytes, so their byte order is the machine's own.
static_assert(std::endian::native == std::endian::little, "property values are stored little-endian");

int elementSize(ValueType type)
{
    switch (type) {
    case ValueType::Byte: return 1;
    case ValueType::Flag:
    case ValueType::Int16: return 2;
    case ValueType::Int32:
    case ValueType::Handle:
    case ValueType::Float: return 4;
    case ValueType::Double: return 8;
    case ValueType::Text: return 0;
    }
    return 0;
}

bool PropertyBag::set(std::string_view name, ValueType type, int count, const void* data, std::size_t bytes)
{
    if (name.empty() || count < 0 || (bytes && !data)) return false;
    const int size = elementSize(type);
    // Text is exempt from this check because its element size is 0; 31 floats need exactly 124
    // bytes.
    if (type != ValueType::Text && bytes != static_cast<std::size_t>(size) * static_cast<std::size_t>(count))
        return false;
    Property p{type, count, std::vector<std::uint8_t>(bytes)};
    if (bytes) std::memcpy(p.bytes.data(), data, bytes);
    properties_[std::string(name)] = std::move(p);
    return true;
}

bool PropertyBag::get(std::string_view name, ValueType type, int size, int count, void* buffer,
                      std::size_t bufferBytes) const
{
    const auto it = properties_.find(name);
    if (it == properties_.end() || !buffer) return false;
    const Property& p = it->second;
    // Reading 31 floats from a property stored with 35 fails.
    if (p.type != type || size != elementSize(type) || count != p.count) return false;
    if (type == ValueType::Text) {
        // Text reads into a buffer of at most 255 characters plus the terminator.
        if (bufferBytes == 0) return false;
        // A 300-byte text read into a 256-byte buffer copies 255 bytes and then the terminator.
        const std::size_t n = std::min({p.bytes.size(), bufferBytes - 1, std::size_t{255}});
        std::memcpy(buffer, p.bytes.data(), n);
        static_cast<char*>(buffer)[n] = '\0';
        return true;
    }
    // A larger buffer is allowed; only the stored bytes are written.
    if (bufferBytes < p.bytes.size()) return false;
    std::memcpy(buffer, p.bytes.data(), p.bytes.size());
    return true;
}

void PropertyBag::setInt16(std::string_view name, std::int16_t value)
{
    set(name, ValueType::Int16, 1, &value, sizeof value);
}

void PropertyBag::setFloat(std::string_view name, float value)
{
    set(name, ValueType::Float, 1, &value, sizeof value);
}

void PropertyBag::setFloatArray(std::string_view name, const float* values, int count)
{
    set(name, ValueType::Float, count, values, sizeof(float) * static_cast<std::size_t>(count));
}

void PropertyBag::setText(std::string_view name, std::string_view text)
{
    set(name, ValueType::Text, 1, text.data(), text.size());
}

bool PropertyBag::getText(std::string_view name, std::string& text) const
{
    char buffer[256];
    // Size 0 and count 1 match how setText stores text; the copy into the string stops at the
    // first NUL byte.
    if (!get(name, ValueType::Text, 0, 1, buffer, sizeof buffer)) return false;
    text = buffer;
    return true;
}

} // namespace devices
