#pragma once

#include <QString>

namespace fotorake
{

class DomTree;

// The text of an element's subtree: every text node as it stands (a script's source, a textarea's value).
[[nodiscard]] QString TextContent(const DomTree& tree, int id);
// The text a reader sees: runs of white space become one space, trimmed; script and style bodies are left
// out. With a limit the walk stops once that many characters are there.
[[nodiscard]] QString InnerText(const DomTree& tree, int id, qsizetype limit = -1);
// The markup of an element's children.
[[nodiscard]] QString InnerHtml(const DomTree& tree, int id);

} // namespace fotorake
