#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/scriptbox_protocol.h"

using namespace fotorake;

// What a helper sends back is outside input to the client: a broken or hostile helper may send anything,
// answers and fetch requests alike; and what the client sends back to fetches is input to the helper.
// So are the client's requests to the helper. Decoding must never crash or read past the bytes, and what it
// accepts must encode back to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)DecodeScriptboxAnswerHeader(bytes.substr(0, kScriptboxAnswerHeaderSize));
    // A whole request (header, markup, document) encodes back to the same bytes.
    const auto request = DecodeScriptboxRequestHeader(bytes.substr(0, kScriptboxRequestHeaderSize));
    if (request && bytes.size() == kScriptboxRequestHeaderSize + request->markupLength + request->documentLength)
    {
        const std::string_view markup = bytes.substr(kScriptboxRequestHeaderSize, request->markupLength);
        const std::string_view document = bytes.substr(kScriptboxRequestHeaderSize + request->markupLength);
        if (EncodeScriptboxRequest(document, request->budgetMs, request->maxFetches, request->scrollRounds, markup) !=
            bytes)
            __builtin_trap();
    }
    (void)DecodeScriptboxFetchHeader(bytes.substr(0, kScriptboxFetchHeaderSize), kScriptboxMaxFetchRequestPayload);
    const auto answer = DecodeScriptboxAnswerPayload(bytes);
    if (answer && EncodeScriptboxAnswer(*answer).substr(kScriptboxAnswerHeaderSize) != bytes)
        __builtin_trap();
    const auto requests = DecodeScriptboxFetchRequestPayload(bytes);
    if (requests && EncodeScriptboxFetchRequests(*requests).substr(kScriptboxFetchHeaderSize) != bytes)
        __builtin_trap();
    const auto fetched = DecodeScriptboxFetchAnswerPayload(bytes);
    if (fetched && EncodeScriptboxFetchAnswers(*fetched).substr(kScriptboxFetchHeaderSize) != bytes)
        __builtin_trap();
    return 0;
}
