#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "analysis/scriptbox_protocol.h"

namespace fotorake
{

// The fetches a document's scripts asked for and the helper has not yet handed to its client. Only GET
// and HEAD are ever queued: a harvester does not submit. Past the document's allowance a fetch is
// refused at once, so a page that asks for ten thousand addresses costs nothing beyond it.
class FetchQueue
{
public:
    void Reset(std::uint32_t allowance);
    // The fetch's number, or -1 when it is refused (another method, or the allowance spent).
    [[nodiscard]] int Ask(const QString& method, const QString& url);
    [[nodiscard]] bool HasPending() const { return !pending_.empty(); }
    // The queued fetches with their numbers, in the order asked; the queue is left empty.
    [[nodiscard]] std::vector<ScriptboxFetchRequest> Take(std::vector<int>& numbers);

private:
    std::vector<ScriptboxFetchRequest> pending_;
    std::vector<int> numbers_;
    std::uint32_t allowance_ = 0;
    std::uint32_t asked_ = 0;
};

} // namespace fotorake
