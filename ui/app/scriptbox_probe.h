#pragma once

#include <functional>
#include <string>
#include <thread>

namespace fotorake
{

// Starts the script sandbox helper once, on a thread of its own so that the window takes input
// meanwhile. When it cannot start, report receives the core's message, on that thread.
[[nodiscard]] std::jthread ProbeScriptbox(std::function<void(const std::string& message)> report);

} // namespace fotorake
