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
        htmlParser.scriptSupport = scriptSupport;
        if (htmlParser.ParsePage(page, url, inherited, task, level) == 0)
            return 0;
        if (htmlParser.scriptDocument.empty() || scriptSupport == 0)
            return 1;
        scriptParser.pageTitle = htmlParser.pageTitle;
        return scriptParser.Run(htmlParser.scriptDocument, url, inherited, task, level);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}
