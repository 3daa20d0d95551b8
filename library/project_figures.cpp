/*
 * Gathers a project's statistics: pictures and bytes by kind, by site and by download day, the
 * largest pictures, and error-log rows by error. One pass over the list skips removed pictures and
 * counts each of the others into three maps keyed by label. The maps then become ordered bar
 * lists: sites beyond kMostSites are folded into one bar, and the earliest days beyond kMostDays
 * into another. HostOfAddress supplies the site label from the referrer.
 */
#include "library/project_figures.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <string_view>

#include "library/picture_kind.h"
#include "model/picture_record_list.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
std::string DayOf(std::int32_t downloadTime)
{
    // A zero or negative time has no day and is counted under kUnknown.
    if (downloadTime <= 0)
        return ProjectFigures::kUnknown;
    const auto time = static_cast<std::time_t>(downloadTime);
    std::tm local{};
    char text[16] = {};
    if (localtime_r(&time, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0)
        return ProjectFigures::kUnknown;
    return text;
}

void Count(std::map<std::string, FigureBar>& bars, const std::string& label, std::int64_t bytes)
{
    // The map creates the bar on a label's first count, so the label is set on every call.
    FigureBar& bar = bars[label];
    bar.label = label;
    ++bar.pictures;
    bar.bytes += bytes;
}

std::vector<FigureBar> Bars(const std::map<std::string, FigureBar>& bars)
{
    std::vector<FigureBar> list;
    list.reserve(bars.size());
    // The map hands the bars over in label order, which the later stable sorts keep for ties.
    for (const auto& [label, bar] : bars)
        list.push_back(bar);
    return list;
}

// Most pictures first, the label breaking ties so that the order never depends on the map.
std::vector<FigureBar> SitesInOrder(const std::map<std::string, FigureBar>& sites)
{
    std::vector<FigureBar> list = Bars(sites);
    std::stable_sort(list.begin(), list.end(),
                     [](const FigureBar& a, const FigureBar& b) { return a.pictures > b.pictures; });
    // Sites past the first kMostSites are summed into one kOtherSites bar placed last, leaving
    // kMostSites plus one bars.
    if (list.size() > ProjectFigures::kMostSites)
    {
        FigureBar other{ProjectFigures::kOtherSites, 0, 0};
        for (auto site = list.begin() + ProjectFigures::kMostSites; site != list.end(); ++site)
        {
            other.pictures += site->pictures;
            other.bytes += site->bytes;
        }
        list.resize(ProjectFigures::kMostSites);
        list.push_back(other);
    }
    return list;
}

std::vector<FigureBar> DaysInOrder(std::map<std::string, FigureBar> days)
{
    // "unknown" sorts after every date, which all begin with a digit.
    std::vector<FigureBar> list = Bars(days);
    // Only real dates count toward the limit, so the kUnknown bar, last in label order, is never
    // folded into the earlier-days bar.
    const auto known = static_cast<std::size_t>(std::count_if(
        list.begin(), list.end(), [](const FigureBar& day) { return day.label != ProjectFigures::kUnknown; }));
    if (known > ProjectFigures::kMostDays)
    {
        // With five dates beyond the limit, the five earliest are summed into one kEarlierDays bar
        // that is put first.
        const std::size_t earlierCount = known - ProjectFigures::kMostDays;
        FigureBar earlier{ProjectFigures::kEarlierDays, 0, 0};
        for (std::size_t i = 0; i < earlierCount; ++i)
        {
            earlier.pictures += list[i].pictures;
            earlier.bytes += list[i].bytes;
        }
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(earlierCount));
        list.insert(list.begin(), earlier);
    }
    return list;
}
} // namespace

std::string HostOfAddress(std::string_view address)
{
    // Only http and https addresses give a host, with the scheme compared without case; any other
    // address gives empty.
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string name(address.substr(0, scheme));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name != "http" && name != "https")
        return {};
    std::string_view rest = address.substr(scheme + 3);
    // The authority ends at the first slash, question mark or hash, and any user part up to the
    // last @ is dropped.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t user = rest.rfind('@'); user != std::string_view::npos)
        rest.remove_prefix(user + 1);
    if (!rest.empty() && rest.front() == '[')
        rest = rest.substr(0, rest.find(']') + 1);
    else
        rest = rest.substr(0, rest.find(':'));
    std::string host(rest);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host;
}

ProjectFigures ComputeProjectFigures(const PictureRecordList& pictures, const ErrorLogTable& log)
{
    std::map<std::string, FigureBar> kinds;
    std::map<std::string, FigureBar> sites;
    std::map<std::string, FigureBar> days;
    std::vector<LargePicture> all;
    pictures.ForEachAppended(0, pictures.Size(),
                             [&](std::size_t, const PictureRecord& picture)
                             {
                                 if (picture.state == kPictureRemoved)
                                     return;
                                 // A negative size counts as zero bytes.
                                 const std::int64_t bytes = std::max(picture.size, 0);
                                 const std::string_view kind = PictureKindName(picture.type, picture.frames);
                                 // Codes with no kind name, and referrers with no host, are
                                 // counted under kUnknown.
                                 Count(kinds, kind.empty() ? ProjectFigures::kUnknown : std::string(kind), bytes);
                                 const std::string host = HostOfAddress(picture.referrer);
                                 Count(sites, host.empty() ? ProjectFigures::kUnknown : host, bytes);
                                 Count(days, DayOf(picture.downloadTime), bytes);
                                 all.push_back({picture.id, std::string(FieldText(picture.fileName)), picture.referrer,
                                                bytes, picture.width, picture.height});
                             });

    ProjectFigures figures;
    figures.byKind = Bars(kinds);
    std::stable_sort(figures.byKind.begin(), figures.byKind.end(),
                     [](const FigureBar& a, const FigureBar& b) { return a.bytes > b.bytes; });
    figures.bySite = SitesInOrder(sites);
    figures.byDay = DaysInOrder(std::move(days));

    // Only the top kLargestCount need ordering, so partial_sort leaves the rest unsorted before
    // they are cut; ties in bytes go to the lower id.
    const std::size_t largest = std::min(all.size(), ProjectFigures::kLargestCount);
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(largest), all.end(),
                      [](const LargePicture& a, const LargePicture& b)
                      { return a.bytes != b.bytes ? a.bytes > b.bytes : a.id < b.id; });
    all.resize(largest);
    figures.largest = std::move(all);

    std::map<std::string, std::int64_t> errors;
    constexpr std::size_t kErrorColumn = 3;
    // The assert ties the column index to the table's "Error" heading at compile time, so
    // reordering kColumns fails the build instead of counting another column.
    static_assert(ErrorLogTable::kColumns[kErrorColumn] == "Error");
    for (const ErrorLogTable::Row& row : log.rows)
        ++errors[row[kErrorColumn].empty() ? std::string(ProjectFigures::kUnknown) : row[kErrorColumn]];
    for (const auto& [kind, rows] : errors)
        figures.byError.push_back({kind, rows});
    // Error kinds go by row count, most first, with ties kept in the map's order of kinds.
    std::stable_sort(figures.byError.begin(), figures.byError.end(),
                     [](const ErrorKindCount& a, const ErrorKindCount& b) { return a.rows > b.rows; });
    return figures;
}

} // namespace fotorake
