#include "engine/transfer_script_fetcher.h"

#include "engine/x_internet.h"

int TransferScriptFetcher::Connect(const std::string& url, const std::string& referrer)
{
    std::string target = url;
    return transfer_.Connect(target, referrer);
}

int TransferScriptFetcher::FetchToMemory(std::span<char> buffer)
{
    return static_cast<int>(transfer_.FetchToMemory(buffer, {}));
}
