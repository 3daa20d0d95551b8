#pragma once

#include <optional>
#include <string>
#include <vector>

#include "picture/decoded_picture.h"

namespace fotorake
{

// A corpus of broken pictures: every format cut short at several points, headers that claim absurd
// sizes, wrong signatures, random bytes. `expected` is the one result a case must give, when there is one.
struct BrokenPicture
{
    std::string name;
    std::string bytes;
    std::optional<DecodeResult> expected;
};

[[nodiscard]] std::vector<BrokenPicture> BrokenPictures();

} // namespace fotorake
