#pragma once

#include <span>
#include <string_view>

#include "analysis/html_parser.h"
#include "analysis/script_parser.h"

class LinkSink;
class ScriptboxPool;

// The page analysis of one download worker: the markup parser and, when the task allows scripts, the
// script parser on the page's scripted document. Both offer their links to the sinks set on them.
class CAnalystWin
{
public:
    explicit CAnalystWin(ScriptboxPool* scriptbox = nullptr) : scriptParser(scriptbox) {}

    // Both parsers offer their links to `sink`.
    void SetLinkSink(LinkSink* sink);
    // Analyses one page body (edited in place, at most 262,143 bytes read). 1 when done, 0 when the
    // markup could not be analysed or the scripted document could not be run; the markup's links are
    // offered either way.
    [[nodiscard]] int Analyse(std::span<char> page, std::string_view url, std::string_view inherited, int task,
                              int level, int scriptSupport);

    CHtmlParser htmlParser;
    CScriptParser scriptParser;
};
