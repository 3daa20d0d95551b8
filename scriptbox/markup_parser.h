#pragma once

#include <vector>

#include <QString>

class DomTree;

// Once per process, before the first parse: the parser loads nothing from outside the text it is given
// and reports nothing.
void InitMarkupParser();
// Parses a whole document under the tree's empty document node; it gets a root, head and body in any case.
void ParseDocument(DomTree& tree, const QString& markup);
// Parses markup that a script writes or assigns; returns its top-level nodes, not yet placed anywhere.
[[nodiscard]] std::vector<int> ParseFragment(DomTree& tree, const QString& markup);
