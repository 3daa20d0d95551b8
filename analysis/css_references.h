#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

// An address named in style sheet text: a url(...) value, or the sheet an @import brings in.
struct CssReference
{
    bool import = false;
    std::string url; // escapes decoded, surrounding white space trimmed
};

// The references of a style sheet text or a style attribute, in order. Comments are passed over, and so
// are strings outside url() and @import, so that `content: "url(x)"` names nothing. One pass over the
// text.
void FindCssReferences(std::string_view css, std::vector<CssReference>& into);

} // namespace fotorake
