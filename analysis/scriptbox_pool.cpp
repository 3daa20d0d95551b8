/*
 * Connects the pool's options to a generic helper pool. The constructor hands HelperPool the
 * program, helper limit, start timeout and three user messages. Analyse borrows one helper per
 * document, runs the document and hands the helper back.
 */
#include "analysis/scriptbox_pool.h"

#include "analysis/scriptbox_process.h"
#include "platform/user_text.h"

namespace fotorake
{

ScriptboxPool::ScriptboxPool(ScriptboxPoolOptions options, Reporter report)
    : options_(std::move(options)),
      helpers_(options_.program, options_.maxHelpers, options_.startTimeout,
               {user_text::kScriptsUnfiltered, user_text::kScriptboxStopped, user_text::kNoScriptbox},
               std::move(report))
{
}

ScriptboxPool::~ScriptboxPool() = default;

std::optional<ScriptboxAnswer> ScriptboxPool::Analyse(std::string_view document, const ScriptboxFetchHandler& fetch,
                                                      std::string_view markup)
{
    auto helper = helpers_.Acquire();
    if (helper == nullptr)
        return std::nullopt;
    const ScriptboxDocumentOptions documentOptions{options_.maxFetches, options_.scrollRounds, fetch, markup};
    // The helper processes for budget, and the client waits budget plus grace: with the defaults,
    // 3000 ms and 5000 ms.
    auto answer = helper->Analyse(document, options_.budget, options_.budget + options_.grace, documentOptions);
    helpers_.Release(std::move(helper));
    return answer;
}

} // namespace fotorake
