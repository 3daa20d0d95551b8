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

// One folder per fuzzing process, reused for every input.
inline const std::filesystem::path& FuzzFolder()
{
    static const std::filesystem::path folder = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fotorake-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}
