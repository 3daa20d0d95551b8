/*
 * Appends and reads the tab-separated address file. AppendStoredAddress and AppendPreviewPairs
 * check each field and hand whole lines to AppendLines, which opens the file for appending and
 * writes them in one call. PictureAddresses::Load reads the file back into three things: a map
 * from stored name to address, a file-ordered list of the same facts, and the distinct preview
 * pairs. StoredPreviewPairs then joins those pairs to stored names through that list, so Load must
 * run before either query.
 */
#include "model/picture_addresses.h"

#include <fcntl.h>
#include <fstream>
#include <set>
#include <utility>

#include "platform/fd_io.h"
#include "platform/file_descriptor.h"
#include "platform/stored_name.h"

namespace fotorake
{

namespace
{
// Addresses with a tab or a line break could not be told from the fields around them; the link store
// never keeps such an address, and one that came otherwise is left out.
bool IsFieldText(std::string_view text)
{
    // An empty field is refused as well, so a line such as "S\t\taddress" yields no fact.
    return !text.empty() && text.find_first_of("\t\r\n") == std::string_view::npos;
}

bool AppendLines(const std::filesystem::path& pictureFolder, const std::string& lines)
{
    // Nothing to write opens no file, so a page with no usable pairs does not create the file.
    if (lines.empty())
        return true;
    // O_APPEND puts each write at the current end even when several runs hold the file open; the
    // file is made with mode 0644 on first use.
    const FileDescriptor fd(
        ::open((pictureFolder / kPictureAddressFile).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    // All lines go out in one WriteFully call; false when the file could not be opened or the
    // write did not complete.
    return fd.IsOpen() && WriteFully(fd.Get(), lines);
}

// The three fields of a line; false when it has another shape.
bool SplitLine(std::string_view line, char& kind, std::string_view& first, std::string_view& second)
{
    // The kind is exactly one character followed by a tab: "S\tname\taddress" passes,
    // "SS\tname\taddress" does not.
    if (line.size() < 2 || line[1] != '\t')
        return false;
    kind = line[0];
    line.remove_prefix(2);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
        return false;
    first = line.substr(0, tab);
    // The second field runs to the end of the line, so a further tab stays inside it and
    // IsFieldText then refuses the line.
    second = line.substr(tab + 1);
    return IsFieldText(first) && IsFieldText(second);
}
} // namespace

bool AppendStoredAddress(const std::filesystem::path& pictureFolder, std::string_view storedName,
                         std::string_view address)
{
    // A malformed name or address writes nothing and reports false, the same as a failed write.
    if (!IsStoredNameShape(storedName) || !IsFieldText(address))
        return false;
    std::string line = "S\t";
    line.append(storedName).append("\t").append(address).append("\n");
    return AppendLines(pictureFolder, line);
}

bool AppendPreviewPairs(const std::filesystem::path& pictureFolder, std::span<const AddressPair> pairs)
{
    std::string lines;
    for (const AddressPair& pair : pairs)
    {
        // Pairs with an unusable field are dropped one at a time; the rest are still appended.
        if (IsFieldText(pair.preview) && IsFieldText(pair.original))
            lines.append("P\t").append(pair.preview).append("\t").append(pair.original).append("\n");
    }
    return AppendLines(pictureFolder, lines);
}

void PictureAddresses::Load(const std::filesystem::path& pictureFolder)
{
    // Each Load replaces what an earlier one read, so calling it again does not duplicate facts.
    addressByName_.clear();
    stored_.clear();
    pairs_.clear();
    std::ifstream in(pictureFolder / kPictureAddressFile, std::ios::binary);
    // The preview pairs already kept, so a pair shown on several pages is listed once.
    std::set<std::pair<std::string, std::string>> seen;
    std::string line;
    while (std::getline(in, line))
    {
        // A line without its end was cut while it was written.
        if (in.eof())
            break;
        char kind = 0;
        std::string_view first;
        std::string_view second;
        if (!SplitLine(line, kind, first, second))
            continue;
        // A later S line for the same name overwrites the map entry, while stored_ keeps every
        // line for StoredPreviewPairs.
        if (kind == 'S' && IsStoredNameShape(first))
        {
            addressByName_[std::string(first)] = second;
            stored_.emplace_back(first, second);
        }
        else if (kind == 'P' && seen.emplace(first, second).second)
            pairs_.push_back({std::string(first), std::string(second)});
    }
}

std::string PictureAddresses::AddressOf(std::string_view storedName) const
{
    const auto found = addressByName_.find(std::string(storedName));
    return found != addressByName_.end() ? found->second : std::string();
}

std::vector<AddressPair> PictureAddresses::StoredPreviewPairs() const
{
    // Built in file order, so an address stored under "a" and later under "b" resolves to "b".
    std::unordered_map<std::string_view, std::string_view> nameByAddress;
    for (const auto& [name, address] : stored_)
        nameByAddress[address] = name;
    std::vector<AddressPair> stored;
    std::set<std::pair<std::string_view, std::string_view>> seen;
    for (const AddressPair& pair : pairs_)
    {
        const auto preview = nameByAddress.find(pair.preview);
        const auto original = nameByAddress.find(pair.original);
        // A pair whose two addresses resolve to one stored name would pair a picture with itself,
        // so it is skipped.
        if (preview == nameByAddress.end() || original == nameByAddress.end() || preview->second == original->second)
            continue;
        // Different address pairs can resolve to the same two names; only the first is kept.
        if (seen.emplace(preview->second, original->second).second)
            stored.push_back({std::string(preview->second), std::string(original->second)});
    }
    return stored;
}

} // namespace fotorake
