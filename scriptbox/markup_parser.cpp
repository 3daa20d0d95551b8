#include "scriptbox/markup_parser.h"

#include <memory>
#include <utility>

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include "scriptbox/dom_tree.h"
#include "scriptbox/link_walk.h"

namespace fotorake
{

namespace
{
struct XmlDocFree
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// Recovery keeps broken markup, as browsers do; with it a script body ends only at its own end tag.
constexpr int kParseOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD;

void IgnoreMessage(void*, const char*, ...) {}
void IgnoreError(void*, xmlError*) {}
xmlParserInputPtr RefuseExternal(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

XmlDocPtr Parse(const QString& markup)
{
    const QByteArray bytes = markup.toUtf8();
    return XmlDocPtr(
        htmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "about:blank", "UTF-8", kParseOptions));
}

QString FromXml(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

bool Named(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Which of the page's own nodes are copied: all of them, or (for a page whose scripted document is
// added) all but what that document brings.
enum class Source
{
    Whole,
    PageWithoutScripted,
};

bool BroughtByScriptedDocument(const xmlNode* node)
{
    for (const char* name : {"script", "noscript", "form", "select", "input"})
    {
        if (Named(node, name))
            return true;
    }
    return false;
}

bool IsHandlerAttribute(const xmlAttr* attribute)
{
    return xmlStrncasecmp(attribute->name, reinterpret_cast<const xmlChar*>("on"), 2) == 0;
}

// A node of ours for one libxml2 node; -1 for what a document does not keep (comments, doctype) and
// what the source leaves out.
int Convert(DomTree& tree, xmlNode* node, Source source)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
        return tree.CreateText(FromXml(node->content));
    if (node->type != XML_ELEMENT_NODE || (source == Source::PageWithoutScripted && BroughtByScriptedDocument(node)))
        return -1;
    const int id = tree.CreateElement(FromXml(node->name));
    for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
    {
        if (source == Source::PageWithoutScripted && IsHandlerAttribute(attribute))
            continue;
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
        tree.SetAttribute(id, FromXml(attribute->name), value != nullptr ? FromXml(value) : QString());
        xmlFree(value);
    }
    return id;
}

// Copies one node with its subtree as the last child of `into`.
void CopySubtree(DomTree& tree, xmlNode* top, int into, Source source = Source::Whole)
{
    const int topId = Convert(tree, top, source);
    if (topId < 0)
        return;
    tree.InsertBefore(into, topId, -1);
    std::vector<std::pair<xmlNode*, int>> pending{{top->type == XML_ELEMENT_NODE ? top->children : nullptr, topId}};
    while (!pending.empty())
    {
        auto [node, parent] = pending.back();
        if (node == nullptr)
        {
            pending.pop_back();
            continue;
        }
        pending.back().first = node->next;
        const int id = Convert(tree, node, source);
        if (id < 0)
            continue;
        tree.InsertBefore(parent, id, -1);
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr)
            pending.emplace_back(node->children, id);
    }
}

void CopyChildren(DomTree& tree, xmlNode* parent, int into)
{
    for (xmlNode* child = parent->children; child != nullptr; child = child->next)
        CopySubtree(tree, child, into);
}

// Parses a whole document under the tree's empty document node, with its root, head and body in any case.
void ParseWhole(DomTree& tree, const QString& markup, Source source)
{
    if (const XmlDocPtr document = Parse(markup); document != nullptr)
    {
        for (xmlNode* child = document->children; child != nullptr; child = child->next)
            CopySubtree(tree, child, DomTree::kDocument, source);
    }
    // Like a browser's, the document always has its root, head and body, whatever the markup left out.
    int root = tree.FirstElement(u"html");
    if (root == -1)
    {
        root = tree.CreateElement(QStringLiteral("html"));
        tree.InsertBefore(DomTree::kDocument, root, -1);
    }
    if (tree.FirstElement(u"head") == -1)
        tree.InsertBefore(root, tree.CreateElement(QStringLiteral("head")), tree.Node(root).firstChild);
    if (tree.FirstElement(u"body") == -1)
        tree.InsertBefore(root, tree.CreateElement(QStringLiteral("body")), -1);
}
} // namespace

void InitMarkupParser()
{
    xmlInitParser();
    xmlSetExternalEntityLoader(RefuseExternal);
    xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
    xmlSetStructuredErrorFunc(nullptr, IgnoreError);
}

void ParseDocument(DomTree& tree, const QString& markup)
{
    ParseWhole(tree, markup, Source::Whole);
}

void ParsePage(DomTree& tree, const QString& markup, const QString& scriptedDocument)
{
    ParseWhole(tree, markup, Source::PageWithoutScripted);
    NotePageLinks(tree);
    const int body = tree.FirstElement(u"body");
    for (const int node : ParseFragment(tree, scriptedDocument))
        tree.InsertBefore(body, node, -1);
}

std::vector<int> ParseFragment(DomTree& tree, const QString& markup)
{
    std::vector<int> nodes;
    if (markup.isEmpty())
        return nodes;
    // Opening the body first keeps text and scripts where they were written instead of in an implied
    // paragraph or the head.
    const XmlDocPtr document = Parse(QStringLiteral("<html><body>") + markup);
    xmlNode* root = document != nullptr ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr)
        return nodes;
    const int holder = tree.CreateElement(QStringLiteral("body"));
    for (xmlNode* child = root->children; child != nullptr; child = child->next)
    {
        if (Named(child, "head") || Named(child, "body"))
            CopyChildren(tree, child, holder);
        else
            CopySubtree(tree, child, holder);
    }
    for (int node = tree.Node(holder).firstChild; node != -1; node = tree.Node(node).next)
        nodes.push_back(node);
    tree.RemoveChildren(holder);
    return nodes;
}

} // namespace fotorake
