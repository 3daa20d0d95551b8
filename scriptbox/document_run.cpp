#include "scriptbox/document_run.h"

#include <QCoreApplication>
#include <QStringList>

#include "scriptbox/dom_text.h"
#include "scriptbox/form_fields.h"
#include "scriptbox/link_walk.h"
#include "scriptbox/markup_parser.h"
#include "scriptbox/script_source.h"
#include "scriptbox/watchdog.h"

namespace fotorake
{

namespace
{
// Promise reactions queue further reactions; a chain longer than this within one settling is a page
// that never settles, and the watchdog ends it.
constexpr int kMaxReactionPasses = 1000;
} // namespace

DocumentRun::DocumentRun(Watchdog& watchdog, std::chrono::steady_clock::time_point deadline, DocumentLimits limits,
                         FetchChannel fetchChannel)
    : watchdog_(watchdog), deadline_(deadline), limits_(limits), fetchChannel_(std::move(fetchChannel))
{
    fetches_.Reset(limits_.maxFetches);
    delivered_.closed = [this] { return OutOfTime(); };
}

ScriptboxAnswer DocumentRun::Run(std::string_view document, std::string_view markup)
{
    watchdog_.Arm(&engine_, deadline_);
    if (markup.empty())
        ParseDocument(tree_, codec_.DecodeDocument(document));
    else
    {
        const auto [markupText, documentText] = codec_.DecodePage(markup, document);
        ParsePage(tree_, markupText, documentText);
    }
    InstallPrelude();
    host_.AnnounceNames(DomTree::kDocument);
    RunPendingScripts();
    Settle();
    FireLoad();
    RunUntilQuiet();
    ScrollToEnd();
    CollectLinks(tree_, entries_);
    FireSelects();
    CollectLinks(tree_, entries_);
    const bool expired = OutOfTime();
    watchdog_.Disarm();
    host_.Release();
    timers_.Reset();
    api_ = QJSValue();
    functionConstructor_ = QJSValue();
    return entries_.TakeAnswer(expired ? std::uint32_t{kScriptboxBudgetExceeded} : std::uint32_t{0});
}

bool DocumentRun::OutOfTime() const
{
    return watchdog_.Expired() || std::chrono::steady_clock::now() >= deadline_;
}

void DocumentRun::InstallPrelude()
{
    const QJSValue install = engine_.importModule(QStringLiteral(":/Fotorake/Scriptbox/dom_prelude.mjs"))
                                 .property(QStringLiteral("install"));
    QJSEngine::setObjectOwnership(&host_, QJSEngine::CppOwnership);
    // Taken before any page script runs, which could replace the global.
    functionConstructor_ = engine_.globalObject().property(QStringLiteral("Function"));
    if (install.isCallable())
        api_ = install.call({engine_.newQObject(&host_), engine_.globalObject()});
}

void DocumentRun::RunPendingScripts()
{
    // Scans again while the document changes: a script may have put another before the one that ran.
    while (tree_.Version() != scannedVersion_)
    {
        scannedVersion_ = tree_.Version();
        for (int node = tree_.Next(DomTree::kDocument); node != -1; node = tree_.Next(node))
        {
            if (OutOfTime())
                return;
            if (!tree_.IsElement(node, u"script") || tree_.Node(node).scriptStarted)
                continue;
            RunScript(node);
            // A script that took itself out of the document leaves no place to go on from.
            if (!tree_.IsAttached(node))
                node = DomTree::kDocument;
        }
    }
}

void DocumentRun::RunScript(int script)
{
    tree_.MarkScriptStarted(script);
    // Scripts from elsewhere are never fetched: the document's own were put inline before it came here.
    if (tree_.HasAttribute(script, u"src") ||
        !IsJavaScript(tree_.Attribute(script, u"language"), tree_.Attribute(script, u"type")))
        return;
    const QString source = PrepareScriptSource(TextContent(tree_, script));
    host_.BeginScript(script);
    // A block that throws ends there, as in a browser; the next block runs all the same.
    QStringList stack;
    const QJSValue result = engine_.evaluate(source, QStringLiteral("page"), 1, &stack);
    // An event handler's text is a function body ("...; return false;"), which does not compile as a
    // program. A syntax error the compiler found has one nameless frame on its stack and nothing of the
    // block has run: the block runs now as the body of a function. A syntax error thrown at run time
    // has the block's own code on its stack, and the block is not run again.
    const bool compileError = stack.size() == 1 && stack.front().startsWith(u':');
    if (result.isError() && result.errorType() == QJSValue::SyntaxError && compileError &&
        functionConstructor_.isCallable())
    {
        const QJSValue handler = functionConstructor_.callAsConstructor({source});
        if (handler.isCallable())
            handler.callWithInstance(engine_.globalObject());
    }
    host_.EndScript();
}

void DocumentRun::FireLoad()
{
    if (OutOfTime() || !api_.hasProperty(QStringLiteral("fireLoad")))
        return;
    api_.property(QStringLiteral("fireLoad")).call();
    Settle();
}

void DocumentRun::RunTimers()
{
    while (!OutOfTime())
    {
        auto timer = timers_.TakeNext();
        if (!timer)
            return;
        if (timer->callback.isCallable())
            timer->callback.callWithInstance(engine_.globalObject(), timer->arguments);
        else
            engine_.evaluate(timer->callback.toString(), QStringLiteral("timer"));
        Settle();
    }
}

void DocumentRun::RunUntilQuiet()
{
    do
        RunTimers();
    while (!OutOfTime() && ServeFetches());
}

bool DocumentRun::ServeFetches()
{
    std::vector<int> numbers;
    const std::vector<ScriptboxFetchRequest> requests = fetches_.Take(numbers);
    if (requests.empty())
        return false;
    if (!fetched_)
    {
        fetched_ = true;
        EntryList walked(codec_);
        CollectLinks(tree_, walked);
        entries_.StartFetchedPart(walked);
    }
    watchdog_.Disarm();
    const auto asked = std::chrono::steady_clock::now();
    const auto answers = fetchChannel_ ? fetchChannel_(requests) : std::nullopt;
    deadline_ += std::chrono::steady_clock::now() - asked;
    watchdog_.Arm(&engine_, deadline_);
    const QJSValue deliver = api_.property(QStringLiteral("deliverFetch"));
    for (std::size_t i = 0; i < numbers.size() && deliver.isCallable(); ++i)
    {
        const ScriptboxFetchAnswer failed;
        const ScriptboxFetchAnswer& answer = answers && i < answers->size() ? (*answers)[i] : failed;
        deliver.call({numbers[i], static_cast<double>(answer.status), QString::fromStdString(answer.contentType),
                      QString::fromUtf8(answer.body.data(), static_cast<qsizetype>(answer.body.size()))});
        Settle();
    }
    return true;
}

void DocumentRun::ScrollToEnd()
{
    const QJSValue scroll = api_.property(QStringLiteral("scrollToEnd"));
    std::size_t elements = tree_.Elements(DomTree::kDocument).size();
    for (std::uint32_t round = 0; round < limits_.scrollRounds && scroll.isCallable() && !OutOfTime(); ++round)
    {
        scroll.call();
        Settle();
        RunUntilQuiet();
        // An endless gallery adds elements on every round; one that added none has reached its end.
        const std::size_t now = tree_.Elements(DomTree::kDocument).size();
        if (now == elements)
            return;
        elements = now;
    }
}

void DocumentRun::FireSelects()
{
    for (const int select : tree_.Elements(DomTree::kDocument, u"select"))
    {
        const QString name = tree_.Attribute(select, u"name").value_or(QString());
        if (name.isEmpty())
            continue;
        const auto options = SelectOptions(tree_, select).size();
        for (std::size_t index = 0; index < options; ++index)
        {
            if (OutOfTime())
                return;
            engine_.evaluate(name + QStringLiteral(".selectedIndex=") + QString::number(index) +
                                 QStringLiteral(";\r\n") + name + QStringLiteral(".onchange();"),
                             QStringLiteral("select"));
            Settle();
        }
    }
}

void DocumentRun::Settle()
{
    // The engine queues promise reactions as events of this thread; delivering one may queue more.
    for (int pass = 0; pass < kMaxReactionPasses && !OutOfTime(); ++pass)
    {
        const std::uint64_t before = delivered_.count;
        QCoreApplication::sendPostedEvents();
        if (delivered_.count == before)
            break;
    }
    host_.Flush();
    RunPendingScripts();
}

} // namespace fotorake
