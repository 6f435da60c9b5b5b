// An engine library with three of the engine's functions, for the binding's
// tests: every other function is missing from it.

#include <cstdint>
#include <cstring>

using DbiResult = std::uint16_t;

extern "C" __attribute__((visibility("default"))) DbiResult DbiInitFn(std::uint16_t, const void*)
{
    return 0;
}

extern "C" __attribute__((visibility("default"))) DbiResult DbiExit()
{
    return 0x2103;  // an exit that fails, so the library stays loaded
}

extern "C" __attribute__((visibility("default"))) DbiResult DbiGetErrorString(DbiResult, char* message)
{
    std::strcpy(message, "partial engine");
    return 0;
}
