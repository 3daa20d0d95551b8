#include "scriptbox/fetch_queue.h"

#include <algorithm>

namespace fotorake
{

namespace
{
// An address of 2,048 characters is at most 6 KiB of UTF-8: within what a fetch frame allows for one.
constexpr qsizetype kMaxUrlCharacters = 2048;
} // namespace

void FetchQueue::Reset(std::uint32_t allowance)
{
    pending_.clear();
    numbers_.clear();
    allowance_ = std::min(allowance, kScriptboxMaxFetches);
    asked_ = 0;
}

int FetchQueue::Ask(const QString& method, const QString& url)
{
    const QString verb = method.toUpper();
    if ((verb != u"GET" && verb != u"HEAD") || asked_ >= allowance_ || url.size() > kMaxUrlCharacters)
        return -1;
    const int number = static_cast<int>(asked_++);
    pending_.push_back({verb.toStdString(), url.toStdString()});
    numbers_.push_back(number);
    return number;
}

std::vector<ScriptboxFetchRequest> FetchQueue::Take(std::vector<int>& numbers)
{
    numbers = std::move(numbers_);
    numbers_.clear();
    std::vector<ScriptboxFetchRequest> taken = std::move(pending_);
    pending_.clear();
    return taken;
}

} // namespace fotorake
