/*
 * Starts a thread that builds a sandbox pool and analyses an empty page once, only to get the
 * helper started. The analysis result is discarded, and failures reach report through the pool.
 */
#include "ui/app/scriptbox_probe.h"

#include "analysis/scriptbox_pool.h"
#include "analysis/scriptbox_program.h"

namespace fotorake
{

std::jthread ProbeScriptbox(std::function<void(const std::string& message)> report)
{
    return std::jthread(
        [report = std::move(report)]
        {
            ScriptboxPoolOptions options;
            options.program = ScriptboxProgram();
            ScriptboxPool pool(options, report);
            static_cast<void>(pool.Analyse("<html><body></body></html>"));
        });
}

} // namespace fotorake
