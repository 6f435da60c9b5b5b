#pragma once
// How the engine's internals report a failure: they throw a Failure, which the
// exported function that was called catches, records as the process's last
// error (DbiGetErrorInfo) and returns as its result code. Nothing is thrown
// across the library's boundary.

#include "platform/dbengine/Dbi.h"

#include <string>

namespace dbengine {

struct Failure {
    DbiResult code;
    std::string table;   // the table file concerned, when there is one
    std::string item;    // the field, index, argument or position concerned
    std::string detail;  // the storage layer's message or further detail
};

[[noreturn]] void fail(DbiResult code, std::string item = {}, std::string detail = {});
[[noreturn]] void failOn(const std::string& table, DbiResult code, std::string item = {}, std::string detail = {});

// The text of a result code; null when the code is not one of the engine's.
const char* errorText(DbiResult code);

} // namespace dbengine
