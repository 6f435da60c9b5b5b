// korvex_register_engine <directory>: records the engine library's folder in
// the registry store of that folder (HKEY_LOCAL_MACHINE, key
// "Software\Borland\Database Engine", value "DLLPath"), so that a program in
// the same folder finds the library. The build runs it on its output folder,
// so a build tree works as an installation.

#include "platform/system/Registry.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvex_register_engine <directory>\n");
        return 2;
    }
    std::error_code ec;
    const std::string directory = std::filesystem::absolute(argv[1], ec).lexically_normal().string();
    if (ec || !std::filesystem::is_directory(directory)) {
        std::fprintf(stderr, "korvex_register_engine: %s is not a directory\n", argv[1]);
        return 1;
    }
    namespace registry = platform::registry;
    const char* key = "Software\\Borland\\Database Engine";
    registry::setStoreDirectory(directory);
    if (registry::readString(registry::Root::LocalMachine, key, "DLLPath") == directory) return 0;
    if (!registry::writeString(registry::Root::LocalMachine, key, "DLLPath", directory)) {
        std::fprintf(stderr, "korvex_register_engine: cannot write the registry store in %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
