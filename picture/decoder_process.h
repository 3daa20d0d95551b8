#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

#include "picture/bgra_bitmap.h"
#include "picture/decoder_protocol.h"
#include "platform/helper_process.h"

namespace fotorake
{

// One running fotorake-decoder. A helper that dies, overruns or breaks the protocol is killed at once,
// and the object then only waits to be thrown away.
class DecoderProcess
{
public:
    // Starts the program and waits for its hello. Nullptr when it cannot be started or does not greet in
    // time; `error` then says why.
    [[nodiscard]] static std::unique_ptr<DecoderProcess> Start(const std::filesystem::path& program,
                                                               std::chrono::milliseconds timeout, std::string& error);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // Sends one request with its picture bytes and waits at most `wait` for the answer; the pixels it
    // brings go to `pixels`. Nullopt when the helper died, overran or answered out of step; it is killed
    // then. `maxPixels` bounds the bitmap the answer may announce.
    [[nodiscard]] std::optional<DecoderAnswerHeader> Ask(const DecoderRequest& request,
                                                         std::span<const std::uint8_t> data, std::uint64_t maxPixels,
                                                         BgraBitmap& pixels, std::chrono::milliseconds wait);
    // Whether the helper can take a request: running, and with nothing unasked waiting on its output.
    [[nodiscard]] bool Ready() { return helper_->Idle(); }
    // Ends a helper whose answer made no sense.
    void Kill() { helper_->Kill(); }
    [[nodiscard]] pid_t Pid() const { return helper_->Pid(); }
    // Whether the helper runs under its system-call filter (the kernel may have no seccomp).
    [[nodiscard]] bool Filtered() const { return filtered_; }
    // How the helper ended, once it did.
    [[nodiscard]] bool StoppedByCallFilter() const { return helper_->StoppedByCallFilter(); }
    [[nodiscard]] bool Crashed() const { return helper_->Crashed(); }

private:
    explicit DecoderProcess(std::unique_ptr<HelperProcess> helper) : helper_(std::move(helper)) {}

    std::unique_ptr<HelperProcess> helper_;
    bool filtered_ = true;
};

} // namespace fotorake
