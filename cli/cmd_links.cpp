#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "analysis/page_analysis.h"
#include "analysis/scriptbox_pool.h"
#include "analysis/scriptbox_program.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/listing.h"
#include "cli/url_argument.h"
#include "cli/value_range.h"
#include "engine/scriptbox_settings.h"
#include "engine/transfer.h"
#include "engine/transfer_script_fetcher.h"
#include "model/system_options.h"
#include "platform/url_class.h"

namespace fotorake
{

namespace
{
// An existing file is read even when its name has a colon; anything else with a scheme is an address.
bool IsUrl(const std::string& source)
{
    std::error_code error;
    return LooksLikeUrl(source) && !std::filesystem::exists(source, error);
}

// The first bytes of a page file, as many as page analysis reads; nullopt when it cannot be read.
std::optional<std::vector<char>> ReadPage(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<char> page(MarkupParser::kMaxPageBytes);
    in.read(page.data(), static_cast<std::streamsize>(page.size()));
    if (in.bad())
        return std::nullopt;
    page.resize(static_cast<std::size_t>(in.gcount()));
    return page;
}

// Fetches a page with the HTTP transfer as a worker would (system options for proxy, agent and timeout).
// The transfer stays open so that the page's external scripts come through it too.
std::optional<std::vector<char>> FetchPage(Transfer& transfer, const CliContext& context, const std::string& url)
{
    SystemOptions options;
    options.ReadSysOptions(*context.settings);
    TransferSettings settings;
    settings.ApplySysOptions(options);
    // Read as far as a run reads a page.
    const std::size_t pageBound = settings.pageSizeCap;
    if (transfer.OpenSession(std::move(settings)) != 0)
    {
        (void)context.Fail("Can't fetch " + url + ": no HTTP session");
        return std::nullopt;
    }
    std::string target = url;
    if (const int result = transfer.Connect(target, {}); result != 0)
    {
        (void)context.Fail("Can't fetch " + url + " (result " + std::to_string(result) + ")");
        return std::nullopt;
    }
    std::vector<char> page(pageBound + 1);
    const std::int64_t received = transfer.FetchToMemory(page, {});
    if (received < 0)
    {
        (void)context.Fail("Can't fetch " + url + " (HTTP status " + std::to_string(transfer.HttpStatus()) +
                           ", result " + std::to_string(transfer.LastError()) + ")");
        return std::nullopt;
    }
    page.resize(static_cast<std::size_t>(received));
    return page;
}

// The links of one page as the worker offers them: the markup's first, then those its scripts built, and
// those of the extended pass, the inline data blocks and what the scripts fetched listed last so that the
// other rows read as they always did.
struct PageLinks
{
    std::vector<LinkRecord> markup;
    std::vector<LinkRecord> script;
    std::vector<LinkRecord> extended;
    std::vector<LinkRecord> data;
    std::vector<LinkRecord> scriptFetch;

    [[nodiscard]] auto Sources() const
    {
        return std::array{std::pair{"markup", &markup}, std::pair{"script", &script}, std::pair{"extended", &extended},
                          std::pair{"data", &data}, std::pair{"script-fetch", &scriptFetch}};
    }
};

// What the crawl would take the link for, by its extension: "page", "picture" or "neither".
std::string_view LinkKind(const LinkRecord& link)
{
    const std::int32_t linkClass = ClassifyByExtension(link.url);
    if (linkClass == kNotFollowedClass)
        return "neither";
    return IsPictureClass(linkClass) ? "picture" : "page";
}

void PrintText(std::ostream& out, const PageLinks& links)
{
    out << "url\ttext\tlevel\tpostData\treferrer\tsource\tkind\n";
    for (const auto& [source, list] : links.Sources())
    {
        for (const LinkRecord& link : *list)
        {
            out << ListingCell(link.url) << '\t' << ListingCell(link.text) << '\t' << link.level << '\t'
                << ListingCell(link.postData) << '\t' << ListingCell(link.referrer) << '\t' << source << '\t'
                << LinkKind(link) << '\n';
        }
    }
}

void WriteLinks(JsonWriter& json, const PageLinks& links)
{
    json.BeginArray();
    for (const auto& [source, list] : links.Sources())
    {
        for (const LinkRecord& link : *list)
        {
            json.BeginObject()
                .Field("url", link.url)
                .Field("text", link.text)
                .Field("level", link.level)
                .Field("postData", link.postData)
                .Field("referrer", link.referrer)
                .Field("source", std::string_view(source))
                .Field("kind", LinkKind(link))
                .EndObject();
        }
    }
    json.EndArray();
}
} // namespace

int RunLinks(CliContext& context, Args& args)
{
    const auto pageUrlOption = args.TakeValue("--page-url");
    const auto levelOption = args.TakeValue("--level");
    const bool noScripts = args.TakeFlag("--no-scripts");
    const bool noExtendedLinks = args.TakeFlag("--no-extended-links");
    const bool withDocument = args.TakeFlag("--document");
    auto source = args.TakePositional();
    if (const auto leftover = args.Leftover(); !leftover.empty())
        return context.Usage(leftover);
    if (!source)
        return context.Usage("links needs a FILE or URL");
    if (IsUrl(*source))
    {
        if (const auto refusal = CheckUrlArgument(*source); !refusal.empty())
            return context.Usage(refusal);
    }
    int level = 0;
    if (levelOption)
    {
        constexpr ValueRange kLevels{0, std::numeric_limits<std::int32_t>::max() - 1};
        const auto value = ParseInRange(*levelOption, kLevels);
        if (!value)
            return context.Usage(RangeMessage("--level", kLevels, *levelOption));
        level = static_cast<int>(*value);
    }
    Transfer transfer;
    TransferScriptFetcher scriptFetcher(transfer);
    std::optional<std::vector<char>> page;
    std::string pageUrl;
    if (IsUrl(*source))
    {
        page = FetchPage(transfer, context, *source);
        if (!page)
            return kExitFailed;
        pageUrl = pageUrlOption ? *pageUrlOption : *source;
    }
    else
    {
        const std::filesystem::path file(*source);
        page = ReadPage(file);
        if (!page)
            return context.Fail("Can't read " + file.string());
        pageUrl = pageUrlOption ? *pageUrlOption : "http://localhost/" + file.filename().string();
    }

    SystemOptions options;
    options.ReadSysOptions(*context.settings);
    // A script sandbox helper is started only when the page has scripts to run.
    ScriptboxPool scriptbox(ScriptboxPoolOptionsFrom(options, ScriptboxProgram(), 1),
                            [&](const std::string& message) { *context.err << message << '\n'; });
    PageAnalysis analyst(&scriptbox);
    LinkList markup;
    LinkList scripted;
    LinkList extended;
    LinkList data;
    LinkList scriptFetched;
    analyst.SetLinkSinks(&markup, &extended, &scripted);
    analyst.SetDataLinkSink(&data);
    analyst.SetScriptFetchLinkSink(&scriptFetched);
    // External scripts are fetched only for a page that came over HTTP and only when a sandbox can run them.
    if (IsUrl(*source) && scriptbox.Available())
    {
        analyst.htmlParser.SetScriptFetcher(&scriptFetcher);
        analyst.SetScriptRequestFetcher(&scriptFetcher);
    }
    analyst.SetExtendedLinks(options.extendedLinks != 0 && !noExtendedLinks);
    analyst.extendedPass.SetLargestSrcsetOnly(options.srcsetLargest != 0);
    // Linked style sheets, like scripts, are fetched only for a page that came over HTTP.
    if (IsUrl(*source))
        analyst.extendedPass.SetStylesheetFetcher(&scriptFetcher);
    const bool analysed = analyst.Analyse(*page, pageUrl, {}, 1, level, noScripts ? 0 : 1) != 0;
    const std::string& scriptDocument = analyst.htmlParser.ScriptDocument();
    if (!analysed && (noScripts || scriptDocument.empty()))
        return context.Fail("Sorry, memory is low.");
    if (!analysed && scriptbox.Available())
        *context.err << "The page's scripts gave no answer; only the links of its markup are listed.\n";
    const PageLinks found{std::move(markup.links), std::move(scripted.links), std::move(extended.links),
                          std::move(data.links), std::move(scriptFetched.links)};

    if (context.format == OutputFormat::Json)
    {
        JsonWriter json;
        if (withDocument)
        {
            json.BeginObject().Key("links");
            WriteLinks(json, found);
            json.Field("document", scriptDocument).EndObject();
        }
        else
        {
            WriteLinks(json, found);
        }
        *context.out << json.Text() << '\n';
        return kExitOk;
    }
    PrintText(*context.out, found);
    if (withDocument)
        *context.out << '\n' << scriptDocument;
    return kExitOk;
}

} // namespace fotorake
