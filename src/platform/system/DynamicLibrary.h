#pragma once
// Run-time library loading: open a shared library by path, find a symbol by its
// exact name, close it.

#include <string>

namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { close(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // False when the library cannot be loaded; error() then says why.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // The address of the exported symbol, or null.
    void* symbol(const char* name) const;

    template <typename Fn>
    Fn function(const char* name) const { return reinterpret_cast<Fn>(symbol(name)); }

    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    mutable std::string error_;
};

} // namespace platform
