/*
 * Owns at most one loader handle, released on close(), before reopening, on move-assignment and on
 * destruction. error() keeps the last failure message.
 */
#include "DynamicLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace platform {

// The source gives up its handle, so only one object ever closes it.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        // The self check keeps close() from dropping the very handle that would be kept.
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool DynamicLibrary::open(const std::string& path)
{
    close();
    // RTLD_LOCAL keeps the library's exports out of the program's symbol space.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves every reference at load, so an unresolved one makes open fail instead of a
    // later call.
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : "cannot load " + path;
        return false;
    }
    error_.clear();
    return true;
}

void DynamicLibrary::close()
{
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::symbol(const char* name) const
{
    if (!handle_ || !name) {
        error_ = "no library loaded";
        return nullptr;
    }
    ::dlerror();
    // The dlerror call just before clears any stale message, so the message read after a null
    // result belongs to this lookup.
    void* address = ::dlsym(handle_, name);
    if (!address) {
        const char* why = ::dlerror();
        error_ = why ? why : std::string("no symbol ") + name;
    }
    return address;
}

} // namespace platform
