// Stands in for fotorake-decoder: greets as it does, then answers every request with a 1000 x 1000 bitmap
// said to be in shared memory, passing a sealed memory file that holds only a tenth of it.
#include <array>
#include <unistd.h>
#include <vector>

#include "picture/decoder_protocol.h"
#include "platform/descriptor_passing.h"
#include "platform/fd_io.h"
#include "platform/shared_memory.h"

using namespace fotorake;

int main()
{
    if (!WriteFully(STDOUT_FILENO, EncodeDecoderHello(0).data(), kDecoderHelloSize))
        return 1;
    for (;;)
    {
        std::array<char, kDecoderRequestSize> header{};
        const auto request = ReadFully(STDIN_FILENO, header.data(), header.size()).Complete()
                                 ? DecodeDecoderRequest(header)
                                 : std::nullopt;
        if (!request)
            return 0;
        std::vector<std::uint8_t> data(request->dataLength);
        if (!ReadFully(STDIN_FILENO, data.data(), data.size()).Complete())
            return 0;
        DecoderAnswerHeader answer{DecodeResult::Ok, 1000, 1000, 1000, 1000};
        answer.sharedPixels = true;
        SharedMemoryWriter memory;
        if (!memory.Hold(std::vector<std::uint8_t>(answer.PixelBytes() / 10, 0x7F)))
            return 1;
        const auto frame = EncodeDecoderAnswer(answer);
        if (SendWithDescriptor(STDOUT_FILENO, frame.data(), frame.size(), memory.Descriptor()) !=
            static_cast<ssize_t>(frame.size()))
            return 1;
    }
}
