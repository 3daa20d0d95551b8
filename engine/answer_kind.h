#pragma once

#include <string_view>

namespace fotorake
{

// What an answer is whose first bytes showed no picture kind: a page to analyse, a picture of a kind
// not known here (its Content-Type says image/*), or neither.
enum class AnswerKind
{
    Page,
    Picture,
    Other,
};

// A page is only what is HTML by its Content-Type (text/html, application/xhtml+xml) or, under any
// other type but image/*, by its first bytes: a document that opens with an HTML tag, a comment or an
// HTML doctype (after white space and an XML declaration), or that has an html, body or anchor tag
// early on. Anything else is never analysed for links.
[[nodiscard]] AnswerKind KindOfAnswer(std::string_view contentType, std::string_view firstBytes);

} // namespace fotorake
