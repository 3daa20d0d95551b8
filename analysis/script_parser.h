#pragma once

#include <string>
#include <string_view>

#include "analysis/page_parser.h"

class ScriptboxPool;

// Runs a page's scripted document in the script sandbox and offers the links it produced to linkSink:
// the navigations its scripts attempted and the links of the finished document, in the order they
// arrived. Used only on the thread of its worker; the pool is shared.
class ScriptParser : public PageParser
{
public:
    explicit ScriptParser(ScriptboxPool* pool = nullptr) : scriptbox(pool) {}

    // 1 when the document was run and its links offered; 0 without a sandbox or when it gave no answer.
    // Each link is made absolute against the page, gets the entry's text, else the inherited text
    // (kept from 8 bytes on), else the page title, and the level after the page's.
    [[nodiscard]] int Run(std::string_view document, std::string_view url, std::string_view inherited, int task,
                          int pageLevel);

    std::string pageTitle;              // the page's title, set by the caller before each run
    ScriptboxPool* scriptbox = nullptr; // the helpers that run documents; none: Run answers 0
};
