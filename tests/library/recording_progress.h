/*
 * A SearchProgress that records every Begin caption and total, the last Advance count and the
 * match tallies, so tests can check what an operation reported.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/search_progress.h"

// Records what an operation reports and cancels once `cancelAfter` steps were reported.
class RecordingProgress final : public SearchProgress
{
public:
    std::vector<std::string> captions;
    std::vector<std::int64_t> totals;
    std::int64_t lastDone = 0;
    std::int64_t matched = 0;
    std::int64_t unmatched = 0;
    std::int64_t cancelAfter = -1;

    void Begin(std::string_view caption, std::int64_t total) override
    {
        captions.emplace_back(caption);
        totals.push_back(total);
    }
    void Advance(std::int64_t done) override { lastDone = done; }
    // With cancelAfter at 3, this cancels once Advance has reported 3 or more; the default of -1
    // never cancels.
    [[nodiscard]] bool IsCancelled() const override { return cancelAfter >= 0 && lastDone >= cancelAfter; }
    void PictureTested(bool isMatch) override { ++(isMatch ? matched : unmatched); }
};
