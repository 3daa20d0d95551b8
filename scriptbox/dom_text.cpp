/*
 * Turns a subtree of a DomTree into strings: its raw text, the text a reader sees, and its markup.
 * Each walk is iterative, built on the tree's Next and NextSkippingChildren, and starts at the
 * first node below id, so id itself never contributes. Script and style elements are special in
 * two ways: InnerText skips their bodies and InnerHtml copies their text unescaped.
 */
#include "scriptbox/dom_text.h"

#include <algorithm>
#include <array>

#include "scriptbox/dom_tree.h"

namespace fotorake
{

namespace
{
bool IsVoidElement(const QString& name)
{
    // Elements that never get a closing tag in InnerHtml's output.
    static const std::array<QString, 15> kVoid = {"area",  "base", "br",   "col",   "embed",  "frame", "hr", "img",
                                                  "input", "link", "meta", "param", "source", "track", "wbr"};
    return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

// Elements whose edges separate words in the text a reader sees.
bool BreaksText(const QString& name)
{
    static const std::array<QString, 9> kBreaking = {"br", "div", "li", "option", "p", "table", "td", "th", "tr"};
    return std::find(kBreaking.begin(), kBreaking.end(), name) != kBreaking.end();
}

// Elements whose text children InnerHtml copies verbatim instead of escaping, and whose bodies
// InnerText skips.
bool IsRawText(const DomTree& tree, int id)
{
    return tree.IsElement(id, u"script") || tree.IsElement(id, u"style");
}

// Inside an attribute value only & and the double quote are escaped; in text only &, < and > are
// escaped. For example, a<b & "c" as text becomes a&lt;b &amp; "c".
QString EscapeText(const QString& text, bool inAttribute)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text)
    {
        if (c == u'&')
            escaped += u"&amp;";
        else if (c == u'<' && !inAttribute)
            escaped += u"&lt;";
        else if (c == u'>' && !inAttribute)
            escaped += u"&gt;";
        else if (c == u'"' && inAttribute)
            escaped += u"&quot;";
        else
            escaped += c;
    }
    return escaped;
}

void OpenTag(const DomNode& node, QString& out)
{
    out += u'<';
    out += node.name;
    // Attributes come out in stored order, each value always double-quoted.
    for (const auto& [name, value] : node.attributes)
    {
        out += u' ';
        out += name;
        out += QStringLiteral("=\"");
        out += EscapeText(value, true);
        out += u'"';
    }
    out += u'>';
}
} // namespace

QString TextContent(const DomTree& tree, int id)
{
    QString text;
    for (int node = tree.Next(id, id); node != -1; node = tree.Next(node, id))
    {
        if (tree.Node(node).kind == DomKind::Text)
            text += tree.Node(node).data;
    }
    return text;
}

QString InnerText(const DomTree& tree, int id, qsizetype limit)
{
    QString text;
    bool pendingSpace = false;
    // The limit is checked only between nodes, so one long text node can carry the result past it.
    for (int node = tree.Next(id, id); node != -1 && (limit < 0 || text.size() < limit);)
    {
        if (IsRawText(tree, node))
        {
            node = tree.NextSkippingChildren(node, id);
            continue;
        }
        const DomNode& current = tree.Node(node);
        // An element that breaks text adds one space where the walk enters it, which then merges
        // with any neighbouring white space.
        const QString piece = current.kind == DomKind::Text ? current.data
                              : BreaksText(current.name)    ? QStringLiteral(" ")
                                                            : QString();
        for (const QChar c : piece)
        {
            if (c.isSpace())
            {
                pendingSpace = true;
                continue;
            }
            // A space is written only before a visible character and never at the start, so
            // leading and trailing white space vanish: "  a \n b " gives "a b".
            if (pendingSpace && !text.isEmpty())
                text += u' ';
            pendingSpace = false;
            text += c;
        }
        node = tree.Next(node, id);
    }
    return text;
}

QString InnerHtml(const DomTree& tree, int id)
{
    QString html;
    if (!tree.Valid(id))
        return html;
    // Iterative walk: closing tags are written when the walk climbs out of an element.
    for (int node = tree.Node(id).firstChild; node != -1;)
    {
        const DomNode& current = tree.Node(node);
        if (current.kind == DomKind::Text)
            html += IsRawText(tree, current.parent) ? current.data : EscapeText(current.data, false);
        else
            OpenTag(current, html);
        if (current.kind == DomKind::Element && current.firstChild != -1)
        {
            node = current.firstChild;
            continue;
        }
        if (current.kind == DomKind::Element && !IsVoidElement(current.name))
            html += QStringLiteral("</") + current.name + u'>';
        // Climb until a node with a next sibling, closing each element left behind.
        while (node != id && tree.Node(node).next == -1)
        {
            node = tree.Node(node).parent;
            if (node != id)
                html += QStringLiteral("</") + tree.Node(node).name + u'>';
        }
        if (node == id)
            break;
        node = tree.Node(node).next;
    }
    return html;
}

} // namespace fotorake
