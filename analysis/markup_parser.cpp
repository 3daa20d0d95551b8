#include "analysis/markup_parser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <initializer_list>

#include "analysis/character_references.h"
#include "analysis/element_cutter.h"
#include "analysis/markup_scanner.h"
#include "analysis/markup_tag_reader.h"
#include "analysis/script_rewriter.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
constexpr ByteSet kLessThan("<");
constexpr ByteSet kGreaterThan(">");
constexpr ByteSet kTagNameEnd(" >\r\n");
constexpr ByteSet kEquals("=");
constexpr ByteSet kValueStart("\"' >");
constexpr ByteSet kDoubleQuote("\"");
constexpr ByteSet kSingleQuote("'");

struct KnownTag
{
    std::string_view name;
    MarkupParser::Tag tag;
};
constexpr std::array<KnownTag, 12> kKnownTags = {{
    {"script", MarkupParser::Tag::Script},
    {"a", MarkupParser::Tag::A},
    {"form", MarkupParser::Tag::Form},
    {"input", MarkupParser::Tag::Input},
    {"frame", MarkupParser::Tag::Frame},
    {"area", MarkupParser::Tag::Area},
    {"meta", MarkupParser::Tag::Meta},
    {"img", MarkupParser::Tag::Img},
    {"body", MarkupParser::Tag::Body},
    {"embed", MarkupParser::Tag::Embed},
    {"select", MarkupParser::Tag::Select},
    {"title", MarkupParser::Tag::Title},
}};

// Tag names are short: a byte loop beats a library compare.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

MarkupParser::Tag FindKnownTag(std::string_view name)
{
    for (const KnownTag& known : kKnownTags)
    {
        if (SameName(known.name, name))
            return known.tag;
    }
    return MarkupParser::Tag::Other;
}

// A scripted document shorter than this holds nothing worth running.
constexpr std::size_t kMinScriptDocument = 20;
// Link texts are cut to 64 bytes.
constexpr std::size_t kMaxLinkText = 64;
// An inherited link text shorter than this says nothing about the page.
constexpr std::size_t kMinInheritedText = 8;

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::any_of(names.begin(), names.end(), [name](std::string_view known) { return SameName(known, name); });
}

char LowerAsciiByte(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether text at `at` holds the lower-case `part`, in either case.
bool MatchesIgnoringCase(std::string_view text, std::size_t at, std::string_view part)
{
    if (text.size() - at < part.size())
        return false;
    for (std::size_t i = 0; i < part.size(); ++i)
    {
        if (LowerAsciiByte(text[at + i]) != part[i])
            return false;
    }
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return MatchesIgnoringCase(text, 0, prefix);
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part)
{
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
    {
        if (MatchesIgnoringCase(text, at, part))
            return true;
    }
    return false;
}

// The body of a script URL or handler: the text after `skip` bytes, leading white space and a
// "return" dropped.
std::string HandlerBody(std::string_view value, std::size_t skip)
{
    std::string body(value.substr(std::min(skip, value.size())));
    TrimLeadingWhiteSpace(body);
    if (body.starts_with("return"))
        body.erase(0, 6);
    return body;
}

void AddScriptBlock(std::string& collection, std::string_view opening, std::string_view body)
{
    collection += opening;
    collection += body;
    collection += "\r\n</SCRIPT>\r\n";
}

// A value written in matching quotes loses them (they become spaces).
void StripQuotes(std::string& value)
{
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        value.front() = value.back() = ' ';
}

// One byte is a whole link: "/" is the site's root, "." this folder, "?" this page with an empty query.
bool IsUsableValue(std::string_view value)
{
    return !value.empty() && value.front() != '#';
}
} // namespace

MarkupParser::MarkupParser() : workBuffer_(std::make_unique<char[]>(kWorkBufferBytes)) {}

MarkupParser::~MarkupParser() = default;

int MarkupParser::ParsePage(std::span<char> page, std::string_view url, std::string_view inherited, int task,
                            int pageLevel)
{
    try
    {
        pageUrl = url;
        level_ = pageLevel;
        taskId_ = task;
        pageTitle_.clear();
        inheritedText_ = inherited.size() >= kMinInheritedText ? std::string(inherited) : std::string();
        page_.Reset(page.data(), static_cast<int>(std::min(page.size(), kLargestPageBytes)));
        ParseTags();
        BuildScriptDocument();
        return 1;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

void MarkupParser::ParseTags()
{
    tagName_.clear();
    formsHtml_.clear();
    ClearAttributes();
    scripts_.clear();
    handlers_.clear();
    int pos = 0;
    try
    {
        while (pos < page_.End())
        {
            if (!NextTag(pos))
                continue;
            if (HandleTag(pos) == 1 && tag_ == Tag::Script)
                AddExternalScript();
        }
    }
    catch (const std::exception&)
    {
        // An error ends the scan of this page; what was collected and offered so far stands.
    }
    page_.Finish();
}

bool MarkupParser::NextTag(int& pos)
{
    const char* data = page_.Data();
    tagName_.clear();
    tag_ = Tag::Other;
    ClearAttributes();
    if (!FindChar(kLessThan, data, pos, page_.End()))
        return false;
    const int tagStart = pos;
    pos = tagStart + 1;
    if (pos >= page_.End() || data[pos] == ' ' || data[pos] == '>' || data[pos] == '!')
        return false;
    if (!FindChar(kGreaterThan, data, pos, page_.End()))
        return false;
    const int gt = pos;
    int nameEnd = tagStart + 1;
    tagName_.assign(ReadToken(kTagNameEnd, data, nameEnd, page_.End()));
    LowerAscii(tagName_);
    tag_ = FindKnownTag(tagName_);
    if (tag_ == Tag::Other)
    {
        pos = gt;
        return false;
    }
    ParseAttributes(nameEnd - 1, gt + 1);

    pos = gt;
    while (pos < page_.End() && (data[pos] == '>' || data[pos] == '\r' || data[pos] == '\n' || data[pos] == ' '))
        ++pos;
    switch (tag_)
    {
    case Tag::Input:
    case Tag::Select:
        formsHtml_ += "\r\n" + CopyToWork(data, tagStart, pos - tagStart) + "\r\n";
        break;
    case Tag::Form:
    {
        // Forms are submitted by POST in the sandbox, so that their data arrives with the link; the
        // first "get" anywhere in the tag is the one turned.
        std::string tag = CopyToWork(data, tagStart, pos - tagStart);
        const std::size_t get = LowerAsciiCopy(tag).find("get");
        if (get != std::string::npos && get > 1)
            tag.replace(get, 3, "post");
        formsHtml_ += "\r\n" + tag + "\r\n";
        break;
    }
    case Tag::Title:
    {
        while (pos < page_.End() && data[pos] != '<')
            ++pos;
        const int textStart = tagStart + 7;
        pageTitle_ = CopyToWork(data, textStart, pos - textStart);
        TrimWhiteSpace(pageTitle_);
        break;
    }
    case Tag::Script:
        // The script tag goes, so that pos stands on the first byte of the script's body.
        page_.Remove(tagStart, pos);
        pos = tagStart;
        break;
    default:
        break;
    }
    return true;
}

void MarkupParser::ParseAttributes(int pos, int limit)
{
    const char* data = page_.Data();
    while (pos < limit)
    {
        const int offset = pos;
        const std::string_view name = ReadToken(kEquals, data, pos, limit);
        if (name.empty())
            return;
        TagAttribute& attribute = AddAttribute();
        attribute.offset = offset;
        NormaliseAttribute(name, true, attribute.name);
        const int afterEquals = pos;
        while (pos < limit && (data[pos] == '\r' || data[pos] == '\n' || data[pos] == ' '))
            ++pos;
        std::string_view value;
        if (FindChar(kValueStart, data, pos, limit))
        {
            const char quote = data[pos];
            if (quote == '"' || quote == '\'')
            {
                const int valueStart = pos + 1;
                pos = valueStart;
                if (!FindChar(quote == '"' ? kDoubleQuote : kSingleQuote, data, pos, limit))
                    pos = limit;
                value = CopiedText(data, valueStart, pos - valueStart);
            }
            else
            {
                value = CopiedText(data, afterEquals, pos - afterEquals);
            }
        }
        // The next name begins on the byte that ended the value, a closing quote included.
        NormaliseAttribute(value, false, attribute.value);
        // As in a browser, "&amp;" in a value is "&" by the time the value is a link or a handler.
        DecodeCharacterReferences(attribute.value);
    }
}

TagAttribute& MarkupParser::AddAttribute()
{
    if (spareAttributes_.empty())
        return attributes_.emplace_back();
    attributes_.push_back(std::move(spareAttributes_.back()));
    spareAttributes_.pop_back();
    return attributes_.back();
}

void MarkupParser::ClearAttributes()
{
    for (TagAttribute& attribute : attributes_)
        spareAttributes_.push_back(std::move(attribute));
    attributes_.clear();
}

int MarkupParser::HandleTag(int pos)
{
    switch (tag_)
    {
    case Tag::Script:
        return HandleScriptTag(pos);
    case Tag::A:
    case Tag::Area:
    case Tag::Frame:
        for (const TagAttribute& attribute : attributes_)
        {
            if (IsOneOf(attribute.name, {"href", "src", "onclick", "img"}))
                HandleLinkAttribute(attribute, pos);
        }
        return 0;
    case Tag::Form:
    {
        const std::string body = CutFormBody(page_, pos);
        AddFormButtonHandlers(body);
        formsHtml_ += body + "\r\n</form>\r\n";
        return 0;
    }
    case Tag::Select:
        formsHtml_ += CutSelectBody(page_, pos) + "\r\n</select>\r\n";
        return 0;
    case Tag::Input:
        HandleInputTag();
        return 0;
    case Tag::Meta:
    case Tag::Img:
    case Tag::Body:
    case Tag::Embed:
        return HandleObjectTag(pos);
    case Tag::Title:
    case Tag::Other:
        return 0;
    }
    return 0;
}

int MarkupParser::HandleScriptTag(int pos)
{
    scriptUrl_.clear();
    const auto src = std::find_if(attributes_.begin(), attributes_.end(),
                                  [](const TagAttribute& attribute) { return attribute.name == "src"; });
    if (src != attributes_.end())
    {
        std::string value = src->value.substr(0, src->value.find('#'));
        TrimWhiteSpace(value);
        if (IsUsableValue(value))
        {
            StripQuotes(value);
            const char* url = MakeAbsoluteUrl(value);
            scriptUrl_ = url != nullptr ? url : "";
            (void)CutScriptBody(page_, pos);
            return 1;
        }
    }
    scripts_ += "<SCRIPT";
    AddLanguageAttributes();
    scripts_ += ">\r\n";
    scripts_ += CutScriptBody(page_, pos);
    scripts_ += "</SCRIPT>\r\n";
    return 0;
}

void MarkupParser::HandleLinkAttribute(const TagAttribute& attribute, int& pos)
{
    const std::string& value = attribute.value;
    if (!IsUsableValue(value))
        return;
    if (StartsWithIgnoringCase(value, "javascript"))
        AddScriptBlock(handlers_, "<SCRIPT language=\"JavaScript\">\r\n", HandlerBody(value, 11));
    else if (StartsWithIgnoringCase(value, "vbscript"))
        AddScriptBlock(handlers_, "<SCRIPT language=\"VBScript\">\r\n", HandlerBody(value, 9));
    else if (StartsWithIgnoringCase(value, "jscript"))
        AddScriptBlock(handlers_, "<SCRIPT language=\"JScript\">\r\n", HandlerBody(value, 8));
    else if (attribute.name == "onclick")
        AddScriptBlock(handlers_, "<SCRIPT>\r\n", HandlerBody(value, 0));
    else
        EmitLink(value, pos, {});
}

int MarkupParser::HandleObjectTag(int& pos)
{
    std::string alternativeText;
    for (const TagAttribute& attribute : attributes_)
    {
        if (attribute.name == "alt")
            alternativeText = attribute.value;
    }
    // An alternative text that looks like a file name ("b.jpg") says nothing.
    if (alternativeText.size() >= 4 && alternativeText[alternativeText.size() - 4] == '.')
        alternativeText.clear();
    for (const TagAttribute& attribute : attributes_)
    {
        if (!IsOneOf(attribute.name, {"value", "src", "lowsrc", "highsrc", "background", "code"}))
            continue;
        // Only the first of these is looked at, usable or not.
        if (!IsUsableValue(attribute.value))
            return 0;
        EmitLink(attribute.value, pos, alternativeText);
        return 1;
    }
    return 0;
}

void MarkupParser::AddFormButtonHandlers(std::string_view formBody)
{
    // The scanner never sees the tags of a cut form body; its buttons navigate by their handlers as
    // buttons outside a form do.
    MarkupTagReader reader(formBody);
    MarkupTag tag;
    while (reader.Next(tag))
    {
        if (!SameNameIgnoringCase(tag.name, "input"))
            continue;
        for (const MarkupAttribute& attribute : tag.attributes)
        {
            if (!SameNameIgnoringCase(attribute.name, "onclick"))
                continue;
            if (attribute.value.empty() || attribute.value.front() == '#')
                break;
            std::string handler(attribute.value);
            DecodeCharacterReferences(handler);
            AddScriptBlock(handlers_, "<SCRIPT language=\"JavaScript\">\r\n", handler);
        }
    }
}

void MarkupParser::HandleInputTag()
{
    for (const TagAttribute& attribute : attributes_)
    {
        if (attribute.name != "onclick")
            continue;
        if (attribute.value.empty() || attribute.value.front() == '#')
            return;
        AddScriptBlock(handlers_, "<SCRIPT language=\"JavaScript\">\r\n", attribute.value);
    }
}

void MarkupParser::EmitLink(const std::string& value, int& pos, const std::string& alternativeText)
{
    const char* url = nullptr;
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
    {
        std::string unquoted = value;
        StripQuotes(unquoted);
        url = MakeAbsoluteUrl(unquoted);
    }
    else
    {
        url = MakeAbsoluteUrl(value);
    }

    // The anchor text runs from the handled position to the next tag; this moves pos there, so a second
    // link of the same tag has none.
    const int textStart = pos;
    (void)FindChar(kLessThan, page_.Data(), pos, page_.End());
    const std::string_view anchorText =
        TrimWhiteSpace(CopiedText(page_.Data(), textStart, std::min(pos, page_.End()) - textStart));

    LinkRecord& link = offeredLink_;
    link.url.assign(url != nullptr ? url : "");
    if (!anchorText.empty())
        link.text.assign(anchorText.substr(0, Utf8CutLength(anchorText, kMaxLinkText)));
    else if (!alternativeText.empty())
        link.text.assign(alternativeText);
    else if (!inheritedText_.empty())
        link.text.assign(inheritedText_);
    else
        link.text.assign(pageTitle_);
    link.postData.clear();
    OfferLink(link, taskId_, level_);
}

void MarkupParser::AddLanguageAttributes()
{
    for (const TagAttribute& attribute : attributes_)
    {
        if (attribute.name == "language")
            scripts_ += " language=\"" + attribute.value + "\"";
    }
}

void MarkupParser::AddExternalScript()
{
    // Only script files are fetched ("x.js", also "x.jsp" pages); others, such as ".vbs", are dropped.
    if (!ContainsIgnoringCase(scriptUrl_, ".js") || scripts_.size() >= kMaxScriptText)
        return;
    scripts_ += "<SCRIPT";
    AddLanguageAttributes();
    scripts_ += ">";
    if (const std::string* cached = scriptCache_.Find(scriptUrl_))
        scripts_ += *cached;
    else
        FetchExternalScript();
    scripts_ += "\r\n</SCRIPT>\r\n";
}

void MarkupParser::FetchExternalScript()
{
    // A script that cannot be requested is not cached: it is tried again when a later page names it.
    if (scriptFetcher_ == nullptr || scriptFetcher_->Connect(scriptUrl_, pageUrl) != 0)
        return;
    char* buffer = workBuffer_.get();
    std::memset(buffer, 0, kWorkBufferBytes);
    const int read = scriptFetcher_->FetchToMemory({buffer, kWorkBufferBytes});
    // An executable or an empty body is remembered as unusable.
    if (read <= 0 || (buffer[0] == 'M' && buffer[1] == 'Z'))
    {
        scriptCache_.Store(scriptUrl_, {});
        return;
    }
    const auto length = static_cast<std::size_t>(std::min(read, kWorkBufferBytes - 1));
    std::string body(buffer, strnlen(buffer, length));
    scripts_ += body;
    scriptCache_.Store(scriptUrl_, std::move(body));
}

void MarkupParser::BuildScriptDocument()
{
    if (scriptSupport_ == 0)
    {
        scriptDocument_.clear();
        return;
    }
    scripts_ += handlers_;
    scripts_ = RewriteScript(scripts_, {workBuffer_.get(), kWorkBufferBytes});
    scriptDocument_ = formsHtml_ + scripts_;
    if (scriptDocument_.size() < kMinScriptDocument)
        scriptDocument_.clear();
}

} // namespace fotorake
