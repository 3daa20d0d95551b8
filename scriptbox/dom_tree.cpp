/*
 * Keeps one page's nodes in a vector whose indices are their ids. Nodes are only appended, so an
 * id stays valid after its node leaves the tree. Structure lives in the parent, first and last
 * child, and previous and next links, which InsertBefore and Detach update on both sides.
 * Structural, attribute and text edits call Changed to bump the version, while MarkScriptStarted
 * and SetPageLink do not.
 */
#include "scriptbox/dom_tree.h"

namespace fotorake
{

DomTree::DomTree()
{
    // Node 0 is the document, matching kDocument; it has no parent, so Detach never moves it.
    DomNode document;
    document.kind = DomKind::Document;
    nodes_.push_back(std::move(document));
}

int DomTree::CreateElement(const QString& name)
{
    DomNode node;
    // Tag names are stored lower-cased; the new node stays detached until it is inserted.
    node.name = name.toLower();
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size() - 1);
}

int DomTree::CreateText(const QString& data)
{
    DomNode node;
    node.kind = DomKind::Text;
    node.data = data;
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size() - 1);
}

bool DomTree::IsElement(int id, QStringView name) const
{
    return Valid(id) && Node(id).kind == DomKind::Element && Node(id).name == name;
}

bool DomTree::InsertBefore(int parent, int child, int reference)
{
    // Contains(child, parent) is also true when parent equals child, so putting a node into itself
    // and putting it into its own subtree are both refused.
    if (!Valid(parent) || !Valid(child) || child == kDocument || Node(parent).kind == DomKind::Text ||
        Contains(child, parent))
        return false;
    if (reference != -1 && (!Valid(reference) || Node(reference).parent != parent || reference == child))
        return false;
    // Detaching first unlinks child from its old place, and fixes up a reference that was its
    // sibling, before the new links are written.
    Detach(child);
    DomNode& node = Mutable(child);
    DomNode& container = Mutable(parent);
    node.parent = parent;
    if (reference == -1)
    {
        node.previous = container.lastChild;
        node.next = -1;
        if (container.lastChild != -1)
            Mutable(container.lastChild).next = child;
        else
            container.firstChild = child;
        container.lastChild = child;
    }
    else
    {
        DomNode& after = Mutable(reference);
        node.previous = after.previous;
        node.next = reference;
        if (after.previous != -1)
            Mutable(after.previous).next = child;
        else
            container.firstChild = child;
        // Inserting before an existing child leaves the container's lastChild unchanged.
        after.previous = child;
    }
    Changed();
    return true;
}

bool DomTree::InsertAfter(int anchor, int child)
{
    if (!Valid(anchor) || Node(anchor).parent == -1)
        return false;
    // Anchor's next sibling, or -1 when anchor is last, becomes the reference, so after the last
    // child means appending.
    return InsertBefore(Node(anchor).parent, child, Node(anchor).next);
}

void DomTree::Detach(int id)
{
    if (!Valid(id) || Node(id).parent == -1)
        return;
    DomNode& node = Mutable(id);
    DomNode& parent = Mutable(node.parent);
    if (node.previous != -1)
        Mutable(node.previous).next = node.next;
    else
        parent.firstChild = node.next;
    if (node.next != -1)
        Mutable(node.next).previous = node.previous;
    else
        parent.lastChild = node.previous;
    // The detached node keeps its children, so a script can re-insert the whole subtree later.
    node.parent = node.previous = node.next = -1;
    Changed();
}

void DomTree::RemoveChildren(int id)
{
    while (Valid(id) && Node(id).firstChild != -1)
        Detach(Node(id).firstChild);
}

std::optional<QString> DomTree::Attribute(int id, QStringView name) const
{
    if (!Valid(id))
        return std::nullopt;
    for (const auto& [key, value] : Node(id).attributes)
    {
        // Names are compared exactly against the lower-cased stored names, so a caller must pass a
        // lower-case name to find one.
        if (key == name)
            return value;
    }
    return std::nullopt;
}

void DomTree::SetAttribute(int id, const QString& name, const QString& value)
{
    if (!Valid(id) || Node(id).kind != DomKind::Element)
        return;
    const QString key = name.toLower();
    auto& attributes = Mutable(id).attributes;
    Changed();
    // An existing name keeps its position and gets the new value; a new one is appended,
    // preserving markup order.
    for (auto& [existing, existingValue] : attributes)
    {
        if (existing == key)
        {
            existingValue = value;
            return;
        }
    }
    attributes.emplace_back(key, value);
}

void DomTree::RemoveAttribute(int id, QStringView name)
{
    if (!Valid(id))
        return;
    auto& attributes = Mutable(id).attributes;
    const QString key = name.toString().toLower();
    std::erase_if(attributes, [&](const auto& attribute) { return attribute.first == key; });
    Changed();
}

void DomTree::SetData(int id, const QString& data)
{
    if (!Valid(id) || Node(id).kind != DomKind::Text)
        return;
    Mutable(id).data = data;
    Changed();
}

void DomTree::MarkScriptStarted(int id)
{
    if (Valid(id))
        Mutable(id).scriptStarted = true;
}

void DomTree::SetPageLink(int id, const QString& link)
{
    if (Valid(id))
        Mutable(id).pageLink = link;
}

int DomTree::Next(int id, int root) const
{
    if (!Valid(id))
        return -1;
    if (Node(id).firstChild != -1)
        return Node(id).firstChild;
    return NextSkippingChildren(id, root);
}

int DomTree::NextSkippingChildren(int id, int root) const
{
    // Climbs from id towards root, returning the first next sibling found; root's own siblings are
    // never reached. With root R holding A (whose child is B) and then C, Next steps R, A, B, C
    // and then returns -1.
    for (int current = id; Valid(current) && current != root; current = Node(current).parent)
    {
        if (Node(current).next != -1)
            return Node(current).next;
    }
    return -1;
}

bool DomTree::Contains(int ancestor, int id) const
{
    for (int current = id; Valid(current); current = Node(current).parent)
    {
        if (current == ancestor)
            return true;
    }
    return false;
}

int DomTree::Ancestor(int id, QStringView name) const
{
    // The search starts at the parent, so id itself never matches.
    for (int current = Valid(id) ? Node(id).parent : -1; Valid(current); current = Node(current).parent)
    {
        if (IsElement(current, name))
            return current;
    }
    return -1;
}

std::vector<int> DomTree::Elements(int root, QStringView name) const
{
    std::vector<int> found;
    // Starting from Next(root, root) leaves root itself out; an empty name matches every element.
    for (int id = Next(root, root); id != -1; id = Next(id, root))
    {
        if (Node(id).kind == DomKind::Element && (name.isEmpty() || Node(id).name == name))
            found.push_back(id);
    }
    return found;
}

int DomTree::FirstElement(QStringView name) const
{
    for (int id = Next(kDocument); id != -1; id = Next(id))
    {
        if (IsElement(id, name))
            return id;
    }
    return -1;
}

} // namespace fotorake
