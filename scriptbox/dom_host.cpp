#include "scriptbox/dom_host.h"

#include <array>

#include <QJSEngine>

#include "scriptbox/dom_text.h"
#include "scriptbox/dom_tree.h"
#include "scriptbox/entry_list.h"
#include "scriptbox/fetch_queue.h"
#include "scriptbox/form_fields.h"
#include "scriptbox/form_submission.h"
#include "scriptbox/markup_parser.h"
#include "scriptbox/timer_queue.h"

namespace fotorake
{

namespace
{
// Written markup is parsed at least once per megabyte, so a script that writes in a loop without
// looking never holds more than that unparsed.
constexpr qsizetype kMaxPendingWrite = 1 << 20;

// Elements that old pages reach by their name as a global variable (any element also by its id).
bool NamedAsGlobal(const QString& tag)
{
    static const std::array<QString, 8> kTags = {"applet", "embed", "form",   "frame",
                                                 "iframe", "img",   "object", "select"};
    return std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

// Elements that old pages reach as document.<name>.
bool NamedOnDocument(const QString& tag)
{
    return tag == u"form" || tag == u"img" || tag == u"embed" || tag == u"object" || tag == u"applet";
}
} // namespace

DomHost::DomHost(QJSEngine& engine, DomTree& tree, EntryList& entries, TimerQueue& timers, FetchQueue& fetches,
                 const TextCodec& codec)
    : engine_(engine), tree_(tree), entries_(entries), timers_(timers), fetches_(fetches), codec_(codec)
{
}

void DomHost::BeginScript(int script)
{
    Flush();
    writeAnchor_ = script;
}

void DomHost::EndScript()
{
    Flush();
    writeAnchor_ = -1;
}

void DomHost::Flush()
{
    if (pendingWrite_.isEmpty())
        return;
    const QString markup = std::move(pendingWrite_);
    pendingWrite_.clear();
    Place(ParseFragment(tree_, markup));
}

void DomHost::AnnounceNames(int root)
{
    if (nameSink_.isUndefined() || !tree_.Valid(root))
        return;
    QStringList names;
    const auto consider = [&](int id)
    {
        const DomNode& node = tree_.Node(id);
        if (node.kind != DomKind::Element)
            return;
        for (const auto& [attribute, value] : node.attributes)
        {
            const bool exposed = attribute == u"id" || (attribute == u"name" && NamedAsGlobal(node.name));
            if (exposed && !value.isEmpty() && !announced_.contains(value))
            {
                announced_.insert(value);
                names.append(value);
            }
        }
    };
    for (int id = root; id != -1; id = tree_.Next(id, root))
        consider(id);
    if (!names.isEmpty())
        nameSink_.call({engine_.toScriptValue(names)});
}

void DomHost::Release()
{
    nameSink_ = QJSValue();
}

int DomHost::kind(int id)
{
    Flush();
    if (!tree_.Valid(id))
        return 0;
    switch (tree_.Node(id).kind)
    {
    case DomKind::Document:
        return 9;
    case DomKind::Element:
        return 1;
    case DomKind::Text:
        return 3;
    }
    return 0;
}

QString DomHost::tag(int id)
{
    Flush();
    if (!tree_.Valid(id))
        return QString();
    const DomNode& node = tree_.Node(id);
    return node.kind == DomKind::Element ? node.name
           : node.kind == DomKind::Text  ? QStringLiteral("#text")
                                         : QStringLiteral("#document");
}

int DomHost::version()
{
    Flush();
    // Page scripts only compare versions; the low bits change with every edit.
    return static_cast<int>(tree_.Version() & 0x3FFFFFFF);
}

QJSValue DomHost::attr(int id, const QString& name)
{
    Flush();
    const auto value = tree_.Attribute(id, name.toLower());
    return value ? QJSValue(*value) : QJSValue(QJSValue::NullValue);
}

void DomHost::setAttr(int id, const QString& name, const QString& value)
{
    Flush();
    if (!IsElement(id) || name.isEmpty())
        return;
    tree_.SetAttribute(id, name, value);
    const QString key = name.toLower();
    if ((key == u"id" || key == u"name") && tree_.IsAttached(id))
        AnnounceNames(id);
}

void DomHost::removeAttr(int id, const QString& name)
{
    Flush();
    tree_.RemoveAttribute(id, name);
}

QJSValue DomHost::find(const QString& kind, int root, const QString& argument)
{
    Flush();
    if (!tree_.Valid(root))
        return Ids({});
    std::vector<int> found;
    const auto matching = [&](auto&& predicate)
    {
        for (const int id : tree_.Elements(root))
        {
            if (predicate(id))
                found.push_back(id);
        }
    };
    const auto attributeIs = [&](int id, QStringView attribute) { return tree_.Attribute(id, attribute) == argument; };
    if (kind == u"all")
        found = tree_.Elements(root);
    else if (kind == u"tag")
        found = argument == u"*" ? tree_.Elements(root) : tree_.Elements(root, argument.toLower());
    else if (kind == u"children" || kind == u"nodes")
    {
        for (int id = tree_.Node(root).firstChild; id != -1; id = tree_.Node(id).next)
        {
            if (kind == u"nodes" || tree_.Node(id).kind == DomKind::Element)
                found.push_back(id);
        }
    }
    else if (kind == u"name")
        matching([&](int id) { return attributeIs(id, u"name"); });
    else if (kind == u"id")
    {
        matching([&](int id) { return attributeIs(id, u"id"); });
        found.resize(std::min<std::size_t>(found.size(), 1));
    }
    else if (kind == u"links")
        matching(
            [&](int id)
            { return (tree_.IsElement(id, u"a") || tree_.IsElement(id, u"area")) && tree_.HasAttribute(id, u"href"); });
    else if (kind == u"anchors")
        matching([&](int id) { return tree_.IsElement(id, u"a") && tree_.HasAttribute(id, u"name"); });
    else if (kind == u"frames")
        matching([&](int id) { return tree_.IsElement(id, u"frame") || tree_.IsElement(id, u"iframe"); });
    else if (kind == u"controls")
        found = FormControls(tree_, root);
    else if (kind == u"options")
        found = SelectOptions(tree_, root);
    else if (kind == u"global")
        matching(
            [&](int id)
            { return attributeIs(id, u"id") || (NamedAsGlobal(tree_.Node(id).name) && attributeIs(id, u"name")); });
    else if (kind == u"document")
        matching(
            [&](int id)
            { return NamedOnDocument(tree_.Node(id).name) && (attributeIs(id, u"name") || attributeIs(id, u"id")); });
    return Ids(found);
}

int DomHost::parent(int id)
{
    Flush();
    return tree_.Valid(id) ? tree_.Node(id).parent : -1;
}

int DomHost::neighbour(int id, int direction)
{
    Flush();
    if (!tree_.Valid(id))
        return -1;
    const DomNode& node = tree_.Node(id);
    return direction < 0 ? node.previous : direction > 0 ? node.next : node.firstChild;
}

int DomHost::lastChild(int id)
{
    Flush();
    return tree_.Valid(id) ? tree_.Node(id).lastChild : -1;
}

QString DomHost::text(int id)
{
    Flush();
    return tree_.Valid(id) ? InnerText(tree_, id) : QString();
}

QString DomHost::textContent(int id)
{
    Flush();
    if (!tree_.Valid(id))
        return QString();
    return tree_.Node(id).kind == DomKind::Text ? tree_.Node(id).data : TextContent(tree_, id);
}

void DomHost::setText(int id, const QString& text)
{
    Flush();
    if (!tree_.Valid(id) || id == DomTree::kDocument)
        return;
    if (tree_.Node(id).kind == DomKind::Text)
    {
        tree_.SetData(id, text);
        return;
    }
    tree_.RemoveChildren(id);
    tree_.InsertBefore(id, tree_.CreateText(text), -1);
}

QString DomHost::html(int id)
{
    Flush();
    return InnerHtml(tree_, id);
}

void DomHost::setHtml(int id, const QString& markup)
{
    Flush();
    if (!IsElement(id))
        return;
    tree_.RemoveChildren(id);
    for (const int node : ParseFragment(tree_, markup))
    {
        // Scripts that arrive through innerHTML never run, as in browsers.
        for (int inside = node; inside != -1; inside = tree_.Next(inside, node))
        {
            if (tree_.IsElement(inside, u"script"))
                tree_.MarkScriptStarted(inside);
        }
        tree_.InsertBefore(id, node, -1);
    }
    if (tree_.IsAttached(id))
        AnnounceNames(id);
}

int DomHost::createElement(const QString& name)
{
    Flush();
    const QString trimmed = name.trimmed();
    // Old pages create named fields the way one browser allowed: createElement("<input name=x>").
    if (trimmed.startsWith(u'<'))
    {
        for (const int node : ParseFragment(tree_, trimmed))
        {
            if (tree_.Node(node).kind == DomKind::Element)
            {
                tree_.MarkScriptStarted(node);
                return node;
            }
        }
        return -1;
    }
    if (trimmed.isEmpty())
        return -1;
    return tree_.CreateElement(trimmed);
}

int DomHost::createText(const QString& text)
{
    return tree_.CreateText(text);
}

bool DomHost::insertBefore(int parent, int child, int reference)
{
    Flush();
    if (!tree_.InsertBefore(parent, child, reference))
        return false;
    if (tree_.IsAttached(child))
        AnnounceNames(child);
    return true;
}

void DomHost::remove(int id)
{
    Flush();
    tree_.Detach(id);
}

QString DomHost::value(int id)
{
    Flush();
    return IsElement(id) ? ControlValue(tree_, id) : QString();
}

void DomHost::setValue(int id, const QString& value)
{
    Flush();
    if (IsElement(id))
        SetControlValue(tree_, id, value);
}

int DomHost::selectedIndex(int id)
{
    Flush();
    return tree_.IsElement(id, u"select") ? SelectedIndex(tree_, id) : -1;
}

void DomHost::setSelectedIndex(int id, int index)
{
    Flush();
    if (tree_.IsElement(id, u"select"))
        SetSelectedIndex(tree_, id, index);
}

void DomHost::setSelected(int id, bool selected)
{
    Flush();
    if (tree_.IsElement(id, u"option"))
        SetOptionSelected(tree_, id, selected);
}

int DomHost::formOf(int id)
{
    Flush();
    return tree_.Ancestor(id, u"form");
}

void DomHost::write(const QString& markup)
{
    pendingWrite_ += markup;
    if (pendingWrite_.size() > kMaxPendingWrite)
        Flush();
}

void DomHost::navigate(const QString& url)
{
    entries_.AddNavigation(url, QString());
}

void DomHost::submit(int form)
{
    Flush();
    if (!tree_.IsElement(form, u"form"))
        return;
    const FormNavigation navigation = BuildFormSubmission(tree_, form, codec_);
    entries_.AddNavigation(navigation.url, navigation.postData);
}

QString DomHost::cookie()
{
    return cookies_.Cookies();
}

void DomHost::setCookie(const QString& assignment)
{
    cookies_.Set(assignment);
}

int DomHost::addTimer(const QJSValue& callback, double delay, bool repeat, const QJSValue& arguments)
{
    QJSValueList list;
    const int count = arguments.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < count; ++i)
        list.append(arguments.property(static_cast<quint32>(i)));
    return timers_.Add(callback, delay, repeat, list);
}

void DomHost::clearTimer(int id)
{
    timers_.Clear(id);
}

int DomHost::requestFetch(const QString& method, const QString& url)
{
    return fetches_.Ask(method, url);
}

void DomHost::setNameSink(const QJSValue& sink)
{
    if (sink.isCallable())
        nameSink_ = sink;
}

QJSValue DomHost::Ids(const std::vector<int>& ids)
{
    QJSValue array = engine_.newArray(static_cast<uint>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i)
        array.setProperty(static_cast<quint32>(i), ids[i]);
    return array;
}

bool DomHost::IsElement(int id) const
{
    return tree_.Valid(id) && tree_.Node(id).kind == DomKind::Element;
}

void DomHost::Place(const std::vector<int>& nodes)
{
    const bool afterScript = tree_.Valid(writeAnchor_) && tree_.IsAttached(writeAnchor_);
    const int parent = afterScript ? -1 : FallbackParent();
    for (const int node : nodes)
    {
        if (afterScript)
        {
            tree_.InsertAfter(writeAnchor_, node);
            writeAnchor_ = node;
        }
        else
            tree_.InsertBefore(parent, node, -1);
        AnnounceNames(node);
    }
}

int DomHost::FallbackParent() const
{
    if (const int body = tree_.FirstElement(u"body"); body != -1)
        return body;
    if (const int root = tree_.FirstElement(u"html"); root != -1)
        return root;
    return DomTree::kDocument;
}

} // namespace fotorake
