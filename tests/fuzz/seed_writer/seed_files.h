#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

namespace fotorake
{

// Each writer fills its target's folder with seeds and answers false when one could not be made.
[[nodiscard]] bool WritePauseSeeds(const std::filesystem::path& folder);
[[nodiscard]] bool WriteScriptboxAnswerSeeds(const std::filesystem::path& folder);
[[nodiscard]] bool WritePcxSeeds(const std::filesystem::path& folder);
[[nodiscard]] bool WriteBmpSeeds(const std::filesystem::path& folder);

[[nodiscard]] inline bool WriteSeedFile(const std::filesystem::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace fotorake
