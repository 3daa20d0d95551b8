#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fotorake
{

// What the profiles have saved a project over all its runs: the bytes of pictures that were refused from
// their first bytes and so never downloaded, as their Content-Length announced them. A text file of ours
// in the picture folder, beside the run's pause totals.
inline constexpr std::string_view kSavedBandwidthFile = "Savings.totals";

[[nodiscard]] std::string SavedBandwidthText(std::int64_t bytesSaved);
// None when the text is not ours.
[[nodiscard]] std::optional<std::int64_t> ParseSavedBandwidth(std::string_view text);

// The project's saved bytes; 0 when the file is missing or not ours.
[[nodiscard]] std::int64_t ReadSavedBandwidth(const std::filesystem::path& pictureFolder);
// Adds a run's saved bytes to the project's, replacing the file whole. False when it could not be written.
[[nodiscard]] bool AddSavedBandwidth(const std::filesystem::path& pictureFolder, std::int64_t bytesSaved);

} // namespace fotorake
