#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fotorake
{

// The addresses behind the library's pictures, kept beside the picture database in a text file of ours
// whose records the database has no room for. One line per fact, fields separated by tabs:
//
//   S <stored name> <address>     the picture from the address was stored under the name
//   P <preview> <original>        a page showed the preview address inside a link to the original's
//
// Runs only append, one whole line per write, so several runs and a crash at any moment leave at most a
// cut last line. A reader passes over every line that does not have this shape, so damage costs the
// facts of the damaged lines and nothing else.
inline constexpr std::string_view kPictureAddressFile = "PictureAddresses.txt";

struct AddressPair
{
    std::string preview;
    std::string original;
};

// Any thread. Appends one stored picture's address; false when the file could not be written.
[[nodiscard]] bool AppendStoredAddress(const std::filesystem::path& pictureFolder, std::string_view storedName,
                                       std::string_view address);
// Any thread. Appends the preview pairs a page showed.
[[nodiscard]] bool AppendPreviewPairs(const std::filesystem::path& pictureFolder, std::span<const AddressPair> pairs);

// What the file holds, read once.
class PictureAddresses
{
public:
    void Load(const std::filesystem::path& pictureFolder);

    // The address a stored picture came from; empty when not known.
    [[nodiscard]] std::string AddressOf(std::string_view storedName) const;
    // The pairs whose preview and original are both in the library: the stored names of the preview and
    // of its original, each pair once.
    [[nodiscard]] std::vector<AddressPair> StoredPreviewPairs() const;

private:
    std::unordered_map<std::string, std::string> addressByName_;
    // In file order, so that where an address was stored again its later name wins.
    std::vector<std::pair<std::string, std::string>> stored_;
    std::vector<AddressPair> pairs_; // addresses, each pair once
};

} // namespace fotorake
