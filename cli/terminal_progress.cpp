/*
 * Draws one progress line on the error stream that overwrites itself. Begin closes any earlier
 * line and draws 0%. Advance redraws only when the whole percentage rises. End moves to a fresh
 * line if anything was drawn. The search and maintenance reporters add their running counts after
 * the percentage.
 */
#include "cli/terminal_progress.h"

namespace fotorake
{

void ProgressLine::Begin(std::string_view caption, std::int64_t total)
{
    End();
    caption_ = caption;
    total_ = total;
    // Resetting to -1 makes the Advance(0) that follows draw 0% at once, since 0 is greater than
    // -1.
    shownPercent_ = -1;
    Advance(0, {});
}

void ProgressLine::Advance(std::int64_t done, const std::string& counts)
{
    if (!show_)
        return;
    // The percentage is an integer: 37 done of 200 gives 3700 / 200 = 18. A total of zero or less
    // always shows 0, so after the first draw that line is never redrawn.
    const std::int64_t percent = total_ > 0 ? done * 100 / total_ : 0;
    if (percent <= shownPercent_)
        return;
    shownPercent_ = percent;
    // The carriage return goes back to the line's start, and the trailing escape sequence clears
    // whatever a longer earlier line left behind.
    err_ << '\r' << caption_ << ' ' << percent << "% (" << done << '/' << total_ << ')' << counts << "\x1b[K"
         << std::flush;
    drawn_ = true;
}

void ProgressLine::End()
{
    if (drawn_)
        err_ << '\n' << std::flush;
    drawn_ = false;
}

void TerminalSearchProgress::Advance(std::int64_t done)
{
    line_.Advance(done, " March: " + std::to_string(matched_) + " No march: " + std::to_string(unmatched_));
}

void TerminalMaintenanceProgress::Begin(std::string_view caption, std::int64_t total)
{
    // The counts restart with each Begin, so each phase reports only its own finished and removed
    // items.
    finished_ = 0;
    removed_ = 0;
    line_.Begin(caption, total);
}

void TerminalMaintenanceProgress::Advance(std::int64_t done)
{
    line_.Advance(done, " Finished: " + std::to_string(finished_) + " Removed: " + std::to_string(removed_));
}

} // namespace fotorake
