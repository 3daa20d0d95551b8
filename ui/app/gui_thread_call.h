#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QThread>

namespace fotorake
{

// Runs call on the GUI thread and returns its result: directly when already there, else by a blocking
// queued call. Called from a background job, which the GUI thread never waits for while it runs, so the
// call cannot deadlock.
template <typename Call> auto CallOnGuiThread(Call call) -> decltype(call())
{
    QCoreApplication* application = QCoreApplication::instance();
    if (QThread::currentThread() == application->thread())
        return call();
    using Result = decltype(call());
    if constexpr (std::is_void_v<Result>)
    {
        QMetaObject::invokeMethod(application, std::move(call), Qt::BlockingQueuedConnection);
    }
    else
    {
        std::optional<Result> result;
        QMetaObject::invokeMethod(
            application, [&result, &call] { result.emplace(call()); }, Qt::BlockingQueuedConnection);
        return std::move(*result);
    }
}

} // namespace fotorake
