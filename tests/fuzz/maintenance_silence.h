#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/maintenance_progress.h"

// A maintenance progress that shows nothing and never cancels.
class SilentMaintenance final : public MaintenanceProgress
{
public:
    void Begin(std::string_view, std::int64_t) override {}
    void Advance(std::int64_t) override {}
    [[nodiscard]] bool IsCancelled() const override { return false; }
    void ItemDone(Item) override {}
};

// One folder per fuzzing process, reused for every input; in memory where the system offers it, since
// the stores flush to disk on every maintenance.
inline const std::filesystem::path& FuzzFolder()
{
    static const std::filesystem::path folder = []
    {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "fotorake-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}
