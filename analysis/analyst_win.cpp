/*
 * Runs the markup parser on one page and, only when that succeeds, leaves a scripted document and
 * scriptSupport is nonzero, hands that document and the page title to the script parser, whose
 * result becomes the answer; any std::exception gives 0.
 */
#include "analysis/analyst_win.h"

#include <exception>

void CAnalystWin::SetLinkSink(LinkSink* sink)
{
    htmlParser.linkSink = sink;
    scriptParser.linkSink = sink;
}

int CAnalystWin::Analyse(std::span<char> page, std::string_view url, std::string_view inherited, int task, int level,
                         int scriptSupport)
{
    try
    {
        htmlParser.SetScriptSupport(scriptSupport);
        if (htmlParser.ParsePage(page, url, inherited, task, level) == 0)
            return 0;
        if (htmlParser.ScriptDocument().empty() || scriptSupport == 0)
            return 1;
        scriptParser.pageTitle = htmlParser.PageTitle();
        return scriptParser.Run(htmlParser.ScriptDocument(), url, inherited, task, level);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}
