#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pause_load_progress.h"
#include "library/search_progress.h"
#include "model/maintenance_progress.h"

namespace fotorake
{

// Keeps what a long operation reports (every stage's caption and total, the last step) and cancels on
// cue: at once when `cancel` is set, or once `cancelAfter` steps are done.
template <class Interface> class ProgressRecorder : public Interface
{
public:
    void Begin(std::string_view caption, std::int64_t total) override
    {
        captions.emplace_back(caption);
        totals.push_back(total);
    }
    void Advance(std::int64_t done) override { lastDone = done; }
    [[nodiscard]] bool IsCancelled() const override
    {
        return cancel || (cancelAfter >= 0 && StepsTowardsCancel() >= cancelAfter);
    }

    // The caption and total of the latest stage.
    [[nodiscard]] std::string Caption() const { return captions.empty() ? std::string() : captions.back(); }
    [[nodiscard]] std::int64_t Total() const { return totals.empty() ? -1 : totals.back(); }

    std::vector<std::string> captions;
    std::vector<std::int64_t> totals;
    std::int64_t lastDone = 0;
    std::int64_t cancelAfter = -1; // never when negative
    bool cancel = false;

protected:
    // What `cancelAfter` counts: the steps reported by Advance.
    [[nodiscard]] virtual std::int64_t StepsTowardsCancel() const { return lastDone; }
};

class RecordingMaintenance final : public ProgressRecorder<MaintenanceProgress>
{
public:
    void ItemDone(Item item) override { ++(item == Item::Finished ? finished : removed); }

    std::int64_t finished = 0;
    std::int64_t removed = 0;

protected:
    // Items, since the step count of the second stage goes on from the first stage's total.
    [[nodiscard]] std::int64_t StepsTowardsCancel() const override { return finished + removed; }
};

class RecordingSearch final : public ProgressRecorder<SearchProgress>
{
public:
    void PictureTested(bool isMatch) override { ++(isMatch ? matched : unmatched); }

    std::int64_t matched = 0;
    std::int64_t unmatched = 0;
};

class RecordingPauseLoad final : public ProgressRecorder<PauseLoadProgress>
{
public:
    void LinkRestored(bool isQueued) override { ++(isQueued ? queued : refused); }

    std::int64_t queued = 0;
    std::int64_t refused = 0; // by the current scope rules
};

} // namespace fotorake
