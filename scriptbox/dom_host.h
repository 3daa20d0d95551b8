#pragma once

#include <QJSValue>
#include <QObject>
#include <QSet>
#include <QString>

#include "scriptbox/cookie_jar.h"

class QJSEngine;

namespace fotorake
{

class DomTree;
class EntryList;
class FetchQueue;
class TextCodec;
class TimerQueue;

// What the page's JavaScript objects (built by the DOM prelude) ask of the document. Nodes travel as
// their numbers; every call checks them, so a script can pass anything without harm. Markup that scripts
// write is gathered and parsed when the script ends or when a script next looks at the document, so
// that a tag written in pieces arrives whole.
class DomHost : public QObject
{
    Q_OBJECT

public:
    DomHost(QJSEngine& engine, DomTree& tree, EntryList& entries, TimerQueue& timers, FetchQueue& fetches,
            const TextCodec& codec);

    // Written markup goes after this script element until EndScript; outside scripts it goes to the
    // end of the body, where an open document's writes land.
    void BeginScript(int script);
    void EndScript();
    // Parses and places what was written since the last call.
    void Flush();
    // Makes the names of the elements under root reachable as globals (through the prelude's sink).
    void AnnounceNames(int root);
    // Lets go of the JavaScript values held for the page, before its engine goes.
    void Release();

    // Node kinds as the DOM numbers them: 1 element, 3 text, 9 document, 0 no such node.
    Q_INVOKABLE int kind(int id);
    Q_INVOKABLE QString tag(int id);
    Q_INVOKABLE int version();
    Q_INVOKABLE QJSValue attr(int id, const QString& name);
    Q_INVOKABLE void setAttr(int id, const QString& name, const QString& value);
    Q_INVOKABLE void removeAttr(int id, const QString& name);
    Q_INVOKABLE QJSValue find(const QString& kind, int root, const QString& argument);
    Q_INVOKABLE int parent(int id);
    // The neighbour before (direction < 0) or after a node, or its first (0) child; -1 for none.
    Q_INVOKABLE int neighbour(int id, int direction);
    Q_INVOKABLE int lastChild(int id);
    Q_INVOKABLE QString text(int id);
    Q_INVOKABLE QString textContent(int id);
    Q_INVOKABLE void setText(int id, const QString& text);
    Q_INVOKABLE QString html(int id);
    Q_INVOKABLE void setHtml(int id, const QString& markup);
    Q_INVOKABLE int createElement(const QString& name);
    Q_INVOKABLE int createText(const QString& text);
    Q_INVOKABLE bool insertBefore(int parent, int child, int reference);
    Q_INVOKABLE void remove(int id);
    Q_INVOKABLE QString value(int id);
    Q_INVOKABLE void setValue(int id, const QString& value);
    Q_INVOKABLE int selectedIndex(int id);
    Q_INVOKABLE void setSelectedIndex(int id, int index);
    Q_INVOKABLE void setSelected(int id, bool selected);
    Q_INVOKABLE int formOf(int id);
    Q_INVOKABLE void write(const QString& markup);
    Q_INVOKABLE void navigate(const QString& url);
    Q_INVOKABLE void submit(int form);
    Q_INVOKABLE QString cookie();
    Q_INVOKABLE void setCookie(const QString& assignment);
    Q_INVOKABLE int addTimer(const QJSValue& callback, double delay, bool repeat, const QJSValue& arguments);
    Q_INVOKABLE void clearTimer(int id);
    // A fetch or XMLHttpRequest of the page: its number, which its answer comes back with, or -1 when
    // it fails at once as a network error.
    Q_INVOKABLE int requestFetch(const QString& method, const QString& url);
    Q_INVOKABLE void setNameSink(const QJSValue& sink);

private:
    [[nodiscard]] QJSValue Ids(const std::vector<int>& ids);
    [[nodiscard]] bool IsElement(int id) const;
    void Place(const std::vector<int>& nodes);
    [[nodiscard]] int FallbackParent() const;

    QJSEngine& engine_;
    DomTree& tree_;
    EntryList& entries_;
    TimerQueue& timers_;
    FetchQueue& fetches_;
    const TextCodec& codec_;
    CookieJar cookies_;
    QJSValue nameSink_;
    QSet<QString> announced_;
    QString pendingWrite_;
    int writeAnchor_ = -1;
};

} // namespace fotorake
