#pragma once

namespace fotorake
{

class DomTree;
class EntryList;

// Remembers the link that every element of the document has now: called once the page's own markup
// is parsed, so that the walk leaves out what the page wrote and the scripts left as it was.
void NotePageLinks(DomTree& tree);
// Adds an entry for every link of the document, in document order: anchors, areas and link elements
// by "href", pictures, frames and inline frames by "src"; with the element's tag name in capitals and
// its text. An element of the page's markup counts only once its link differs from the page's.
void CollectLinks(const DomTree& tree, EntryList& entries);

} // namespace fotorake
