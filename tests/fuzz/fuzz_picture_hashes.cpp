#include <cstddef>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "model/picture_hash_store.h"
#include "tests/fuzz/fuzz_folder.h"

using namespace fotorake;

// "PictureHashes.dat" comes from disk: any bytes must either be refused whole or be exactly a store we
// would write, and loading them from a file must never fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto entries = PictureHashStore::Parse(bytes))
    {
        const std::string again = PictureHashStore::Serialise(*entries);
        if (std::string_view(again) != std::string_view(reinterpret_cast<const char*>(data), size))
            __builtin_trap();
    }
    const auto file = FuzzFolder() / PictureHashStore::kFileName;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    PictureHashStore store;
    const bool loaded = store.Load(file);
    if (loaded != PictureHashStore::Parse(bytes).has_value())
        __builtin_trap();
    return 0;
}
