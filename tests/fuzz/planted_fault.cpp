#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

// Test-only: proves that the fuzz build stops at the first sanitizer report. An input that starts with
// "signed" overflows a signed integer (undefined behaviour, which UBSan would only print and pass over
// unless told to halt); one that starts with "heap" reads past a heap block. Anything else is harmless.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto startsWith = [&](const char* word)
    { return size >= std::strlen(word) && std::memcmp(data, word, std::strlen(word)) == 0; };
    if (startsWith("signed"))
    {
        // Volatile so the compiler cannot fold the overflow away at build time.
        volatile int largest = std::numeric_limits<int>::max();
        volatile int sum = largest + static_cast<int>(size);
        static_cast<void>(sum);
    }
    if (startsWith("heap"))
    {
        const auto block = std::make_unique<std::uint8_t[]>(size);
        std::memcpy(block.get(), data, size);
        volatile std::uint8_t past = block[size];
        static_cast<void>(past);
    }
    return 0;
}
