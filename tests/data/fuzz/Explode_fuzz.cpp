// libFuzzer entry for the implode/explode coder.
//
// Input byte 0 chooses what the rest is: with its top bit clear the rest is a
// stream for the decoder, delivered in chunks of (byte 0 & 0x7F) + 1 bytes; with
// it set the rest is data that must come back unchanged through a round trip
// with the dictionary chosen by the low bits. Any broken promise traps.

#include "data/Implode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Both callbacks get the same user parameter: the input and the output together.
struct Io {
    Io(const std::uint8_t* d, std::size_t n, std::size_t c) : data(d), size(n), chunk(c) {}
    const std::uint8_t* data;
    std::size_t size;
    std::size_t chunk; // most bytes handed out per read
    std::size_t position = 0;
    std::vector<std::uint8_t> out;
};

unsigned readIo(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& io = *static_cast<Io*>(param);
    const std::size_t n = std::min({static_cast<std::size_t>(*size), io.chunk, io.size - io.position});
    std::memcpy(buffer, io.data + io.position, n);
    io.position += n;
    return static_cast<unsigned>(n);
}

void writeIo(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& io = *static_cast<Io*>(param);
    io.out.insert(io.out.end(), buffer, buffer + *size);
}

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static auto work = std::make_unique<data::DclWorkBuffer>(); // reused: the coder keeps nothing
    const std::uint8_t control = data[0];
    ++data;
    --size;

    if ((control & 0x80) == 0) {
        Io io{data, size, static_cast<std::size_t>(control & 0x7F) + 1};
        const int result = static_cast<int>(data::DclExplode(readIo, writeIo, *work, &io));
        check(result >= 0 && result <= 4);
        check(io.out.size() <= size * 8 * 518 / 22 + 1);
        if (result == 1 || result == 2 || result == 3) check(io.out.empty());
        return 0;
    }

    const unsigned dictionary = 1024u << (control % 3);
    Io packed{data, size, static_cast<std::size_t>((control >> 2) & 0x1F) * 97 + 1};
    check(data::DclImplode(readIo, writeIo, *work, &packed, data::kDclBinary, dictionary) == data::DclResult::Ok);
    check(packed.out.size() <= 2 + (size * 9 + 16 + 7) / 8);
    Io unpacked{packed.out.data(), packed.out.size(), 2048};
    check(data::DclExplode(readIo, writeIo, *work, &unpacked) == data::DclResult::Ok);
    check(unpacked.out.size() == size && std::equal(unpacked.out.begin(), unpacked.out.end(), data));
    return 0;
}
