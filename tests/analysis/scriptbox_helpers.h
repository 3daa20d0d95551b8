/*
 * Builds pool options for either the real helper, whose program path comes from the
 * FOTORAKE_SCRIPTBOX variable, or the fake one, which has short time limits. It also gives tests a
 * printer for entries and a list of every entry's address.
 */
#pragma once

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/scriptbox_pool.h"
#include "analysis/scriptbox_protocol.h"

namespace fotorake
{

// Pool options for the real helper (built beside the tests, its path set by ctest) and for the fake one.
inline ScriptboxPoolOptions RealScriptbox(std::size_t helpers = 1)
{
    ScriptboxPoolOptions options;
    const char* program = std::getenv("FOTORAKE_SCRIPTBOX");
    // An unset variable leaves the program path empty.
    options.program = program != nullptr ? program : "";
    options.maxHelpers = helpers;
    return options;
}

inline ScriptboxPoolOptions FakeScriptbox(std::size_t helpers = 1)
{
    ScriptboxPoolOptions options;
    options.program = FAKE_SCRIPTBOX;
    options.maxHelpers = helpers;
    options.budget = std::chrono::milliseconds(200);
    options.grace = std::chrono::milliseconds(300);
    return options;
}

inline std::ostream& operator<<(std::ostream& out, const ScriptboxEntry& entry)
{
    // Lets gtest print entries when a comparison of them fails.
    return out << '{' << entry.tag << ", " << entry.url << ", \"" << entry.text << "\", \"" << entry.postData << "\"}";
}

// All entries in answer order, whatever their afterFetch flag.
inline std::vector<std::string> UrlsOf(const ScriptboxAnswer& answer)
{
    std::vector<std::string> urls;
    for (const auto& entry : answer.entries)
        urls.push_back(entry.url);
    return urls;
}

} // namespace fotorake
