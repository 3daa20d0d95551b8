/*
 * Starts a decoder helper, waits for its greeting, then trades one request for one answer at a
 * time. Ask sends the fixed header and the picture bytes, reads the answer header together with
 * any passed memory file, then fills the caller's bitmap from that file or from the socket. Any
 * break in that sequence kills the helper.
 */
#include "picture/decoder_process.h"

#include <array>
#include <new>

#include "platform/shared_memory.h"

namespace fotorake
{

std::unique_ptr<DecoderProcess> DecoderProcess::Start(const std::filesystem::path& program,
                                                      std::chrono::milliseconds timeout, std::string& error)
{
    auto helper = HelperProcess::Spawn(program, error);
    if (helper == nullptr)
        return nullptr;
    std::unique_ptr<DecoderProcess> process(new DecoderProcess(std::move(helper)));
    // The buffer is exactly the hello's size, which DecodeDecoderHello insists on; a timeout and a
    // wrong greeting both leave no flags.
    std::array<char, kDecoderHelloSize> hello{};
    const auto flags = process->helper_->Receive(hello.data(), hello.size(), std::chrono::steady_clock::now() + timeout)
                           ? DecodeDecoderHello(hello)
                           : std::nullopt;
    if (!flags)
    {
        error = program.string() + ": no greeting from the helper";
        return nullptr;
    }
    // The helper counts as filtered unless it reports kDecoderUnfiltered.
    process->filtered_ = (*flags & kDecoderUnfiltered) == 0;
    return process;
}

DecoderProcess::~DecoderProcess() = default;

std::optional<DecoderAnswerHeader> DecoderProcess::Ask(const DecoderRequest& request,
                                                       std::span<const std::uint8_t> data, std::uint64_t maxPixels,
                                                       BgraBitmap& pixels, std::chrono::milliseconds wait)
{
    // One deadline covers sending, the answer header and the pixels, so the whole exchange is
    // bounded by `wait`.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const auto header = EncodeDecoderRequest(request);
    std::array<char, kDecoderAnswerHeaderSize> answerBytes{};
    FileDescriptor sharedPixels;
    std::optional<DecoderAnswerHeader> answer;
    if (helper_->Send({header.data(), header.size()}, deadline) &&
        helper_->Send({reinterpret_cast<const char*>(data.data()), data.size()}, deadline) &&
        helper_->Receive(answerBytes.data(), answerBytes.size(), sharedPixels, deadline))
        answer = DecodeDecoderAnswer(answerBytes, maxPixels);
    // Pixels said to be shared come with their memory file, and only they do.
    bool received = answer && answer->sharedPixels == sharedPixels.IsOpen();
    if (received)
    {
        try
        {
            // Reset may throw for a large bitmap; the header is read by then, but the pixels are
            // not.
            pixels.Reset(answer->width, answer->height);
            // Shared pixels are copied out of the memory file; others come over the socket, and a
            // bitmap of zero bytes, as a failed result has, needs no read.
            if (answer->sharedPixels)
                received = ReadSharedMemory(sharedPixels.Get(), pixels.Row(0), answer->PixelBytes());
            else
                received = answer->PixelBytes() == 0 || helper_->Receive(pixels.Row(0), answer->PixelBytes(), deadline);
        }
        catch (const std::bad_alloc&)
        {
            // The pixels stay unread on the socket: this helper is out of step from here on.
            pixels.Reset(0, 0);
            helper_->Kill();
            return DecoderAnswerHeader{DecodeResult::OutOfMemory};
        }
    }
    if (!received)
    {
        // A dead or out-of-step helper is ended here, so the pool replaces it at the next Acquire.
        helper_->Kill();
        return std::nullopt;
    }
    return answer;
}

} // namespace fotorake
