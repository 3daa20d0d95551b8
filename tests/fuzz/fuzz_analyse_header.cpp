#include <cstddef>
#include <cstdint>
#include <string_view>

#include "picture/image_info.h"
#include "platform/stored_name.h"

using namespace fotorake;

// Downloaded bytes are outside input: header analysis must never read past them, and whatever it
// accepts as a stored kind must carry a name of the stored shape.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageInfo info;
    info.fileSize = static_cast<std::uint32_t>(size);
    const int result = info.AnalyseHeader("http://host/file.bin", data, size);
    if (result == 0 && info.type != IMG_UNKNOWN && !IsStoredNameShape(info.storeName))
        __builtin_trap();
    if (result != 0 && info.type != IMG_ERROR)
        __builtin_trap();
    return 0;
}
