#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fotorake
{

// A picture's stored name is kept in the project's files exactly as "c\name.ext": one Base64 character
// naming the subfolder ("-" standing for "/"), a backslash, 20 Base64 characters and a known
// extension. Names read from files are outside input, so nothing else is ever turned into a path.
// The record keeps at most 26 characters, so WebP, AVIF and compressed SVG are named there ".wbp",
// ".avf" and ".svz" and their files on disk ".webp", ".avif" and ".svgz"; every other extension is the
// same in both. The first 22 characters, which tell duplicates apart, are made alike for every kind.
[[nodiscard]] bool IsStoredNameShape(std::string_view storedName);

// folder / "c" / "name.ext" for a well-shaped stored name, with the extension on disk; nullopt for
// anything else.
[[nodiscard]] std::optional<std::filesystem::path> StoredNameToPath(const std::filesystem::path& folder,
                                                                    std::string_view storedName);
// The file name on disk of a well-shaped stored name ("name.webp"); nullopt for anything else.
[[nodiscard]] std::optional<std::string> StoredFileName(std::string_view storedName);
// The stored name of the file `fileName` of the subfolder `folder`; nullopt when it has another shape.
[[nodiscard]] std::optional<std::string> StoredNameOfFile(char folder, std::string_view fileName);

// A picture is written under a temporary name in the picture folder's "Incoming" subfolder and moved to
// its stored name only once its record is written, so that a picture file never exists without its
// record. The temporary name is the folder character and the file name on disk ("cname.ext").
inline constexpr std::string_view kIncomingFolder = "Incoming";
// folder / "Incoming" / "cname.ext" for a well-shaped stored name; nullopt for anything else.
[[nodiscard]] std::optional<std::filesystem::path> IncomingPicturePath(const std::filesystem::path& folder,
                                                                       std::string_view storedName);
// The stored name of a file of the "Incoming" subfolder; nullopt when the name has another shape.
[[nodiscard]] std::optional<std::string> StoredNameOfIncoming(std::string_view fileName);

// True when a plain file name (as kept in a picture record) can be joined to a folder without leaving
// it: not empty, no "/" or "\", not "." or "..".
[[nodiscard]] bool IsSafeFileName(std::string_view fileName);

} // namespace fotorake
