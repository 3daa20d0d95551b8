#pragma once

#include <string>

namespace fotorake
{

// Decodes the character references of an attribute value in place, as a browser does before it resolves
// the value as a link: "&#N;" and "&#xN;" (the semicolon may be left out), and the named references of
// HTML 4 plus "&apos;" and the upper-case "&AMP;", "&LT;", "&GT;", "&QUOT;". Without its semicolon a
// name is decoded only for amp, lt, gt and quot, and only when neither a letter, a digit nor '=' follows
// ("?a=1&copy=2" is a query, not a copyright sign). Characters are written as UTF-8; anything else stays
// as it is.
void DecodeCharacterReferences(std::string& value);

} // namespace fotorake
