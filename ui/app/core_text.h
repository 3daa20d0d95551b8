#pragma once

#include <string_view>

#include <QString>

namespace fotorake
{

// A message made by the core, in the user's language: its pattern is translated in the context
// "CoreText" and its values put back as they were. A text that no core pattern makes comes back as it is.
// Line ends are "\n".
[[nodiscard]] QString CoreText(std::string_view text);

} // namespace fotorake
