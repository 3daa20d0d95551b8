#pragma once

#include <string>
#include <string_view>

namespace fotorake
{

// Text for an HTML page: & < > " ' become character references, so a value can stand in element
// text and in a quoted attribute alike.
[[nodiscard]] std::string HtmlEscape(std::string_view text);

// A JSON string literal, quotes included, that is safe inside a <script> element: everything outside
// printable ASCII is written as \uXXXX (bytes that are not UTF-8 as U+FFFD), and so are < > & so that
// no value can close the element or open a comment.
[[nodiscard]] std::string ScriptJsonString(std::string_view text);

} // namespace fotorake
