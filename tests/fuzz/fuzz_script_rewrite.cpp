#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/script_rewriter.h"

using namespace fotorake;

// Script text is outside input: rewriting it must never crash, hang or write outside the work buffer,
// in one window or in many small ones.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::vector<char> whole(262144);
    (void)RewriteScript(script, whole);
    std::vector<char> small(48);
    (void)RewriteScript(script, small);
    return 0;
}
