#pragma once

class DomTree;
class EntryList;

// Adds an entry for every link of the document, in document order: anchors, areas and link elements
// by "href", pictures, frames and inline frames by "src"; with the element's tag name in capitals and
// its text.
void CollectLinks(const DomTree& tree, EntryList& entries);
