#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

// What one connection of a run is doing at a moment.
struct ConnectionActivity
{
    enum class Phase
    {
        Idle, // holds no link: waits for one, or rests between requests
        Connecting,
        Fetching,  // the answer's body is coming in
        Analysing, // a fetched page is read for its links
    };

    Phase phase = Phase::Idle;
    std::string url;                // the address in hand; empty when idle
    std::int64_t bytesReceived = 0; // of the body coming in
    std::int64_t bytesExpected = 0; // its announced length; 0 when unknown

    [[nodiscard]] bool Busy() const { return phase != Phase::Idle; }
    [[nodiscard]] bool operator==(const ConnectionActivity&) const = default;
};

// The connections of one run: each worker's transfer writes its own slot as it goes, and the monitor
// reads all of them at each sample, so the rows and the connection count describe the same moment. Any
// thread.
class ConnectionBoard
{
public:
    explicit ConnectionBoard(int connections);

    // A connection number outside the board is ignored.
    void Set(int connection, ConnectionActivity activity);
    [[nodiscard]] std::vector<ConnectionActivity> Snapshot() const;

private:
    mutable std::mutex lock_;
    std::vector<ConnectionActivity> slots_;
};

// How many of these connections hold a link.
[[nodiscard]] int BusyConnections(const std::vector<ConnectionActivity>& connections);

} // namespace fotorake
