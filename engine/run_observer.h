#pragma once

#include <optional>
#include <string_view>

// What a run reports to its front end while it works. Called on worker threads: the GUI marshals each
// call to its own thread, the CLI handles it under a mutex.
class RunObserver
{
public:
    virtual ~RunObserver() = default;

    // The status text of one connection (0 for the first worker) changed. `percent` is the progress of
    // its transfer, 0 to 100, when the text has one.
    virtual void ConnectionStatus(int connection, std::string_view text, std::optional<int> percent) = 0;
};
