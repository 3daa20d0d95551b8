#pragma once

#include <filesystem>

namespace fotorake
{

// Where the script sandbox helper is: $FOTORAKE_SCRIPTBOX when set; else fotorake-scriptbox beside the
// running program, or in the scriptbox folder next to the program's folder, as in the build tree.
[[nodiscard]] std::filesystem::path ScriptboxProgram();

} // namespace fotorake
