#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace fotorake
{

// How exported files reach their names: written whole under a temporary name in the target folder and
// then given their name only when nothing has it, so that an export never overwrites a file and a cut
// (Ctrl-C, full disk, crash) never leaves a half file under a final name.

enum class Placement
{
    Placed,
    NameTaken, // something of that name exists; nothing was changed
    Failed,    // errno tells why
    Cancelled, // the copy was stopped; nothing was left behind
};

// A temporary file that is removed unless it was placed.
class TemporaryExportFile
{
public:
    TemporaryExportFile() = default;
    ~TemporaryExportFile();
    TemporaryExportFile(const TemporaryExportFile&) = delete;
    TemporaryExportFile& operator=(const TemporaryExportFile&) = delete;

    // Copies `from` into a new temporary file in `folder`, asking `cancelled` between blocks.
    [[nodiscard]] Placement CopyFrom(const std::filesystem::path& from, const std::filesystem::path& folder,
                                     const std::function<bool()>& cancelled);
    // Writes `bytes` into a new temporary file in `folder`.
    [[nodiscard]] Placement Write(std::string_view bytes, const std::filesystem::path& folder);
    // Gives the file the name `target` unless something has it.
    [[nodiscard]] Placement PlaceAs(const std::filesystem::path& target);

private:
    [[nodiscard]] int Create(const std::filesystem::path& folder);
    void Remove();

    std::optional<std::filesystem::path> path_;
};

// A hard link `target` to `from`, unless something has that name. Failed with errno EXDEV or EPERM
// tells that the file system cannot link there.
[[nodiscard]] Placement LinkWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& target);

} // namespace fotorake
