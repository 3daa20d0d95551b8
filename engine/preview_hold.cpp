/*
 * Keeps, in two maps, the preview-to-original pairs, each original's state, and the preview links
 * held on it. heldCount_ always equals the total length of the held lists. NotePair and Hold
 * create original entries, and Settle and TakeAll empty their lists. Save writes everything as
 * tab-separated lines, and Load clears the state and reads those lines back.
 */
#include "engine/preview_hold.h"

#include <charconv>
#include <utility>

#include "platform/single_line.h"

namespace fotorake
{

namespace
{
// The pause text, one fact a line, fields separated by tabs:
//
//   P <preview> <original>                                    a pair
//   O <W|S|F> <original>                                      an original's state: waiting, stored, failed
//   H <task> <level> <redirects> <original> <url> <referrer> <text>   a held preview link
constexpr char kStateLetters[] = {'U', 'W', 'S', 'F'};

bool IsField(std::string_view text)
{
    return text.find_first_of("\t\r\n") == std::string_view::npos;
}

// Always yields at least one field, so fields[0] exists even for an empty line. "a\t\tb" gives
// three fields, the middle one empty.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;)
    {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

bool ReadNumber(std::string_view text, std::int32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole field, so "12x" and an empty field are refused.
    return error == std::errc() && end == text.data() + text.size();
}
} // namespace

void PreviewHold::NotePair(const std::string& preview, const std::string& original)
{
    if (preview == original)
        return;
    // try_emplace leaves an existing pair alone. It creates an Unknown entry for the original only
    // when none exists.
    originalOf_.try_emplace(preview, original);
    originals_.try_emplace(original);
}

const std::string* PreviewHold::OriginalOf(const std::string& preview) const
{
    const auto found = originalOf_.find(preview);
    // The pointer stays valid until Clear or Load empties the map.
    return found != originalOf_.end() ? &found->second : nullptr;
}

PreviewHold::Original PreviewHold::StateOf(const std::string& original) const
{
    const auto found = originals_.find(original);
    return found != originals_.end() ? found->second.state : Original::Unknown;
}

void PreviewHold::SetState(const std::string& original, Original state)
{
    if (const auto found = originals_.find(original); found != originals_.end())
        found->second.state = state;
}

bool PreviewHold::Hold(const LinkRecord& preview, const std::string& original)
{
    // operator[] creates the original's entry when Hold comes first. Duplicate links are found by
    // url only.
    OriginalEntry& entry = originals_[original];
    for (const LinkRecord& held : entry.held)
    {
        if (held.url == preview.url)
            return false;
    }
    entry.held.push_back(preview);
    ++heldCount_;
    return true;
}

std::vector<LinkRecord> PreviewHold::Settle(const std::string& original, Original state)
{
    const auto found = originals_.find(original);
    // An unknown original gets no entry and yields nothing.
    if (found == originals_.end())
        return {};
    found->second.state = state;
    // The list is moved out and left empty, and the count drops by its length.
    std::vector<LinkRecord> held = std::exchange(found->second.held, {});
    heldCount_ -= held.size();
    return held;
}

std::vector<LinkRecord> PreviewHold::TakeAll()
{
    std::vector<LinkRecord> all;
    for (auto& [original, entry] : originals_)
    {
        for (LinkRecord& link : entry.held)
            all.push_back(std::move(link));
        // Pairs and states are kept; only the held lists are emptied.
        entry.held.clear();
    }
    heldCount_ = 0;
    return all;
}

void PreviewHold::Clear()
{
    originalOf_.clear();
    originals_.clear();
    heldCount_ = 0;
}

std::string PreviewHold::Save() const
{
    std::string text;
    for (const auto& [preview, original] : originalOf_)
        text.append("P\t").append(preview).append("\t").append(original).append("\n");
    for (const auto& [original, entry] : originals_)
    {
        if (entry.state != Original::Unknown)
        {
            // Unknown is not written, because Load leaves an original with no O line as Unknown.
            // The letter is chosen by the enum value, so kStateLetters must follow the enum's
            // order.
            text.append("O\t").push_back(kStateLetters[static_cast<std::size_t>(entry.state)]);
            text.append("\t").append(original).append("\n");
        }
        for (const LinkRecord& link : entry.held)
        {
            text.append("H\t")
                .append(std::to_string(link.taskId))
                .append("\t")
                .append(std::to_string(link.level))
                .append("\t")
                .append(std::to_string(link.redirects))
                .append("\t")
                .append(original)
                .append("\t")
                .append(link.url)
                .append("\t")
                .append(link.referrer)
                .append("\t")
                .append(SingleLine(link.text))
                .append("\n");
        }
    }
    return text;
}

void PreviewHold::Load(std::string_view text)
{
    Clear();
    for (;;)
    {
        const std::size_t end = text.find('\n');
        // A line without its end was cut while it was written.
        if (end == std::string_view::npos)
            return;
        const std::vector<std::string_view> fields = SplitFields(text.substr(0, end));
        text.remove_prefix(end + 1);
        const auto nonEmpty = [&fields](std::size_t index) { return !fields[index].empty(); };
        // The size checks come before nonEmpty, so it never indexes past the fields.
        if (fields[0] == "P" && fields.size() == 3 && nonEmpty(1) && nonEmpty(2))
            NotePair(std::string(fields[1]), std::string(fields[2]));
        else if (fields[0] == "O" && fields.size() == 3 && fields[1].size() == 1 && nonEmpty(2))
        {
            // The loop starts at 1, so a 'U' or any unknown letter sets nothing.
            for (std::size_t state = 1; state < std::size(kStateLetters); ++state)
            {
                if (fields[1][0] == kStateLetters[state])
                    originals_[std::string(fields[2])].state = static_cast<Original>(state);
            }
        }
        else if (fields[0] == "H" && fields.size() == 8 && nonEmpty(4) && nonEmpty(5))
        {
            LinkRecord link;
            if (!ReadNumber(fields[1], link.taskId) || !ReadNumber(fields[2], link.level) ||
                !ReadNumber(fields[3], link.redirects) || !IsField(fields[5]))
                continue;
            link.url = fields[5];
            link.referrer = fields[6];
            link.text = fields[7];
            (void)Hold(link, std::string(fields[4]));
        }
    }
}

} // namespace fotorake
