#include "scriptbox/link_walk.h"

#include "scriptbox/dom_text.h"
#include "scriptbox/dom_tree.h"
#include "scriptbox/entry_list.h"

namespace fotorake
{

namespace
{
// Entries keep 64 characters of text; two more in case the last one is a surrogate pair.
constexpr qsizetype kTextLimit = 66;

// The attribute that holds an element's link, or nothing for elements that carry none.
const char16_t* LinkAttribute(const QString& tag)
{
    if (tag == u"a" || tag == u"area" || tag == u"link")
        return u"href";
    if (tag == u"img" || tag == u"frame" || tag == u"iframe")
        return u"src";
    return nullptr;
}
} // namespace

void NotePageLinks(DomTree& tree)
{
    for (int id = tree.Next(DomTree::kDocument); id != -1; id = tree.Next(id))
    {
        const DomNode& node = tree.Node(id);
        if (node.kind != DomKind::Element)
            continue;
        if (const char16_t* attribute = LinkAttribute(node.name))
            tree.SetPageLink(id, tree.Attribute(id, attribute).value_or(QString()).trimmed());
    }
}

void CollectLinks(const DomTree& tree, EntryList& entries)
{
    for (int id = tree.Next(DomTree::kDocument); id != -1 && !entries.Full(); id = tree.Next(id))
    {
        const DomNode& node = tree.Node(id);
        if (node.kind != DomKind::Element)
            continue;
        const char16_t* attribute = LinkAttribute(node.name);
        if (attribute == nullptr)
            continue;
        // Browsers strip surrounding white space from URLs before they use them.
        const QString url = tree.Attribute(id, attribute).value_or(QString()).trimmed();
        // The page's own links are the markup pass's; the scripts' part is what they changed.
        if (!url.isEmpty() && url != node.pageLink)
            entries.AddElementLink(node.name.toUpper(), url, InnerText(tree, id, kTextLimit));
    }
}

} // namespace fotorake
