// fotorake-decoder: turns pictures' bytes into pixels, one picture at a time, in a process that can reach
// neither the network nor the files nor other processes. Every third-party decoder the harvester uses on
// downloaded bytes runs here and nowhere else.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "confinement/sandbox.h"
#include "confinement/system_call_filter.h"
#include "decoder/decode_service.h"
#include "decoder/decoder_call_filter.h"
#include "decoder/exit_codes.h"
#include "picture/decoder_protocol.h"
#include "platform/descriptor_passing.h"
#include "platform/fd_io.h"
#include "platform/shared_memory.h"

#ifdef FOTORAKE_TEST_HOOKS
#include <algorithm>

using namespace fotorake;
#endif

namespace
{
// The largest file (1 GiB) and the largest bitmap (400 MB) at once, with the decoders' own buffers and
// their threads' stacks.
constexpr std::size_t kAddressSpace = std::size_t{3} << 30;
// No honest picture needs this much processor time; one that does is a decoder caught in a loop.
constexpr auto kProcessorTimePerPicture = std::chrono::seconds(20);

// A drawing with text in the generic families and styles, decoded before the lock-down, so that the font
// configuration and the fonts drawings name most are read while files may still be opened. A drawing that
// names another font later gets the fallback.
constexpr std::string_view kWarmUpDrawing =
    "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8' fill='red'/>"
    "<text font-size='8'>a<tspan font-family='serif'>a</tspan><tspan font-family='sans-serif'>a</tspan>"
    "<tspan font-family='monospace'>a</tspan><tspan font-weight='bold'>a</tspan><tspan font-style='italic'>a"
    "</tspan><tspan font-family='serif' font-weight='bold'>a</tspan><tspan font-family='serif' "
    "font-style='italic'>a</tspan></text></svg>";

#ifdef FOTORAKE_TEST_HOOKS
// Test builds: a picture whose bytes hold the value of one of these variables crashes the helper or makes
// it call what its filter forbids.
const char* const kCrashMarker = std::getenv("FOTORAKE_DECODER_CRASH_ON");
const char* const kForbiddenCallMarker = std::getenv("FOTORAKE_DECODER_FORBIDDEN_CALL_ON");
// Set, every bitmap goes through the socket: the benchmark's measure of what shared memory saves.
const bool kPixelsInline = std::getenv("FOTORAKE_DECODER_INLINE_PIXELS") != nullptr;

bool Holds(const std::vector<std::uint8_t>& data, const char* marker)
{
    if (marker == nullptr || marker[0] == '\0')
        return false;
    const std::string_view wanted(marker);
    return std::search(data.begin(), data.end(), wanted.begin(), wanted.end()) != data.end();
}

void ActOnMarkers(const std::vector<std::uint8_t>& data)
{
    if (Holds(data, kCrashMarker))
        __builtin_trap();
    if (Holds(data, kForbiddenCallMarker))
        MakeForbiddenCall();
}
#endif

// Sends the answer and its pixels: a full picture's in the memory file passed with the answer, which the
// client maps, instead of through the socket; a thumbnail's, and any when no memory file can be had, after
// the answer on the socket. The client has read the pixels before it asks again, so one file serves every
// picture.
bool Answer(DecoderAnswerHeader answer, std::span<const std::uint8_t> pixels, SharedMemoryWriter& shared)
{
    bool share = pixels.size() >= kDecoderSharedPixelBytes;
#ifdef FOTORAKE_TEST_HOOKS
    share = share && !kPixelsInline;
#endif
    answer.sharedPixels = share && shared.Hold(pixels);
    const auto frame = EncodeDecoderAnswer(answer);
    if (!answer.sharedPixels)
        return WriteFully(STDOUT_FILENO, frame.data(), frame.size()) &&
               WriteFully(STDOUT_FILENO, pixels.data(), pixels.size());
    // The descriptor travels with the first part of the frame; a frame this small is sent in one part.
    return TransferFully(frame.size(),
                         [&](std::size_t done)
                         {
                             return done == 0 ? SendWithDescriptor(STDOUT_FILENO, frame.data(), frame.size(),
                                                                   shared.Descriptor())
                                              : write(STDOUT_FILENO, frame.data() + done, frame.size() - done);
                         })
        .Complete();
}

int Serve()
{
    DecodeService service;
    std::vector<std::uint8_t> data;
    SharedMemoryWriter shared;
    for (;;)
    {
        std::array<char, kDecoderRequestSize> header{};
        const IoResult headerRead = ReadFully(STDIN_FILENO, header.data(), header.size());
        if (headerRead.end == IoEnd::EndOfInput && headerRead.bytes == 0)
            return kDecoderExitDone;
        const auto request = headerRead.Complete() ? DecodeDecoderRequest(header) : std::nullopt;
        if (!request)
            return kDecoderExitBadInput;
        try
        {
            data.resize(request->dataLength);
        }
        catch (const std::bad_alloc&)
        {
            return kDecoderExitOutOfMemory;
        }
        if (!ReadFully(STDIN_FILENO, data.data(), data.size()).Complete())
            return kDecoderExitBadInput;
#ifdef FOTORAKE_TEST_HOOKS
        ActOnMarkers(data);
#endif
        LimitProcessorTime(kProcessorTimePerPicture);
        const DecoderAnswerHeader answer = service.Serve(*request, data);
        if (!Answer(answer, service.Pixels(), shared))
            return kDecoderExitWriteFailed;
        // A huge picture's bytes are not kept alive between pictures.
        constexpr std::size_t kKeptBufferBytes = 64 << 20;
        if (data.capacity() > kKeptBufferBytes)
            std::vector<std::uint8_t>().swap(data);
        // Nor is the memory file beyond a 30-megapixel photo's pixels.
        constexpr std::size_t kKeptSharedBytes = std::size_t{128} << 20;
        if (shared.Capacity() > kKeptSharedBytes)
            shared.Release();
    }
}
} // namespace

int main()
{
    EnterSandbox();
    // A client that goes away shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    {
        DecodeService warmUp;
        const auto* drawing = reinterpret_cast<const std::uint8_t*>(kWarmUpDrawing.data());
        if (warmUp.Serve({DecoderRequestKind::Still, {}, kWarmUpDrawing.size()}, {drawing, kWarmUpDrawing.size()})
                .result != DecodeResult::Ok)
            return kDecoderExitNoStart;
    }
    // One descriptor stays for the memory file that carries a full picture's pixels.
    if (!LockDown(kAddressSpace, 1))
        return kDecoderExitNoStart;
    const CallFilterResult filter = InstallDecoderCallFilter();
    if (filter == CallFilterResult::Failed)
        return kDecoderExitNoStart;
    const std::uint32_t flags = filter == CallFilterResult::NoKernelSupport ? std::uint32_t{kDecoderUnfiltered} : 0;
    if (!WriteFully(STDOUT_FILENO, EncodeDecoderHello(flags).data(), kDecoderHelloSize))
        return kDecoderExitWriteFailed;
    return Serve();
}
