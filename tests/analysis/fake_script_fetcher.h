#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/script_fetcher.h"

namespace fotorake
{

// Serves script bodies from a table and records every request, in order.
class FakeScriptFetcher : public ScriptFetcher
{
public:
    int Connect(const std::string& url, const std::string& referrer) override
    {
        requests.push_back(url);
        referrers.push_back(referrer);
        current_ = url;
        return refused.count(url) != 0 ? 12029 : 0;
    }

    int FetchToMemory(std::span<char> buffer) override
    {
        if (failing.count(current_) != 0)
            return -1;
        const auto found = bodies.find(current_);
        const std::string body = found != bodies.end() ? found->second : std::string();
        const std::size_t size = std::min(body.size(), buffer.size() - 1);
        std::memcpy(buffer.data(), body.data(), size);
        return static_cast<int>(size);
    }

    std::map<std::string, std::string> bodies; // url -> body; a missing url answers an empty body
    std::set<std::string> refused;             // Connect fails
    std::set<std::string> failing;             // FetchToMemory fails
    std::vector<std::string> requests;
    std::vector<std::string> referrers;

private:
    std::string current_;
};

} // namespace fotorake
