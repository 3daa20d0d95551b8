#pragma once

#include <cstdint>
#include <string_view>

namespace fotorake
{

// Progress of a long operation (maintenance, search, bulk operations, loading a pause state). Cancel
// only raises a flag that the operation's loop tests between items.
class Progress
{
public:
    virtual ~Progress() = default;

    // Starts a stage: its caption and how many steps it has (0 when unknown).
    virtual void Begin(std::string_view caption, std::int64_t total) = 0;
    // The number of steps done so far in the current stage.
    virtual void Advance(std::int64_t done) = 0;
    [[nodiscard]] virtual bool IsCancelled() const = 0;
};

// For callers that want no progress shown and no way to cancel.
class NoProgress final : public Progress
{
public:
    void Begin(std::string_view, std::int64_t) override {}
    void Advance(std::int64_t) override {}
    [[nodiscard]] bool IsCancelled() const override { return false; }
};

} // namespace fotorake
