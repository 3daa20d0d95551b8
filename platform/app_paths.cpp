#include "platform/app_paths.h"

#include <cstdlib>
#include <unistd.h>

std::filesystem::path ProgramFolder()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

std::filesystem::path DataFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "Fotorake";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "Fotorake";
    return std::filesystem::temp_directory_path() / "Fotorake";
}

std::filesystem::path DefaultProfileFile()
{
    const auto beside = ProgramFolder();
    if (!beside.empty() && ::access(beside.c_str(), W_OK) == 0)
        return beside / "Fotorake.prf";
    return DataFolder() / "Fotorake.prf";
}
