#pragma once
// Little-endian fields of stored and transferred records (stored spectra,
// colour values, archive headers, record buffers), read and written byte by
// byte so a layout never depends on the machine or on struct packing.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace platform::bytes {

// The `size` bytes at `p` (at most 8) as an unsigned number, least significant first.
constexpr std::uint64_t loadLE(const std::uint8_t* p, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | p[i];
    return value;
}

constexpr void storeLE(std::uint8_t* p, std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i, value >>= 8) p[i] = static_cast<std::uint8_t>(value & 0xFF);
}

constexpr std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(loadLE(p, 2)); }
constexpr std::uint32_t get32(const std::uint8_t* p) { return static_cast<std::uint32_t>(loadLE(p, 4)); }
constexpr void put16(std::uint8_t* p, std::uint16_t v) { storeLE(p, v, 2); }
constexpr void put32(std::uint8_t* p, std::uint32_t v) { storeLE(p, v, 4); }

// IEEE 754 values in their little-endian bit patterns.
inline double getDouble(const std::uint8_t* p) { return std::bit_cast<double>(loadLE(p, 8)); }
inline void putDouble(std::uint8_t* p, double v) { storeLE(p, std::bit_cast<std::uint64_t>(v), 8); }
inline float getFloat(const std::uint8_t* p) { return std::bit_cast<float>(get32(p)); }
inline void putFloat(std::uint8_t* p, float v) { put32(p, std::bit_cast<std::uint32_t>(v)); }

} // namespace platform::bytes
