/*
 * Builds the script helpers' pool options from the system options. The program path and helper
 * count are taken as given, and each numeric option is clamped into a fixed range, so an
 * out-of-range value becomes the nearest bound.
 */
#include "engine/scriptbox_settings.h"

#include <algorithm>
#include <utility>

namespace fotorake
{

ScriptboxPoolOptions ScriptboxPoolOptionsFrom(const SystemOptions& options, std::filesystem::path program,
                                              std::size_t helpers)
{
    // Clamped again: options set in code rather than read have had no range applied.
    ScriptboxPoolOptions pool;
    pool.program = std::move(program);
    pool.maxHelpers = helpers;
    pool.maxFetches = static_cast<std::uint32_t>(std::clamp<std::int64_t>(options.scriptFetches, 0, 1024));
    pool.fetchTime = std::chrono::seconds(std::clamp<std::int64_t>(options.scriptFetchSeconds, 1, 600));
    // Shifting by 10 turns kilobytes into bytes, so 64 gives 65536.
    pool.maxFetchBody = static_cast<std::size_t>(std::clamp<std::int64_t>(options.scriptFetchKilobytes, 1, 1024)) << 10;
    pool.scrollRounds = static_cast<std::uint32_t>(std::clamp<std::int64_t>(options.scrollRounds, 0, 100));
    return pool;
}

} // namespace fotorake
