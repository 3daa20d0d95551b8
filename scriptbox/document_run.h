#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <QJSEngine>
#include <QJSValue>

#include "analysis/scriptbox_protocol.h"
#include "scriptbox/delivered_events.h"
#include "scriptbox/dom_host.h"
#include "scriptbox/dom_tree.h"
#include "scriptbox/entry_list.h"
#include "scriptbox/fetch_queue.h"
#include "scriptbox/text_codec.h"
#include "scriptbox/timer_queue.h"

namespace fotorake
{

class Watchdog;

// What a document may ask beyond its scripts: fetches through the client, and rounds of scrolling.
struct DocumentLimits
{
    std::uint32_t maxFetches = 0;
    std::uint32_t scrollRounds = 0;
};

// Hands a round of fetches to the client and waits for their answers, one per request in order; nullopt
// when the client could not be asked.
using FetchChannel =
    std::function<std::optional<std::vector<ScriptboxFetchAnswer>>(const std::vector<ScriptboxFetchRequest>&)>;

// One scripted document from start to answer, in a fresh engine: its scripts in document order with
// what they write, the load handlers, the timers and promises with the fetches they ask for, rounds of
// scrolling to the end while new elements arrive, the walk of its links, every option of every named
// list with its change handler, and the walk again. Out of budget, the scripts stop and the walks still
// report what the document holds. Time spent waiting for fetches is not the scripts' time: the deadline
// moves on by it.
class DocumentRun
{
public:
    DocumentRun(Watchdog& watchdog, std::chrono::steady_clock::time_point deadline, DocumentLimits limits = {},
                FetchChannel fetchChannel = {});
    DocumentRun(const DocumentRun&) = delete;
    DocumentRun& operator=(const DocumentRun&) = delete;

    // `markup`: the page the document's scripts run in; empty when the document is all there is.
    [[nodiscard]] ScriptboxAnswer Run(std::string_view document, std::string_view markup = {});

private:
    [[nodiscard]] bool OutOfTime() const;
    void InstallPrelude();
    void RunPendingScripts();
    void RunScript(int script);
    void FireLoad();
    void RunTimers();
    // Timers, promises and fetches until none is left.
    void RunUntilQuiet();
    // One round of the fetches the scripts asked for; false when none was waiting.
    [[nodiscard]] bool ServeFetches();
    void ScrollToEnd();
    void FireSelects();
    // After every piece of page code: run the promise reactions it queued, place what it wrote and run
    // the scripts that brought in.
    void Settle();

    Watchdog& watchdog_;
    std::chrono::steady_clock::time_point deadline_;
    const DocumentLimits limits_;
    const FetchChannel fetchChannel_;
    bool fetched_ = false;
    DeliveredEvents delivered_;
    // The engine is declared first so that it goes last: every value below belongs to it.
    QJSEngine engine_;
    DomTree tree_;
    TextCodec codec_;
    EntryList entries_{codec_};
    TimerQueue timers_;
    FetchQueue fetches_;
    DomHost host_{engine_, tree_, entries_, timers_, fetches_, codec_};
    QJSValue api_;
    QJSValue functionConstructor_; // compiles handler text as a function body
    std::uint64_t scannedVersion_ = UINT64_MAX;
};

} // namespace fotorake
