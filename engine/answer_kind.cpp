/*
 * Classifies an answer by its Content-Type first and looks at its body only when that type is
 * neither HTML nor a picture. MediaType reduces the header to a trimmed, lower-case media type.
 * LooksLikeHtml lower-cases the first kilobyte, skips a UTF-8 byte order mark, white space and an
 * XML declaration, and looks for an HTML opening at the start. Failing that, it searches the whole
 * sniffed kilobyte for an html, body or anchor tag.
 */
#include "engine/answer_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace fotorake
{

namespace
{
// How far into a document its html, body or anchor tag is looked for.
constexpr std::size_t kSniffedBytes = 1024;

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The media type alone: "text/html" of "Text/HTML; charset=utf-8".
std::string MediaType(std::string_view contentType)
{
    // With no ';' the find gives npos and substr keeps the whole value, so a bare type passes
    // through unchanged.
    contentType = contentType.substr(0, contentType.find(';'));
    while (!contentType.empty() && std::isspace(static_cast<unsigned char>(contentType.front())) != 0)
        contentType.remove_prefix(1);
    while (!contentType.empty() && std::isspace(static_cast<unsigned char>(contentType.back())) != 0)
        contentType.remove_suffix(1);
    return LowerCase(contentType);
}

std::string_view SkipSpace(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0)
        text.remove_prefix(1);
    return text;
}

// A tag name must end where the tag's name ends, so "<bold" is no "<b".
bool OpensWithTag(std::string_view lower, std::string_view tag)
{
    // Example: "<pre>" against "<p" starts alike, but the next character is 'r', so it is refused;
    // "<p>" and "<p class" are taken.
    if (!lower.starts_with(tag))
        return false;
    // Text that ends right after the tag, as at the 1024-byte cut, still counts as that tag.
    if (lower.size() == tag.size())
        return true;
    const char next = lower[tag.size()];
    return next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next)) != 0;
}

bool LooksLikeHtml(std::string_view bytes)
{
    const std::string lower = LowerCase(bytes.substr(0, kSniffedBytes));
    std::string_view text = lower;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    text = SkipSpace(text);
    if (text.starts_with("<?xml"))
    {
        const std::size_t end = text.find("?>");
        // A declaration whose "?>" lies beyond the sniffed bytes leaves nothing to test at the
        // start; only the search at the end can still find HTML.
        text = end == std::string_view::npos ? std::string_view() : SkipSpace(text.substr(end + 2));
    }
    if (text.starts_with("<!--") || OpensWithTag(text, "<!doctype html"))
        return true;
    static constexpr std::array<std::string_view, 17> kOpeningTags = {
        "<html",     "<head",  "<body", "<title", "<script", "<style", "<meta", "<link", "<iframe",
        "<frameset", "<table", "<div",  "<font",  "<h1",     "<p",     "<a",    "<br"};
    if (std::any_of(kOpeningTags.begin(), kOpeningTags.end(),
                    [&](std::string_view tag) { return OpensWithTag(text, tag); }))
        return true;
    // The search looks at the whole lower-cased kilobyte, not only its start, so text before
    // "<HTML" does not hide it; "<a href" must have exactly one space.
    return lower.find("<html") != std::string::npos || lower.find("<body") != std::string::npos ||
           lower.find("<a href") != std::string::npos;
}
} // namespace

AnswerKind KindOfAnswer(std::string_view contentType, std::string_view firstBytes)
{
    const std::string type = MediaType(contentType);
    if (type == "text/html" || type == "application/xhtml+xml")
        return AnswerKind::Page;
    // Any image/ type is never sniffed, even when its body looks like HTML.
    if (type.starts_with("image/"))
        return AnswerKind::Picture;
    return LooksLikeHtml(firstBytes) ? AnswerKind::Page : AnswerKind::Other;
}

} // namespace fotorake
