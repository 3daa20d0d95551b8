#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The frames that fotorake-scriptbox and its clients exchange over the helper's standard input and
// output. Numbers are 32-bit little-endian; every frame opens with the magic "FRS1".
//   hello   helper -> client, once when ready:  magic, protocol version, confinement flags
//   request client -> helper, one per document: magic, budget in milliseconds, document length, document
//   answer  helper -> client, one per request:  magic, payload length, payload
//           payload: flags, entry count, then per entry tag, URL, text and post data, each a length and
//           its bytes

inline constexpr std::uint32_t kScriptboxProtocolVersion = 2;
inline constexpr std::size_t kScriptboxHelloSize = 12;
inline constexpr std::size_t kScriptboxRequestHeaderSize = 12;
inline constexpr std::size_t kScriptboxAnswerHeaderSize = 8;
// A scripted document is at most the page (262,143 bytes) plus its rewritten scripts; 4 MiB leaves room
// for both and refuses anything that cannot be one.
inline constexpr std::size_t kScriptboxMaxDocument = 4u << 20;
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
    std::uint32_t documentLength = 0;
};

[[nodiscard]] std::string EncodeScriptboxHello(std::uint32_t flags);
// The hello's flags, or nullopt when the frame is not a hello of this protocol version.
[[nodiscard]] std::optional<std::uint32_t> DecodeScriptboxHello(std::string_view frame);

[[nodiscard]] std::string EncodeScriptboxRequest(std::string_view document, std::uint32_t budgetMs);
// Nullopt when the header is not a request or announces a document above the cap.
[[nodiscard]] std::optional<ScriptboxRequestHeader> DecodeScriptboxRequestHeader(std::string_view header);

// Bytes an entry adds to an answer's payload.
[[nodiscard]] std::size_t ScriptboxEntrySize(const ScriptboxEntry& entry);
[[nodiscard]] std::string EncodeScriptboxAnswer(const ScriptboxAnswer& answer);
// The payload length, or nullopt when the header is not an answer or announces more than the cap.
[[nodiscard]] std::optional<std::uint32_t> DecodeScriptboxAnswerHeader(std::string_view header);
// Nullopt when the payload is malformed: short, with trailing bytes, or with lengths past its end.
[[nodiscard]] std::optional<ScriptboxAnswer> DecodeScriptboxAnswerPayload(std::string_view payload);
