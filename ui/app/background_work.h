#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include <QObject>
#include <QThreadPool>

namespace fotorake
{

// The one way the desktop program runs work off the GUI thread: jobs on a small pool of its own, each
// answering on the thread that owns this object by queued call. Every request belongs to a generation;
// Supersede starts a new one, drops the jobs not yet begun and makes sure that no result of an older
// generation is ever delivered, so callers never compare generations themselves.
class BackgroundWork final : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundWork(int threads = 1, QObject* parent = nullptr);
    // Drops the queued jobs and waits for the ones under way; their results go nowhere.
    ~BackgroundWork() override;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // A new request: what earlier requests still have to deliver is dropped. The new generation.
    std::uint64_t Supersede();
    // Any thread: whether results of this generation would still be delivered.
    [[nodiscard]] bool IsCurrent(std::uint64_t generation) const { return generation == generation_.load(); }
    [[nodiscard]] std::uint64_t Generation() const { return generation_.load(); }
    // Blocks until every started job has ended; for tests and shutdown.
    void WaitForDone();

    // Runs job() on the pool and then deliver(result) on this object's thread, unless the request was
    // superseded in between. A job skipped because it was superseded before it began is not run at all;
    // a job that runs out of memory delivers nothing.
    template <typename Job, typename Deliver> void Run(Job job, Deliver deliver);

private:
    // Called on a pool thread: queues delivery for this object's thread, where the generation is checked.
    void Post(std::uint64_t generation, std::function<void()> delivery);

    QThreadPool pool_;
    std::atomic<std::uint64_t> generation_ = 0;
};

template <typename Job, typename Deliver> void BackgroundWork::Run(Job job, Deliver deliver)
{
    const std::uint64_t generation = generation_.load();
    pool_.start(
        [this, generation, job = std::move(job), deliver = std::move(deliver)]() mutable
        {
            if (!IsCurrent(generation))
                return;
            try
            {
                auto result = std::make_shared<decltype(job())>(job());
                Post(generation, [deliver = std::move(deliver), result] { deliver(std::move(*result)); });
            }
            catch (const std::bad_alloc&)
            {
            }
        });
}

} // namespace fotorake
