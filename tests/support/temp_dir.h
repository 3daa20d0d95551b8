#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

// A fresh folder under the system's temporary folder, removed with everything in it at destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

[[nodiscard]] std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes);
// Names of the entries of a folder, sorted; empty when it does not exist.
[[nodiscard]] std::vector<std::string> ListFolder(const std::filesystem::path& folder);

} // namespace fotorake
