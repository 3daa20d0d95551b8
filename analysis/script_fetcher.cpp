/*
 * Gives ScriptFetcher its default batch behaviour. FetchAll fetches the addresses one by one
 * through Connect and FetchToMemory, reusing one buffer. FetchForScripts returns one default
 * answer per request and makes no request.
 */
#include "analysis/script_fetcher.h"

namespace fotorake
{

std::vector<FetchedText> ScriptFetcher::FetchAll(const std::vector<std::string>& urls, const std::string& referrer,
                                                 std::size_t maxBytes)
{
    std::vector<FetchedText> results(urls.size());
    std::vector<char> buffer;
    for (std::size_t i = 0; i < urls.size(); ++i)
    {
        // A failed connection leaves that result at its defaults: requested false and an empty
        // body.
        if (Connect(urls[i], referrer) != 0)
            continue;
        results[i].requested = true;
        // One byte more than maxBytes, because FetchToMemory reads at most size - 1 bytes;
        // maxBytes 1000 gives a 1001-byte buffer and at most 1000 body bytes.
        buffer.resize(maxBytes + 1);
        const int read = FetchToMemory(buffer);
        if (read > 0)
            results[i].body.assign(buffer.data(), static_cast<std::size_t>(read));
    }
    return results;
}

std::vector<ScriptboxFetchAnswer> ScriptFetcher::FetchForScripts(const std::vector<ScriptboxFetchRequest>& requests,
                                                                 const std::string&, std::size_t,
                                                                 std::chrono::steady_clock::time_point)
{
    return std::vector<ScriptboxFetchAnswer>(requests.size());
}

} // namespace fotorake
