#pragma once

#include <vector>

#include <QString>

namespace fotorake
{

class DomTree;

// Once per process, before the first parse: the parser loads nothing from outside the text it is given
// and reports nothing.
void InitMarkupParser();
// Parses a whole document under the tree's empty document node; it gets a root, head and body in any case.
void ParseDocument(DomTree& tree, const QString& markup);
// Builds the document of a page from its markup and its scripted document: the page's elements with
// what the scripted document brings in their place left out (its scripts, forms, lists and fields, and
// the handler attributes it runs as scripts), then the scripted document at the end of the body. The
// page's links are noted as written (NotePageLinks).
void ParsePage(DomTree& tree, const QString& markup, const QString& scriptedDocument);
// Parses markup that a script writes or assigns; returns its top-level nodes, not yet placed anywhere.
[[nodiscard]] std::vector<int> ParseFragment(DomTree& tree, const QString& markup);

} // namespace fotorake
