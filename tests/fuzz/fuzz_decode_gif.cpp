/*
 * Passes each fuzz input to the shared decoder harness as GIF data.
 */
#include "tests/fuzz/decoder_fuzzing.h"

using namespace fotorake;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzDecoder(PictureFormat::Gif, data, size);
}
