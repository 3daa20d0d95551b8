// fotorake-scriptbox: runs scripted documents for page analysis, one at a time, in a process that can
// reach neither the network nor the files, and answers with the links each document produced. What its
// scripts fetch it asks of its client, which fetches under the crawl's rules.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>

#include "analysis/scriptbox_protocol.h"
#include "confinement/sandbox.h"
#include "confinement/system_call_filter.h"
#include "platform/fd_io.h"
#include "platform/file_descriptor.h"
#include "scriptbox/call_filter.h"
#include "scriptbox/document_run.h"
#include "scriptbox/exit_codes.h"
#include "scriptbox/markup_parser.h"
#include "scriptbox/still_event_dispatcher.h"
#include "scriptbox/watchdog.h"

using namespace fotorake;

namespace
{
// Address space of the helper: the runtime needs about 200 MB of it; the rest is for the page.
constexpr std::size_t kAddressSpace = std::size_t{1} << 30;
// Resident memory: well above what any honest page needs. AddressSanitizer's own bookkeeping needs more.
const std::size_t kResidentLimit = SanitizerBuild() ? std::size_t{2} << 30 : std::size_t{512} << 20;
// The client asks for its budget; a request for more than a minute is cut to a minute.
constexpr std::uint32_t kMaxBudgetMs = 60'000;

void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Runs one small document in its page that uses timers, promises, a fetch, a scroll, writing, a list's
// change handler, the page's elements and the walk, so that everything the runtime loads lazily is loaded
// before the lock-down, and so that a helper that cannot run documents never greets its client.
bool WarmUp(Watchdog& watchdog)
{
    const FetchChannel answerHere = [](const std::vector<ScriptboxFetchRequest>& requests)
    {
        return std::optional(std::vector<ScriptboxFetchAnswer>(
            requests.size(), ScriptboxFetchAnswer{200, "application/json", "[\"f\"]"}));
    };
    DocumentRun run(watchdog, std::chrono::steady_clock::now() + std::chrono::seconds(10), DocumentLimits{1, 1},
                    answerHere);
    const ScriptboxAnswer answer =
        run.Run("<form name=f><select name=s onchange=\"location=this.value\"><option value=a>A</select></form>"
                "<script>document.write('<a href=x>' + new Date().toString() + (1.5).toLocaleString() +"
                " 'a'.localeCompare('b') + 'x'.toUpperCase() + escape('\u00e9') + '</a>');"
                "setTimeout(function(){ open(/b/.source) }, 10);"
                "Promise.resolve('p').then(function (n) { open(n) });"
                "fetch('w').then(function (r) { return r.json() }).then(function (l) { open(l[0]) });"
                "addEventListener('scroll', function () { document.querySelectorAll('a.none').length });"
                "document.getElementById('w').title = 'w';"
                "</script>",
                "<div id=w><a href=page.html>p</a></div>");
    std::vector<std::string> urls;
    for (const auto& entry : answer.entries)
        urls.push_back(entry.url);
    return urls == std::vector<std::string>{"p", "b", "f", "x", "a", "x"};
}

#ifdef FOTORAKE_TEST_HOOKS
// Test builds: a document equal to this variable's value makes a call the filter forbids.
const char* const kForbiddenCallDocument = std::getenv("FOTORAKE_SCRIPTBOX_FORBIDDEN_CALL");
#endif

// Hands a round of the document's fetches to the client and reads its answers, one per request.
std::optional<std::vector<ScriptboxFetchAnswer>> AskClient(const std::vector<ScriptboxFetchRequest>& requests)
{
    if (!WriteFully(STDOUT_FILENO, EncodeScriptboxFetchRequests(requests)))
        return std::nullopt;
    std::string header(kScriptboxFetchHeaderSize, '\0');
    if (!ReadFully(STDIN_FILENO, header.data(), header.size()).Complete())
        return std::nullopt;
    const auto length = DecodeScriptboxFetchHeader(header, ScriptboxFetchAnswerPayloadCap(requests.size()));
    if (!length)
        return std::nullopt;
    std::string payload(*length, '\0');
    if (!ReadFully(STDIN_FILENO, payload.data(), payload.size()).Complete())
        return std::nullopt;
    auto answers = DecodeScriptboxFetchAnswerPayload(payload);
    if (!answers || answers->size() != requests.size())
        return std::nullopt;
    return answers;
}

int Serve(Watchdog& watchdog)
{
    for (;;)
    {
        std::string header(kScriptboxRequestHeaderSize, '\0');
        const IoResult headerRead = ReadFully(STDIN_FILENO, header.data(), header.size());
        if (headerRead.end == IoEnd::EndOfInput && headerRead.bytes == 0)
            return kExitDone;
        const auto request = headerRead.Complete() ? DecodeScriptboxRequestHeader(header) : std::nullopt;
        if (!request)
            return kExitBadInput;
        std::string markup(request->markupLength, '\0');
        std::string document(request->documentLength, '\0');
        if (!ReadFully(STDIN_FILENO, markup.data(), markup.size()).Complete() ||
            !ReadFully(STDIN_FILENO, document.data(), document.size()).Complete())
            return kExitBadInput;
#ifdef FOTORAKE_TEST_HOOKS
        if (kForbiddenCallDocument != nullptr && document == kForbiddenCallDocument)
            MakeForbiddenCall();
#endif

        const auto budget = std::chrono::milliseconds(std::clamp<std::uint32_t>(request->budgetMs, 1, kMaxBudgetMs));
        // The processor-time cap backs the watchdog up: two seconds more than the budget, rounded up.
        LimitProcessorTime(std::chrono::ceil<std::chrono::seconds>(budget) + std::chrono::seconds(2));
        const DocumentLimits limits{request->maxFetches, request->scrollRounds};
        DocumentRun run(watchdog, std::chrono::steady_clock::now() + budget, limits, AskClient);
        const ScriptboxAnswer answer = run.Run(document, markup);
        if (!WriteFully(STDOUT_FILENO, EncodeScriptboxAnswer(answer)))
            return kExitWriteFailed;
    }
}
} // namespace

int main(int argc, char** argv)
{
    EnterSandbox();
    // A client that goes away shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication::setEventDispatcher(new StillEventDispatcher);
    QCoreApplication application(argc, argv);
    qInstallMessageHandler(DropMessage);
    InitMarkupParser();

    // Read by the watchdog for the helper's whole life; the call filter allows reads of this one file.
    const FileDescriptor statmFile(open("/proc/self/statm", O_RDONLY | O_CLOEXEC));
    const int statm = statmFile.Get();
    if (statm < 0)
        return kExitNoStart;
    Watchdog watchdog(statm, kResidentLimit);
    if (!WarmUp(watchdog) || !LockDown(kAddressSpace))
        return kExitNoStart;
    const CallFilterResult filter = InstallScriptCallFilter(statm);
    if (filter == CallFilterResult::Failed)
        return kExitNoStart;
    const std::uint32_t flags = filter == CallFilterResult::NoKernelSupport ? std::uint32_t{kScriptboxUnfiltered} : 0;
    if (!WriteFully(STDOUT_FILENO, EncodeScriptboxHello(flags)))
        return kExitWriteFailed;
    return Serve(watchdog);
}
