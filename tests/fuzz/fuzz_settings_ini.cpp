#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/settings_store.h"

using namespace fotorake;

// A settings file may be garbled or hand-edited: parsing must never crash, and what it yields must
// print and parse back to the same values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto sections = ini::Parse(text);
    const auto printed = ini::Print(sections);
    auto reparsed = ini::Parse(printed);
    for (auto it = reparsed.begin(); it != reparsed.end();)
        it = it->second.empty() ? reparsed.erase(it) : std::next(it);
    auto expected = sections;
    for (auto it = expected.begin(); it != expected.end();)
        it = it->second.empty() ? expected.erase(it) : std::next(it);
    if (reparsed != expected)
        __builtin_trap();
    return 0;
}
