#pragma once

#include <filesystem>

namespace fotorake
{

// Where the picture decoder helper is: $FOTORAKE_DECODER when set; else fotorake-decoder beside the running
// program, or in the decoder folder next to the program's folder, as in the build tree.
[[nodiscard]] std::filesystem::path DecoderProgram();

} // namespace fotorake
