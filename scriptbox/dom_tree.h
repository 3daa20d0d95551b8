#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringView>

namespace fotorake
{

enum class DomKind : std::uint8_t
{
    Document,
    Element,
    Text
};

struct DomNode
{
    DomKind kind = DomKind::Element;
    QString name;                                        // element: its tag name in lower case
    QString data;                                        // text node: its text
    std::vector<std::pair<QString, QString>> attributes; // names in lower case, in markup order
    int parent = -1;
    int firstChild = -1;
    int lastChild = -1;
    int previous = -1;
    int next = -1;
    bool scriptStarted = false; // a script element that ran, or that must never run
    // An element written in the page's markup: the link it had there (empty when it had none).
    std::optional<QString> pageLink;
};

// The document of one page: nodes addressed by a number that stays valid for the document's life, so
// that scripts can hold on to removed elements. Every change bumps Version(), which live collections
// compare against. Walks are iterative: scripts can build trees deeper than any stack.
class DomTree
{
public:
    static constexpr int kDocument = 0;

    DomTree();

    [[nodiscard]] int CreateElement(const QString& name);
    [[nodiscard]] int CreateText(const QString& data);

    [[nodiscard]] bool Valid(int id) const { return id >= 0 && static_cast<std::size_t>(id) < nodes_.size(); }
    [[nodiscard]] const DomNode& Node(int id) const { return nodes_[static_cast<std::size_t>(id)]; }
    [[nodiscard]] bool IsElement(int id, QStringView name) const;

    // Inserts child (taken out of its old place) under parent before reference, or last when reference
    // is -1. Refused when it would put a node inside itself, under a text node, or reference is not a
    // child of parent.
    bool InsertBefore(int parent, int child, int reference);
    // Inserts child right after anchor, under anchor's parent.
    bool InsertAfter(int anchor, int child);
    void Detach(int id);
    void RemoveChildren(int id);

    [[nodiscard]] std::optional<QString> Attribute(int id, QStringView name) const;
    [[nodiscard]] bool HasAttribute(int id, QStringView name) const { return Attribute(id, name).has_value(); }
    void SetAttribute(int id, const QString& name, const QString& value);
    void RemoveAttribute(int id, QStringView name);
    void SetData(int id, const QString& data);
    void MarkScriptStarted(int id);
    void SetPageLink(int id, const QString& link);

    // The node after id in document order, staying inside root; -1 at the end.
    [[nodiscard]] int Next(int id, int root = kDocument) const;
    // The first node after id's subtree, staying inside root; -1 at the end.
    [[nodiscard]] int NextSkippingChildren(int id, int root = kDocument) const;
    [[nodiscard]] bool Contains(int ancestor, int id) const;
    [[nodiscard]] bool IsAttached(int id) const { return Contains(kDocument, id); }
    // The nearest ancestor element with that tag name, or -1.
    [[nodiscard]] int Ancestor(int id, QStringView name) const;
    // Elements below root in document order, optionally only those with one tag name.
    [[nodiscard]] std::vector<int> Elements(int root, QStringView name = {}) const;
    [[nodiscard]] int FirstElement(QStringView name) const;

    [[nodiscard]] std::uint64_t Version() const { return version_; }

private:
    DomNode& Mutable(int id) { return nodes_[static_cast<std::size_t>(id)]; }
    void Changed() { ++version_; }

    std::vector<DomNode> nodes_;
    std::uint64_t version_ = 0;
};

} // namespace fotorake
