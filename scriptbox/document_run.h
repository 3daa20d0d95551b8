#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include <QJSEngine>
#include <QJSValue>

#include "analysis/scriptbox_protocol.h"
#include "scriptbox/dom_host.h"
#include "scriptbox/dom_tree.h"
#include "scriptbox/entry_list.h"
#include "scriptbox/text_codec.h"
#include "scriptbox/timer_queue.h"

class Watchdog;

// One scripted document from start to answer, in a fresh engine: its scripts in document order with
// what they write, the load handlers, the timers, the walk of its links, every option of every named
// list with its change handler, and the walk again. Out of budget, the scripts stop and the walks still
// report what the document holds.
class DocumentRun
{
public:
    DocumentRun(Watchdog& watchdog, std::chrono::steady_clock::time_point deadline);
    DocumentRun(const DocumentRun&) = delete;
    DocumentRun& operator=(const DocumentRun&) = delete;

    [[nodiscard]] ScriptboxAnswer Run(std::string_view document);

private:
    [[nodiscard]] bool OutOfTime() const;
    void InstallPrelude();
    void RunPendingScripts();
    void RunScript(int script);
    void FireLoad();
    void RunTimers();
    void FireSelects();
    // After every piece of page code: place what it wrote and run the scripts that brought in.
    void Settle();

    Watchdog& watchdog_;
    const std::chrono::steady_clock::time_point deadline_;
    // The engine is declared first so that it goes last: every value below belongs to it.
    QJSEngine engine_;
    DomTree tree_;
    TextCodec codec_;
    EntryList entries_{codec_};
    TimerQueue timers_;
    DomHost host_{engine_, tree_, entries_, timers_, codec_};
    QJSValue api_;
    QJSValue functionConstructor_; // compiles handler text as a function body
    std::uint64_t scannedVersion_ = UINT64_MAX;
};
