/*
 * BackgroundWork's lifetime and generation bookkeeping: the destructor supersedes and drains the
 * pool, Supersede clears queued jobs and advances the counter, and Post sends each result to the
 * object's thread, where its generation is checked again.
 */
#include "ui/app/background_work.h"

namespace fotorake
{

BackgroundWork::BackgroundWork(int threads, QObject* parent) : QObject(parent)
{
    pool_.setMaxThreadCount(threads);
}

BackgroundWork::~BackgroundWork()
{
    // Superseding first removes the queued jobs and stops the results of running ones from being
    // delivered; only then does the destructor wait for the running jobs.
    Supersede();
    pool_.waitForDone();
}

std::uint64_t BackgroundWork::Supersede()
{
    // Only jobs not yet started are removed; running jobs finish, and the generation check in Post
    // drops their results.
    pool_.clear();
    return ++generation_;
}

void BackgroundWork::WaitForDone()
{
    pool_.waitForDone();
}

void BackgroundWork::Post(std::uint64_t generation, std::function<void()> delivery)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, delivery = std::move(delivery)]
        {
            // Checked again on this object's thread, because Supersede may run between the job's
            // end and this call.
            if (IsCurrent(generation))
                delivery();
        },
        Qt::QueuedConnection);
}

} // namespace fotorake
