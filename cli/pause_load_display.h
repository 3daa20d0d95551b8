#pragma once

#include <cstdint>
#include <ostream>

#include "engine/pause_load_progress.h"

namespace fotorake
{

// "Loading paused links..." on a terminal: the total, the links filtered and the links queued, redrawn
// in place; nothing when quiet. There is no Cancel on the command line.
class PauseLoadDisplay final : public PauseLoadProgress
{
public:
    PauseLoadDisplay(std::ostream& out, bool shown) : out_(out), shown_(shown) {}
    ~PauseLoadDisplay() override;

    void Begin(std::string_view caption, std::int64_t total) override;
    void Advance(std::int64_t) override {}
    [[nodiscard]] bool IsCancelled() const override { return false; }
    void LinkRestored(bool queued) override;

private:
    void Draw(bool force);

    std::ostream& out_;
    bool shown_;
    std::int64_t total_ = 0;
    std::int64_t filtered_ = 0;
    std::int64_t valid_ = 0;
    bool drawn_ = false;
};

} // namespace fotorake
