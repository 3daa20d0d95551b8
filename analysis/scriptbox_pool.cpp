#include "analysis/scriptbox_pool.h"

#include "analysis/scriptbox_process.h"
#include "platform/user_text.h"

namespace fotorake
{

ScriptboxPool::ScriptboxPool(ScriptboxPoolOptions options, Reporter report)
    : options_(std::move(options)), report_(std::move(report))
{
}

ScriptboxPool::~ScriptboxPool() = default;

std::optional<ScriptboxAnswer> ScriptboxPool::Analyse(std::string_view document, const ScriptboxFetchHandler& fetch,
                                                      std::string_view markup)
{
    auto helper = Acquire();
    if (helper == nullptr)
        return std::nullopt;
    const ScriptboxDocumentOptions documentOptions{options_.maxFetches, options_.scrollRounds, fetch, markup};
    auto answer = helper->Analyse(document, options_.budget, options_.budget + options_.grace, documentOptions);
    Release(std::move(helper));
    return answer;
}

bool ScriptboxPool::Available() const
{
    const std::lock_guard lock(mutex_);
    return available_;
}

std::size_t ScriptboxPool::HelperCount() const
{
    const std::lock_guard lock(mutex_);
    return count_;
}

std::unique_ptr<ScriptboxProcess> ScriptboxPool::Acquire()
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
        if (count_ < options_.maxHelpers)
            break;
        released_.wait(lock);
    }
    ++count_;
    lock.unlock();
    std::string error;
    auto helper = ScriptboxProcess::Start(options_.program, options_.startTimeout, error);
    if (helper != nullptr)
    {
        if (!helper->Filtered())
            ReportOnce(unfilteredReported_, std::string(user_text::kScriptsUnfiltered));
        return helper;
    }
    lock.lock();
    --count_;
    const bool firstFailure = available_;
    available_ = false;
    lock.unlock();
    released_.notify_all();
    if (firstFailure && report_)
        report_(UserText(user_text::kNoScriptbox, {error}));
    return nullptr;
}

void ScriptboxPool::Release(std::unique_ptr<ScriptboxProcess> helper)
{
    if (helper->Pid() <= 0)
    {
        Discard(std::move(helper));
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(helper));
    }
    released_.notify_one();
}

void ScriptboxPool::Discard(std::unique_ptr<ScriptboxProcess> helper)
{
    if (helper->StoppedByCallFilter())
        ReportOnce(filterStopReported_, std::string(user_text::kScriptboxStopped));
    helper.reset();
    {
        const std::lock_guard lock(mutex_);
        --count_;
    }
    released_.notify_one();
}

void ScriptboxPool::ReportOnce(bool& reported, const std::string& message)
{
    {
        const std::lock_guard lock(mutex_);
        if (reported)
            return;
        reported = true;
    }
    if (report_)
        report_(message);
}

} // namespace fotorake
