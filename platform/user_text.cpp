/*
 * Builds messages from the fixed English patterns and recovers the pattern and values from a
 * finished message. UserText puts values in place of "%1" to "%9". MatchUserText runs Match over
 * each pattern in kPatterns and ranks the fits with FixedLength. IsPlaceholder and LiteralFrom cut
 * a pattern into alternating fixed text and placeholders for both directions.
 */
#include "platform/user_text.h"

#include <array>

namespace fotorake
{

namespace
{
using namespace user_text;

constexpr std::array kPatterns{
    kConnectTo,
    kStartDownload,
    kResumeDownload,
    kDownloading,
    kWaiting,
    kAnalysing,
    kMemoryLow,
    kNoLogFile,
    kNoDownloadThread,
    kDownloadCompleted,
    kDownloadAborted,
    kDownloadPaused,
    kDiskFullPaused,
    kPausedUnsaved,
    kDiskFullPausedUnsaved,
    kHarvestedNotSaved,
    kHarvestedDamagedKept,
    kHarvestedDamagedNotKept,
    kResumeQuestion,
    kCannotResume,
    kCrawlDelayCapped,
    kScriptsUnfiltered,
    kNoScriptbox,
    kScriptboxStopped,
    kDecodersUnfiltered,
    kNoDecoder,
    kDecoderStopped,
    kSaveProjectFailed,
    kPassword,
    kConfirmPassword,
    kPasswordsDiffer,
    kPasswordNotSaved,
    kWrongPassword,
    kRemoveTaskQuestion,
    kProfileUsedByDefault,
    kProfileUsedByTask,
    kProfilePerhapsUsed,
    kNoPicturesInTask,
    kDeletePicturesQuestion,
    kMovePicturesQuestion,
    kDeletePictureQuestion,
    kPicturesSaved,
    kPicturesSavedAndMended,
    kThumbnailsRebuilt,
    kThumbnailsSaved,
};

// A '%' is a placeholder only when a digit 1 to 9 follows it, so a trailing '%' or "%0" is fixed
// text.
bool IsPlaceholder(std::string_view pattern, std::size_t at)
{
    return pattern[at] == '%' && at + 1 < pattern.size() && pattern[at + 1] >= '1' && pattern[at + 1] <= '9';
}

// The fixed text of `pattern` from `at` up to its next placeholder or its end.
std::string_view LiteralFrom(std::string_view pattern, std::size_t at)
{
    std::size_t end = at;
    while (end < pattern.size() && !IsPlaceholder(pattern, end))
        ++end;
    return pattern.substr(at, end - at);
}

// Each value runs from the end of the previous fixed text to the next occurrence of the fixed text
// that follows it; the last value runs to where the final fixed text begins at the end. For
// "Downloading <%1> %2" and "Downloading <a.jpg> 50%", %1 stops at the first "> " and is "a.jpg";
// %2 has empty fixed text after it and takes "50%".
std::optional<std::vector<std::string>> Match(std::string_view pattern, std::string_view text)
{
    std::string_view literal = LiteralFrom(pattern, 0);
    if (!text.starts_with(literal))
        return std::nullopt;
    std::size_t inPattern = literal.size();
    std::size_t inText = literal.size();
    std::vector<std::string> values;
    while (inPattern < pattern.size())
    {
        const auto index = static_cast<std::size_t>(pattern[inPattern + 1] - '1');
        inPattern += 2;
        literal = LiteralFrom(pattern, inPattern);
        inPattern += literal.size();
        std::size_t valueEnd = 0;
        if (inPattern == pattern.size())
        {
            // ends_with ensures the subtraction cannot wrap, and the comparison stops the final
            // fixed text from overlapping text already consumed.
            if (!text.ends_with(literal) || text.size() - literal.size() < inText)
                return std::nullopt;
            valueEnd = text.size() - literal.size();
        }
        else
        {
            valueEnd = text.find(literal, inText);
            if (valueEnd == std::string_view::npos)
                return std::nullopt;
        }
        // Values are stored by their digit, so a "%2" that comes before "%1" still lands in
        // values[1].
        if (values.size() <= index)
            values.resize(index + 1);
        values[index] = std::string(text.substr(inText, valueEnd - inText));
        inText = valueEnd + literal.size();
    }
    if (inText != text.size())
        return std::nullopt;
    return values;
}

// The pattern's length less two bytes per placeholder: "%1 thumbnails saved." has 20 bytes, 18 of
// them fixed.
std::size_t FixedLength(std::string_view pattern)
{
    std::size_t length = pattern.size();
    for (std::size_t at = 0; at < pattern.size(); ++at)
    {
        if (IsPlaceholder(pattern, at))
            length -= 2;
    }
    return length;
}

} // namespace

std::span<const std::string_view> UserTextPatterns()
{
    return kPatterns;
}

std::string UserText(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t at = 0; at < pattern.size(); ++at)
    {
        // A placeholder with no value given, such as "%2" with one value, is copied as written:
        // the '%' on this pass and its digit on the next.
        const std::size_t index = IsPlaceholder(pattern, at) ? static_cast<std::size_t>(pattern[at + 1] - '1') : 0;
        if (IsPlaceholder(pattern, at) && index < values.size())
        {
            text += values.begin()[index];
            ++at;
        }
        else
            text += pattern[at];
    }
    return text;
}

std::optional<UserTextMatch> MatchUserText(std::string_view text)
{
    std::optional<UserTextMatch> best;
    for (const std::string_view pattern : kPatterns)
    {
        // A pattern is tried only when it has strictly more fixed text than the best fit so far,
        // so of two equal patterns the earlier one is kept.
        if (best && FixedLength(best->pattern) >= FixedLength(pattern))
            continue;
        if (auto values = Match(pattern, text))
            best = UserTextMatch{pattern, std::move(*values)};
    }
    return best;
}

} // namespace fotorake
