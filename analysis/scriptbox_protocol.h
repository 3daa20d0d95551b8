#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

// The frames that fotorake-scriptbox and its clients exchange over the helper's standard input and
// output. Numbers are 32-bit little-endian; every frame opens with the magic "FRS1".
//   hello   helper -> client, once when ready:  magic, protocol version, confinement flags
//   request client -> helper, one per document: magic, budget in milliseconds, most fetches, scroll
//           rounds, markup length, document length, the page's markup, document
//   fetch   helper -> client, any number between a request and its answer: magic "FRF1", payload length,
//           payload: request count, then per request its method and URL
//   fetched client -> helper, one per fetch: magic "FRF1", payload length, payload: answer count, then per
//           answer its status (0: a network error), content type and body
//   answer  helper -> client, one per request:  magic, payload length, payload
//           payload: flags, entry count, then per entry tag, URL, text and post data, each a length and
//           its bytes, and whether it came after fetched data (a number)

inline constexpr std::uint32_t kScriptboxProtocolVersion = 4;
inline constexpr std::size_t kScriptboxHelloSize = 12;
inline constexpr std::size_t kScriptboxRequestHeaderSize = 24;
inline constexpr std::size_t kScriptboxAnswerHeaderSize = 8;
inline constexpr std::size_t kScriptboxFetchHeaderSize = 8;
// A fetched body handed to a script: text or JSON of a page's API, not a download.
inline constexpr std::size_t kScriptboxMaxFetchBody = std::size_t{1} << 20;
// Fetches one document may ask for, whatever its request allows: the client's budget is smaller.
inline constexpr std::uint32_t kScriptboxMaxFetches = 1024;
// A fetch frame holds at most the fetches a document may ask, each with an address below 8 KiB.
inline constexpr std::size_t kScriptboxMaxFetchRequestPayload = std::size_t{kScriptboxMaxFetches} * (8u << 10);
// The largest fetched frame that answers `requests` fetches: a body, a content type and a status each.
[[nodiscard]] constexpr std::size_t ScriptboxFetchAnswerPayloadCap(std::size_t requests)
{
    return 4 + requests * (kScriptboxMaxFetchBody + 1024);
}
// A scripted document is at most the page (262,143 bytes) plus its rewritten scripts; 4 MiB leaves room
// for both and refuses anything that cannot be one.
inline constexpr std::size_t kScriptboxMaxDocument = 4u << 20;
// The page's own markup, which the scripts find their elements in; a longer page is cut, and its elements
// past the cut are not seen by the scripts (the markup pass still reads them).
inline constexpr std::size_t kScriptboxMaxMarkup = std::size_t{1} << 20;
// An answer above this is a runaway helper, not a page's links.
inline constexpr std::size_t kScriptboxMaxAnswerPayload = 16u << 20;

// One link gathered from the running document: a navigation the scripts attempted (tag "A") or an
// element of the finished document (its tag name, link URL and first 64 characters of text).
struct ScriptboxEntry
{
    std::string tag;
    std::string url;
    std::string text;
    std::string postData;
    bool afterFetch = false; // the document held it only once its scripts had fetched data

    bool operator==(const ScriptboxEntry&) const = default;
};

enum ScriptboxAnswerFlag : std::uint32_t
{
    kScriptboxBudgetExceeded = 1, // the scripts were stopped; the entries are what the document held then
    kScriptboxTruncated = 2,      // entries past the answer's size cap were left out
};

enum ScriptboxHelloFlag : std::uint32_t
{
    kScriptboxUnfiltered = 1, // the kernel has no seccomp: the helper runs without its system-call filter
};

struct ScriptboxAnswer
{
    std::uint32_t flags = 0;
    std::vector<ScriptboxEntry> entries;
};

struct ScriptboxRequestHeader
{
    std::uint32_t budgetMs = 0;
    std::uint32_t maxFetches = 0;   // fetches the document may ask for; more fail as network errors
    std::uint32_t scrollRounds = 0; // times the window is scrolled to the end while new elements arrive
    std::uint32_t markupLength = 0; // the page's markup; 0: the document is all there is
    std::uint32_t documentLength = 0;
};

// What a document's script asked to fetch: GET or HEAD, and the URL as the script wrote it.
struct ScriptboxFetchRequest
{
    std::string method;
    std::string url;

    bool operator==(const ScriptboxFetchRequest&) const = default;
};

struct ScriptboxFetchAnswer
{
    std::uint32_t status = 0; // the HTTP status; 0: a network error
    std::string contentType;
    std::string body; // at most kScriptboxMaxFetchBody bytes

    bool operator==(const ScriptboxFetchAnswer&) const = default;
};

[[nodiscard]] std::string EncodeScriptboxHello(std::uint32_t flags);
// The hello's flags, or nullopt when the frame is not a hello of this protocol version.
[[nodiscard]] std::optional<std::uint32_t> DecodeScriptboxHello(std::string_view frame);

// `markup`: the page the document's scripts run in, at most kScriptboxMaxMarkup bytes of it.
[[nodiscard]] std::string EncodeScriptboxRequest(std::string_view document, std::uint32_t budgetMs,
                                                 std::uint32_t maxFetches = 0, std::uint32_t scrollRounds = 0,
                                                 std::string_view markup = {});
// Nullopt when the header is not a request or announces a document or markup above its cap.
[[nodiscard]] std::optional<ScriptboxRequestHeader> DecodeScriptboxRequestHeader(std::string_view header);

// Bytes an entry adds to an answer's payload.
[[nodiscard]] std::size_t ScriptboxEntrySize(const ScriptboxEntry& entry);
[[nodiscard]] std::string EncodeScriptboxAnswer(const ScriptboxAnswer& answer);
// The payload length, or nullopt when the header is not an answer or announces more than the cap.
[[nodiscard]] std::optional<std::uint32_t> DecodeScriptboxAnswerHeader(std::string_view header);
// Nullopt when the payload is malformed: short, with trailing bytes, or with lengths past its end.
[[nodiscard]] std::optional<ScriptboxAnswer> DecodeScriptboxAnswerPayload(std::string_view payload);

[[nodiscard]] std::string EncodeScriptboxFetchRequests(const std::vector<ScriptboxFetchRequest>& requests);
[[nodiscard]] std::string EncodeScriptboxFetchAnswers(const std::vector<ScriptboxFetchAnswer>& answers);
// The payload length of a fetch or fetched frame, or nullopt when the header is neither or announces more
// than `maxPayload`.
[[nodiscard]] std::optional<std::uint32_t> DecodeScriptboxFetchHeader(std::string_view header, std::size_t maxPayload);
// Nullopt when the payload is malformed, as answers are.
[[nodiscard]] std::optional<std::vector<ScriptboxFetchRequest>>
DecodeScriptboxFetchRequestPayload(std::string_view payload);
[[nodiscard]] std::optional<std::vector<ScriptboxFetchAnswer>>
DecodeScriptboxFetchAnswerPayload(std::string_view payload);

} // namespace fotorake
