/*
 * Lists the pictures of a project, or of one task, page by page. RunPictures checks every option
 * before it opens the library for reading. It then selects the task, sorts by --sort or by the
 * Pictures view's remembered order, and cuts out one page. A --kind filter is applied to the whole
 * sorted list before paging, so page numbers count only the pictures it keeps.
 */
#include <algorithm>
#include <limits>
#include <ostream>

#include "cli/cli_library.h"
#include "cli/commands.h"
#include "cli/kind_filter.h"
#include "cli/library_args.h"
#include "cli/picture_listing.h"
#include "cli/value_range.h"
#include "library/remembered_order.h"
#include "model/picture_library.h"
#include "model/picture_record_list.h"
#include "model/system_options.h"

namespace fotorake
{

int RunPictures(CliContext& context, Args& args)
{
    const auto file = args.TakePositional();
    const auto task = args.TakeValue("--task");
    const auto sort = args.TakeValue("--sort");
    const bool descending = args.TakeFlag("--desc");
    const auto page = args.TakeValue("--page");
    const auto perPage = args.TakeValue("--per-page");
    const auto kind = args.TakeValue("--kind");
    if (const auto leftover = args.Leftover(); !leftover.empty() || !file)
        return context.Usage(leftover.empty() ? "pictures needs PROJECT.FRP" : leftover);
    // Without --task the task id is 0, which the usage message names as every task.
    const auto taskId = task ? TaskIdFrom(*task) : std::optional<std::int32_t>(0);
    if (!taskId)
        return context.Usage("--task takes a task id (0 for every task), got " + *task);
    std::string kindError;
    const std::optional<KindFilter> kinds = kind ? KindFilter::Parse(*kind, kindError) : std::nullopt;
    if (kind && !kinds)
        return context.Usage(kindError);
    const auto key = sort ? SortKeyNamed(*sort) : std::nullopt;
    if (sort && !key)
        return context.Usage("--sort takes name, size, type, created, downloaded, notes, referrer, width, height, "
                             "area or dpi, got " +
                             *sort);
    // Page numbers and page sizes share this range, from 1 up to the largest int32, so 0 or a
    // negative value is a usage error.
    constexpr ValueRange kCounts{1, std::numeric_limits<std::int32_t>::max()};
    const auto pageNumber = page ? ParseInRange(*page, kCounts) : std::optional<std::int64_t>(1);
    if (!pageNumber)
        return context.Usage(RangeMessage("--page", kCounts, page.value_or("")));
    // Without --per-page and --page, size stays at the largest size_t, so the single page holds
    // every picture.
    std::size_t size = std::numeric_limits<std::size_t>::max();
    if (perPage)
    {
        const auto pageSize = ParseInRange(*perPage, kCounts);
        if (!pageSize)
            return context.Usage(RangeMessage("--per-page", kCounts, *perPage));
        size = static_cast<std::size_t>(*pageSize);
    }

    CliLibrary library(context);
    if (!library.OpenForReading(*file))
        return kExitFailed;
    // Without --sort the Pictures view's remembered order applies; --desc turns either around.
    PictureRecordList::Order order = LoadRememberedOrder(*context.settings, PictureView::Pictures);
    // An explicit --sort always starts ascending; only --desc reverses it.
    if (key)
        order = {*key, true};
    if (descending)
        order.ascending = false;
    PictureRecordList& list = library.Pictures().PictureList();
    // The task is selected and sorted before ExtractPage, so each page is cut from the already
    // sorted list.
    list.SelectTask(*taskId);
    list.SortBy(order.key, order.ascending);
    // Without paging every picture is listed; --page alone takes pages of the view's size.
    if (page && !perPage)
    {
        SystemOptions options;
        // The result of the read is ignored; whatever picturesPerPage holds afterwards is used as
        // the page size.
        static_cast<void>(options.ReadSysOptions(*context.settings));
        size = static_cast<std::size_t>(options.picturesPerPage);
    }
    // A zero page size can only come from the settings, because a parsed --per-page is at least 1;
    // 24 replaces it.
    if (size == 0)
        size = 24;
    if (!kinds)
    {
        list.ExtractPage(*taskId, size, *pageNumber);
        PrintPictures(context, list.Page());
        return kExitOk;
    }
    // The kind narrows the list before it is cut into pages.
    list.ExtractPage(*taskId, std::numeric_limits<std::size_t>::max(), 1);
    const std::vector<PictureRecord> kept = kinds->Keep(list.Page());
    // Paging by hand over the kept pictures: page 3 with size 10 skips 20. Both page numbers and
    // sizes stay within int32, so the product fits in 64 bits.
    const auto skipped = static_cast<std::uint64_t>(*pageNumber - 1) * size;
    const auto first = kept.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(skipped, kept.size()));
    // kept.end() - first is what remains after the skip, so last never passes the end. With 25
    // kept, first is at 20 and last at 25; a page past the end prints an empty list.
    const auto last = first + static_cast<std::ptrdiff_t>(std::min<std::size_t>(size, kept.end() - first));
    PrintPictures(context, std::vector<PictureRecord>(first, last));
    return kExitOk;
}

} // namespace fotorake
