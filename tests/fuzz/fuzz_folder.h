#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fotorake
{

// One folder per fuzzing process, reused for every input; in memory where the system offers it, since
// the stores flush to disk on every maintenance.
inline const std::filesystem::path& FuzzFolder()
{
    // The name is kept in plain storage as well, which outlives every destructor run at exit.
    static char name[4096] = {};
    static const std::filesystem::path folder = []
    {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        const std::string pattern = (base / "fotorake-fuzz-XXXXXX").string();
        if (pattern.size() >= sizeof name)
            std::abort();
        pattern.copy(name, pattern.size());
        if (::mkdtemp(name) == nullptr)
            std::abort();
        // libFuzzer ends by exit(): the folder goes with the process.
        std::atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(name, ignored);
            });
        return std::filesystem::path(name);
    }();
    return folder;
}

} // namespace fotorake
