#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/scriptbox_process.h"
#include "analysis/scriptbox_protocol.h"
#include "platform/helper_pool.h"

namespace fotorake
{

struct ScriptboxPoolOptions
{
    std::filesystem::path program; // fotorake-scriptbox
    std::size_t maxHelpers = 1;    // one per worker that analyses pages
    // Processing time of one document inside the helper.
    std::chrono::milliseconds budget{3000};
    // How much longer the client waits for the answer before it kills the helper.
    std::chrono::milliseconds grace{2000};
    // From starting a helper to its greeting.
    std::chrono::milliseconds startTimeout{10000};
    // What a page's scripts may fetch through the harvester: requests, and the time for all of them.
    std::uint32_t maxFetches = 32;
    std::chrono::milliseconds fetchTime{10000};
    // The most of one answer a script reads, at most kScriptboxMaxFetchBody.
    std::size_t maxFetchBody = kScriptboxMaxFetchBody;
    // Times the window is scrolled to the end while new elements keep arriving.
    std::uint32_t scrollRounds = 10;
};

// The script sandbox helpers shared by the workers of a run. A helper is started when a document first
// needs one and none is free, at most maxHelpers of them; it serves one document at a time and lives on
// for the next. One that dies, overruns or answers out of step is killed and replaced by a fresh one
// when next needed. When a helper cannot be started at all, the pool reports it once and from then on
// answers nothing: page analysis goes on with the links of the markup. It also reports, once each, a
// helper stopped by its system-call filter and helpers that run without one. Safe to use from many
// threads.
class ScriptboxPool
{
public:
    using Reporter = std::function<void(const std::string& message)>;

    explicit ScriptboxPool(ScriptboxPoolOptions options, Reporter report = {});
    // Ends every helper. No document may be in analysis.
    ~ScriptboxPool();
    ScriptboxPool(const ScriptboxPool&) = delete;
    ScriptboxPool& operator=(const ScriptboxPool&) = delete;

    // Runs one scripted document in a helper and returns its entries; nullopt when no helper answered.
    // `fetch` answers the fetches its scripts ask for, within the options' allowance; `markup` is the page
    // they run in (none: the document is all there is).
    [[nodiscard]] std::optional<ScriptboxAnswer>
    Analyse(std::string_view document, const ScriptboxFetchHandler& fetch = {}, std::string_view markup = {});
    [[nodiscard]] const ScriptboxPoolOptions& Options() const { return options_; }
    [[nodiscard]] bool Available() const { return helpers_.Available(); }
    // Helpers running now (serving, idle or starting).
    [[nodiscard]] std::size_t HelperCount() const { return helpers_.HelperCount(); }

private:
    const ScriptboxPoolOptions options_;
    HelperPool<ScriptboxProcess> helpers_;
};

} // namespace fotorake
