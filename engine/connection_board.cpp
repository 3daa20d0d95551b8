/*
 * A mutex-guarded vector with one activity per connection: Set replaces a single slot and Snapshot
 * copies every slot under the same lock, so a reader never sees a half-written row.
 */
#include "engine/connection_board.h"

#include <algorithm>

namespace fotorake
{

// A negative connection count makes an empty board, on which every Set is ignored.
ConnectionBoard::ConnectionBoard(int connections) : slots_(static_cast<std::size_t>(std::max(connections, 0))) {}

void ConnectionBoard::Set(int connection, ConnectionActivity activity)
{
    std::lock_guard lock(lock_);
    if (connection >= 0 && static_cast<std::size_t>(connection) < slots_.size())
        slots_[static_cast<std::size_t>(connection)] = std::move(activity);
}

std::vector<ConnectionActivity> ConnectionBoard::Snapshot() const
{
    std::lock_guard lock(lock_);
    return slots_;
}

int BusyConnections(const std::vector<ConnectionActivity>& connections)
{
    return static_cast<int>(std::count_if(connections.begin(), connections.end(),
                                          [](const ConnectionActivity& connection) { return connection.Busy(); }));
}

} // namespace fotorake
