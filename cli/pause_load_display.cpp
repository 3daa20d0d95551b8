#include "cli/pause_load_display.h"

namespace fotorake
{

namespace
{
// Redrawing for every one of a million links would cost more than the loading.
constexpr std::int64_t kLinksPerDraw = 1000;
} // namespace

PauseLoadDisplay::~PauseLoadDisplay()
{
    if (drawn_)
    {
        Draw(true);
        out_ << '\n';
    }
}

void PauseLoadDisplay::Begin(std::string_view, std::int64_t total)
{
    total_ = total;
    Draw(true);
}

void PauseLoadDisplay::LinkRestored(bool queued)
{
    ++(queued ? valid_ : filtered_);
    Draw(false);
}

void PauseLoadDisplay::Draw(bool force)
{
    if (!shown_ || (!force && (valid_ + filtered_) % kLinksPerDraw != 0))
        return;
    out_ << "\rLoading paused links... Total links: " << total_ << ", filtered: " << filtered_ << ", valid: " << valid_
         << std::flush;
    drawn_ = true;
}

} // namespace fotorake
