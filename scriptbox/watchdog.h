#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

class QJSEngine;

namespace fotorake
{

// Enforces a document's budget from a thread of its own: when the deadline passes it interrupts the
// document's engine, which aborts whatever script is running and every one after it. While a document
// runs it also watches the helper's resident memory, which is the limit that still works when the address
// space cannot be capped (under AddressSanitizer); past the limit the helper ends at once.
class Watchdog
{
public:
    // statmDescriptor: /proc/self/statm, opened before the helper stopped opening files.
    Watchdog(int statmDescriptor, std::size_t residentLimitBytes);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Arm(QJSEngine* engine, std::chrono::steady_clock::time_point deadline);
    // After Disarm returns the engine is never touched again and may go.
    void Disarm();
    // Whether the document that ran last was interrupted.
    [[nodiscard]] bool Expired() const { return expired_; }

private:
    void Loop();
    [[nodiscard]] std::size_t ResidentBytes() const;

    const int statm_;
    const std::size_t residentLimit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    QJSEngine* engine_ = nullptr;
    std::chrono::steady_clock::time_point deadline_;
    bool running_ = false; // the thread has started
    bool armed_ = false;
    bool stopping_ = false;
    std::atomic<bool> expired_ = false;
    std::thread thread_;
};

} // namespace fotorake
