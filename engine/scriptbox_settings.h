#pragma once

#include <cstddef>
#include <filesystem>

#include "analysis/scriptbox_pool.h"
#include "model/system_options.h"

namespace fotorake
{

// The script helpers' pool as the system options set it: what a page's scripts may fetch, for how long,
// how much of each answer they read, and how often the window scrolls to the end.
[[nodiscard]] ScriptboxPoolOptions ScriptboxPoolOptionsFrom(const SystemOptions& options, std::filesystem::path program,
                                                            std::size_t helpers);

} // namespace fotorake
