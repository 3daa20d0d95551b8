#include <cstddef>
#include <cstdint>

#include "picture/header_readers.h"
#include "picture/picture_type.h"

using namespace fotorake;

// Outside bytes straight into the reader, whatever their signature; it must stay within the data and
// answer with one of its results.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteView view({data, size});
    (void)IsAnimatedPng(view);
    HeaderFacts facts;
    const int result = ReadApngHeader(view, facts);
    if (result != 0 && result != IMG_SHORT && result != IMG_ERROR)
        __builtin_trap();
    return 0;
}
