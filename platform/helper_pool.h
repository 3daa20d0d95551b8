#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user_text.h"

namespace fotorake
{

// What a pool says, each at most once: a helper runs without its system-call filter, a helper was ended by
// it, no helper can be started (a pattern whose %1 is why).
struct HelperPoolTexts
{
    std::string_view unfiltered;
    std::string_view stoppedByFilter;
    std::string_view cannotStart;
};

// Running helpers of one kind (fotorake-scriptbox, fotorake-decoder), shared by the threads that use them.
// A helper is started when one is needed and none is free, at most `maxHelpers` of them; it serves one user
// at a time and lives on for the next. One that died, overran or broke step is thrown away and replaced
// when next needed. When none can be started at all, the pool says so once and from then on gives none.
// Safe to use from many threads.
//
// `Process` is a helper's client: Start(program, timeout, error) gives one or nullptr; Ready() says whether
// it can take a request; Pid() is at most 0 once it was killed; Filtered() and StoppedByCallFilter() say
// how it is confined and how it ended.
template <typename Process> class HelperPool
{
public:
    using Reporter = std::function<void(const std::string& message)>;

    HelperPool(std::filesystem::path program, std::size_t maxHelpers, std::chrono::milliseconds startTimeout,
               HelperPoolTexts texts, Reporter report)
        : program_(std::move(program)), maxHelpers_(maxHelpers), startTimeout_(startTimeout), texts_(std::move(texts)),
          report_(std::move(report))
    {
    }
    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;

    // A free helper, or a new one; waits while `maxHelpers` are busy. Nullptr when none can be started.
    [[nodiscard]] std::unique_ptr<Process> Acquire()
    {
        std::unique_lock lock(mutex_);
        for (;;)
        {
            if (!available_)
                return nullptr;
            while (!idle_.empty())
            {
                auto helper = std::move(idle_.back());
                idle_.pop_back();
                if (helper->Ready())
                    return helper;
                lock.unlock();
                Discard(std::move(helper));
                lock.lock();
            }
            if (count_ < maxHelpers_)
                break;
            released_.wait(lock);
        }
        ++count_;
        lock.unlock();
        std::string error;
        auto helper = Process::Start(program_, startTimeout_, error);
        if (helper != nullptr)
        {
            if (!helper->Filtered())
                ReportOnce(unfilteredReported_, texts_.unfiltered);
            return helper;
        }
        lock.lock();
        --count_;
        const bool firstFailure = available_;
        available_ = false;
        lock.unlock();
        released_.notify_all();
        if (firstFailure && report_)
            report_(UserText(texts_.cannotStart, {error}));
        return nullptr;
    }

    // Takes back a helper from Acquire, dead or alive.
    void Release(std::unique_ptr<Process> helper)
    {
        if (helper == nullptr)
            return;
        if (helper->Pid() <= 0)
        {
            {
                const std::lock_guard lock(mutex_);
                ++lost_;
            }
            Discard(std::move(helper));
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            idle_.push_back(std::move(helper));
        }
        released_.notify_one();
    }

    [[nodiscard]] bool Available() const
    {
        const std::lock_guard lock(mutex_);
        return available_;
    }
    // Helpers running now (serving, idle or starting).
    [[nodiscard]] std::size_t HelperCount() const
    {
        const std::lock_guard lock(mutex_);
        return count_;
    }
    // Helpers that died or were killed in service since the pool was made.
    [[nodiscard]] std::size_t LostHelpers() const
    {
        const std::lock_guard lock(mutex_);
        return lost_;
    }

private:
    void Discard(std::unique_ptr<Process> helper)
    {
        if (helper->StoppedByCallFilter())
            ReportOnce(filterStopReported_, texts_.stoppedByFilter);
        helper.reset();
        {
            const std::lock_guard lock(mutex_);
            --count_;
        }
        released_.notify_one();
    }

    // Called without the lock.
    void ReportOnce(bool& reported, std::string_view message)
    {
        {
            const std::lock_guard lock(mutex_);
            if (reported)
                return;
            reported = true;
        }
        if (report_)
            report_(std::string(message));
    }

    const std::filesystem::path program_;
    const std::size_t maxHelpers_;
    const std::chrono::milliseconds startTimeout_;
    const HelperPoolTexts texts_;
    const Reporter report_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::unique_ptr<Process>> idle_;
    std::size_t count_ = 0;
    std::size_t lost_ = 0;
    bool available_ = true;
    bool filterStopReported_ = false;
    bool unfilteredReported_ = false;
};

} // namespace fotorake
