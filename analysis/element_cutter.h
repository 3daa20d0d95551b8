#pragma once

#include <string>

#include "analysis/page_buffer.h"

namespace fotorake
{

// Cut the body of a script, form or select element out of the page, starting at pos (the first byte of
// the body): the body and its closing tag are removed, nested elements of the same name are counted,
// and an element that is never closed runs to the end. pos is left where the body began; the body is
// returned (empty when it has no bytes). The script cutter passes over comments and strings, so that a
// "</script>" inside a string does not end the element.
[[nodiscard]] std::string CutScriptBody(PageBuffer& page, int& pos);
[[nodiscard]] std::string CutFormBody(PageBuffer& page, int& pos);
[[nodiscard]] std::string CutSelectBody(PageBuffer& page, int& pos);

} // namespace fotorake
