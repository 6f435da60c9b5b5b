#pragma once
// An object of the device-services layer: named properties, each a typed array
// of values. Type codes and element sizes are those of the layer's protocol:
//
//   code  type                     element size
//   2     byte                     1
//   3     flag                     2
//   4     16-bit integer           2
//   5     32-bit integer           4
//   6     32-bit value or handle   4
//   7     single-precision float   4
//   8     double                   8
//   9     text                     0 (read into at most 255 characters)
//
// A read succeeds only when the property exists with the same type code, element
// size and count; values are kept as little-endian bytes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace devices {

enum class ValueType : int { Byte = 2, Flag = 3, Int16 = 4, Int32 = 5, Handle = 6, Float = 7, Double = 8, Text = 9 };

// Element size of a type code; 0 for text and for unknown codes.
int elementSize(ValueType type);

class PropertyBag {
public:
    // Stores `count` elements; false when the byte count does not fit the type.
    bool set(std::string_view name, ValueType type, int count, const void* data, std::size_t bytes);
    bool get(std::string_view name, ValueType type, int elementSize, int count, void* buffer,
             std::size_t bufferBytes) const;

    void setInt16(std::string_view name, std::int16_t value);
    void setFloat(std::string_view name, float value);
    void setFloatArray(std::string_view name, const float* values, int count);
    void setText(std::string_view name, std::string_view text);

    bool getText(std::string_view name, std::string& text) const;
    bool has(std::string_view name) const { return properties_.count(std::string(name)) != 0; }
    void remove(std::string_view name) { properties_.erase(std::string(name)); }

private:
    struct Property {
        ValueType type;
        int count;
        std::vector<std::uint8_t> bytes;
    };
    std::map<std::string, Property, std::less<>> properties_;
};

} // namespace devices
