#pragma once

#include <span>
#include <string>

#include "analysis/script_fetcher.h"

class CXInternet;

// Page analysis fetches external scripts with an HTTP transfer: the worker's own during a run, a
// one-off transfer for a single page.
class TransferScriptFetcher final : public ScriptFetcher
{
public:
    explicit TransferScriptFetcher(CXInternet& transfer) : transfer_(transfer) {}
    [[nodiscard]] int Connect(const std::string& url, const std::string& referrer) override;
    [[nodiscard]] int FetchToMemory(std::span<char> buffer) override;

private:
    CXInternet& transfer_;
};
