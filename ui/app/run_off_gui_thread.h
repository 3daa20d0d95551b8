#pragma once

#include <new>
#include <optional>
#include <utility>

#include <QEventLoop>

#include "ui/app/background_work.h"

namespace fotorake
{

// Runs a long command's job in the background and returns its result once it has ended; nullopt when it
// ran out of memory. Meanwhile the GUI thread goes on with its events: timers, paints, queued progress and
// the answers to the job's questions. The command shows an application-modal progress dialog, so the user
// cannot start another command on the same data before this one ends.
template <typename Job> std::optional<decltype(std::declval<Job&>()())> RunOffGuiThread(Job job)
{
    using Result = std::optional<decltype(job())>;
    Result result;
    QEventLoop waiting;
    BackgroundWork work(1);
    work.Run(
        [&job]() -> Result
        {
            try
            {
                return job();
            }
            catch (const std::bad_alloc&)
            {
                return std::nullopt;
            }
        },
        [&result, &waiting](Result ended)
        {
            result = std::move(ended);
            waiting.quit();
        });
    waiting.exec();
    return result;
}

} // namespace fotorake
