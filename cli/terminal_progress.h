/*
 * Progress reporters for the terminal. Each of the three reporter classes owns a ProgressLine for
 * drawing and reads a shared InterruptCounter, so one Ctrl-C makes IsCancelled true for all of
 * them. The search and maintenance reporters also count results between draws and show them after
 * the percentage. A caller calls Begin, then Advance as the work goes on, then End (or lets the
 * destructor do it) before writing other messages, so those messages start on a new line.
 */
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/interrupt_counter.h"
#include "library/search_progress.h"
#include "model/maintenance_progress.h"

namespace fotorake
{

// A progress line on standard error: the caption, the percentage and the counts, redrawn when the
// percentage grows. Drawn only when `show` (a terminal, and not --quiet).
class ProgressLine
{
public:
    ProgressLine(std::ostream& err, bool show) : err_(err), show_(show) {}
    // Finishes a drawn line on destruction, so later output does not overwrite the progress.
    ~ProgressLine() { End(); }
    // Not copyable: it holds a reference to the stream along with the state of the line being
    // drawn.
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Begin(std::string_view caption, std::int64_t total);
    void Advance(std::int64_t done, const std::string& counts);
    // Ends the line, so that messages start on their own.
    void End();

private:
    std::ostream& err_;
    bool show_;
    // Whether anything was written since the last End; End prints a newline only then.
    bool drawn_ = false;
    std::string caption_;
    std::int64_t total_ = 0;
    // The last percentage drawn. Advance draws only a strictly larger one, so the line redraws
    // only as the whole percentage rises.
    std::int64_t shownPercent_ = -1;
};

// The progress of a search, maintenance or bulk operation: Cancel is a Ctrl-C counted by `interrupts`.
class TerminalSearchProgress final : public SearchProgress
{
public:
    TerminalSearchProgress(std::ostream& err, bool show, const InterruptCounter& interrupts)
        : line_(err, show), interrupts_(interrupts)
    {
    }
    void Begin(std::string_view caption, std::int64_t total) override { line_.Begin(caption, total); }
    void Advance(std::int64_t done) override;
    [[nodiscard]] bool IsCancelled() const override { return interrupts_.Count() > 0; }
    // Only counts; the numbers appear at the next Advance that raises the percentage.
    void PictureTested(bool matched) override { ++(matched ? matched_ : unmatched_); }
    void End() { line_.End(); }

private:
    ProgressLine line_;
    // Held by reference, so the counter must outlive this object.
    const InterruptCounter& interrupts_;
    std::int64_t matched_ = 0;
    std::int64_t unmatched_ = 0;
};

class TerminalMaintenanceProgress final : public MaintenanceProgress
{
public:
    TerminalMaintenanceProgress(std::ostream& err, bool show, const InterruptCounter& interrupts)
        : line_(err, show), interrupts_(interrupts)
    {
    }
    void Begin(std::string_view caption, std::int64_t total) override;
    void Advance(std::int64_t done) override;
    [[nodiscard]] bool IsCancelled() const override { return interrupts_.Count() > 0; }
    // Any item other than Finished is counted as removed.
    void ItemDone(Item item) override { ++(item == Item::Finished ? finished_ : removed_); }
    void End() { line_.End(); }

private:
    ProgressLine line_;
    const InterruptCounter& interrupts_;
    std::int64_t finished_ = 0;
    std::int64_t removed_ = 0;
};

class TerminalProgress final : public Progress
{
public:
    TerminalProgress(std::ostream& err, bool show, const InterruptCounter& interrupts)
        : line_(err, show), interrupts_(interrupts)
    {
    }
    void Begin(std::string_view caption, std::int64_t total) override { line_.Begin(caption, total); }
    // There are no counts to add, so the line shows only the caption, the percentage and
    // done/total.
    void Advance(std::int64_t done) override { line_.Advance(done, {}); }
    [[nodiscard]] bool IsCancelled() const override { return interrupts_.Count() > 0; }
    void End() { line_.End(); }

private:
    ProgressLine line_;
    const InterruptCounter& interrupts_;
};

} // namespace fotorake
