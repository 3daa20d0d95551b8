/*
 * Tests ScopeCheck, which classes a link found on a task's page, or a task's starting address, as
 * a page, a picture or refused. It decides from the task's levels, page and picture scopes,
 * include and exclude filters and profile picture kinds. Each case builds a one-task list with
 * MakeRunTask, changes it through the case's configure function, and only then builds the checker
 * on it. CheckScope gives only the class, while Judge also gives the reason for a refusal and a
 * detail text. MatchFilter keeps each split filter list per task and list kind until Forget clears
 * them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scope_check.h"
#include "tests/support/run_task_maker.h"

using namespace fotorake;

namespace
{
// Id of the one task in most tables. Cases pass it both to MakeRunTask and to the check.
constexpr std::int32_t kTask = 7;

struct ScopeCase
{
    std::string name;
    // A plain function pointer. The rows fill it with lambdas that capture nothing, which is what
    // lets them convert to it.
    void (*configure)(RunTaskRecord&);
    std::string url;
    std::string referrer;
    // level is the link's depth. classHint forces the class: 1 makes a page, 2 makes a picture,
    // and 0 leaves it to the URL.
    std::int32_t level;
    std::int32_t classHint;
    ScopeClass expected;
};

void Levels(RunTaskRecord& task, std::int32_t levels)
{
    task.options.levels = levels;
}

void PageScope(RunTaskRecord& task, LinkScope scope)
{
    task.options.pageScope = scope;
}

void PictureScope(RunTaskRecord& task, LinkScope scope)
{
    task.options.pictureScope = scope;
}
} // namespace

TEST(ScopeCheck, LevelsLocationsAndKinds)
{
    // Level 0 with an empty referrer is a starting address, and is a page whatever its URL. Later
    // links with a too-short URL or referrer ("http:", "h/a") or a non-http scheme are refused,
    // while HTTPS in capitals passes. Levels limits page depth only. With levels 2, a level-3 page
    // is refused while a level-9 picture is taken. Levels 0 still takes pictures, and -1 takes
    // pages at any depth. Hint 2 makes even a .zip a picture.
    const ScopeCase cases[] = {
        // Starting addresses are pages whatever their form, and need no referrer.
        {"start without scheme", [](RunTaskRecord&) {}, "http://site.com/start", "", 0, 0, kScopePage},
        {"start that looks like a picture", [](RunTaskRecord&) {}, "http://h/a.jpg", "", 0, 0, kScopePage},
        {"start of an unknown task", [](RunTaskRecord&) {}, "http://h/", "", 0, 0, kScopePage},
        {"short url", [](RunTaskRecord&) {}, "http:", "http://h/", 1, 0, kScopeRefused},
        {"short referrer", [](RunTaskRecord&) {}, "http://h/a.html", "h/a", 1, 0, kScopeRefused},
        {"ftp link", [](RunTaskRecord&) {}, "ftp://h/a.html", "http://h/", 1, 0, kScopeRefused},
        {"HTTPS link", [](RunTaskRecord&) {}, "HTTPS://h/a.html", "http://h/", 1, 0, kScopePage},
        {"zip link", [](RunTaskRecord&) {}, "http://h/a.zip", "http://h/", 1, 0, kScopeRefused},
        {"picture by extension", [](RunTaskRecord&) {}, "http://h/a.gif", "http://h/", 1, 0, kScopePicture},
        {"hint 1 is a page", [](RunTaskRecord&) {}, "http://h/a.gif", "http://h/", 1, 1, kScopePage},
        {"hint 2 is a picture", [](RunTaskRecord&) {}, "http://h/show.php", "http://h/", 1, 2, kScopePicture},
        {"hint 2 on a zip", [](RunTaskRecord&) {}, "http://h/a.zip", "http://h/", 1, 2, kScopePicture},
        {"levels 0 refuses pages", [](RunTaskRecord& t) { Levels(t, 0); }, "http://h/a.html", "http://h/", 1, 0,
         kScopeRefused},
        {"levels 0 takes pictures", [](RunTaskRecord& t) { Levels(t, 0); }, "http://h/a.jpg", "http://h/", 1, 0,
         kScopePicture},
        {"levels 2, level 2 page", [](RunTaskRecord& t) { Levels(t, 2); }, "http://h/a.html", "http://h/", 2, 0,
         kScopePage},
        {"levels 2, level 3 page", [](RunTaskRecord& t) { Levels(t, 2); }, "http://h/a.html", "http://h/", 3, 0,
         kScopeRefused},
        {"levels 2, level 9 picture", [](RunTaskRecord& t) { Levels(t, 2); }, "http://h/a.png", "http://h/", 9, 0,
         kScopePicture},
        {"all levels", [](RunTaskRecord& t) { Levels(t, -1); }, "http://h/a.html", "http://h/", 500, 0, kScopePage},
        {"directory: subdirectory", [](RunTaskRecord& t) { PageScope(t, kScopeDirectory); }, "http://h/a/b/p.html",
         "http://h/a/index.html", 1, 0, kScopeRefused},
        {"directory: same directory", [](RunTaskRecord& t) { PageScope(t, kScopeDirectory); }, "http://h/a/q.html",
         "http://h/a/index.html", 1, 0, kScopePage},
        {"directory: other host", [](RunTaskRecord& t) { PageScope(t, kScopeDirectory); }, "http://g/a/q.html",
         "http://h/a/index.html", 1, 0, kScopeRefused},
        {"site: host case is one host", [](RunTaskRecord& t) { PageScope(t, kScopeSite); }, "http://H/y", "http://h/x",
         1, 0, kScopePage},
        {"site: same host", [](RunTaskRecord& t) { PageScope(t, kScopeSite); }, "http://h/deep/er/y.html", "http://h/x",
         1, 0, kScopePage},
        {"site: referrer does not parse", [](RunTaskRecord& t) { PageScope(t, kScopeSite); }, "http://h/y.html",
         "mailto:h@h", 1, 0, kScopeRefused},
        {"domain: sibling host", [](RunTaskRecord& t) { PageScope(t, kScopeDomain); }, "http://top.site.com/",
         "http://pics.site.com/", 1, 0, kScopePage},
        {"domain: parent host", [](RunTaskRecord& t) { PageScope(t, kScopeDomain); }, "http://site.com/",
         "http://top.site.com/", 1, 0, kScopePage},
        {"domain: referrer is the domain", [](RunTaskRecord& t) { PageScope(t, kScopeDomain); }, "http://top.site.com/",
         "http://site.com/", 1, 0, kScopeRefused},
        {"domain: picture keeps the dot", [](RunTaskRecord& t) { PictureScope(t, kScopeDomain); },
         "http://img.site.com/a.jpg", "http://top.mysite.com/", 1, 0, kScopeRefused},
        {"domain: page drops the dot", [](RunTaskRecord& t) { PageScope(t, kScopeDomain); },
         "http://img.site.com/a.html", "http://top.mysite.com/", 1, 0, kScopePage},
        // A page must not lead us to intranet hosts or other addresses it names.
        {"domain: host without a dot", [](RunTaskRecord& t) { PageScope(t, kScopeDomain); }, "http://intranet/a.html",
         "http://any.where/", 1, 0, kScopeRefused},
        {"domain: same host without a dot", [](RunTaskRecord& t) { PictureScope(t, kScopeDomain); },
         "http://intranet/a.jpg", "http://intranet/x.html", 1, 0, kScopePicture},
        {"domain: dotless host from an address", [](RunTaskRecord& t) { PictureScope(t, kScopeDomain); },
         "http://localhost:8080/a.jpg", "http://127.0.0.1:8080/", 1, 0, kScopeRefused},
        {"domain: address sharing the last numbers", [](RunTaskRecord& t) { PictureScope(t, kScopeDomain); },
         "http://10.0.0.1/a.jpg", "http://127.0.0.1/", 1, 0, kScopeRefused},
        {"domain: name ending like the address", [](RunTaskRecord& t) { PageScope(t, kScopeDomain); },
         "http://x.0.1/a.html", "http://127.0.0.1/", 1, 0, kScopeRefused},
        {"domain: same address", [](RunTaskRecord& t) { PageScope(t, kScopeDomain); }, "http://127.0.0.1/a.html",
         "http://127.0.0.1/", 1, 0, kScopePage},
        {"domain: IPv6 address", [](RunTaskRecord& t) { PageScope(t, kScopeDomain); }, "http://[::2]/a.html",
         "http://[::1]/", 1, 0, kScopeRefused},
        {"picture scope applies to pictures", [](RunTaskRecord& t) { PictureScope(t, kScopeSite); },
         "http://other/a.jpg", "http://h/", 1, 0, kScopeRefused},
        {"page scope does not apply to pictures", [](RunTaskRecord& t) { PageScope(t, kScopeSite); },
         "http://other/a.jpg", "http://h/", 1, 0, kScopePicture},
        {"unknown scope acts as anywhere", [](RunTaskRecord& t) { t.options.pageScope = 9; }, "http://other/a.html",
         "http://h/", 1, 0, kScopePage},
    };
    for (const ScopeCase& c : cases)
    {
        // A fresh task list for each row, so one row's configure never carries into the next.
        std::vector<RunTaskRecord> tasks{MakeRunTask(kTask)};
        c.configure(tasks.front());
        // Every scope row is measured from the referrer. Directory takes only the referrer's own
        // directory: /a/q.html, but not /a/b/p.html, from /a/index.html. Site compares hosts
        // without regard to case. Domain takes sibling and parent hosts but refuses top.site.com
        // from a bare site.com. It also refuses a dotless host unless it is the referrer's own,
        // and takes an IP address only when it equals the referrer's. Page domain scope takes
        // img.site.com from top.mysite.com, where picture domain scope refuses it. A scope value
        // of 9 takes links from anywhere.
        ScopeCheck scope(tasks);
        EXPECT_EQ(scope.CheckScope(c.url, c.referrer, kTask, c.level, c.classHint), c.expected) << c.name;
    }
}

TEST(ScopeCheck, RefusesLinksOfUnknownTasks)
{
    std::vector<RunTaskRecord> tasks{MakeRunTask(1)};
    ScopeCheck scope(tasks);
    EXPECT_EQ(scope.CheckScope("http://h/a.html", "http://h/", 2, 1, 0), kScopeRefused);
    EXPECT_EQ(scope.CheckScope("http://h/a.html", "http://h/", 1, 1, 0), kScopePage);
}

TEST(ScopeCheck, FiltersSeeTheSubjectOfTheScope)
{
    struct FilterCase
    {
        LinkScope scope;
        std::string include;
        std::string url;
        ScopeClass expected;
    };
    // Directory scope matches the object only; site and domain repeat the directory before it
    // (/a/b//a/b/c.html), so a "//" item matches them; anywhere matches the whole URL.
    const FilterCase cases[] = {
        {kScopeDirectory, "//", "http://h/a/b/c.html", kScopeRefused},
        {kScopeSite, "//", "http://h/a/b/c.html", kScopePage},
        {kScopeDomain, "b//a", "http://h/a/b/c.html", kScopePage},
        {kScopeAnywhere, "http://h", "http://h/a/b/c.html", kScopePage},
        {kScopeSite, "http://h", "http://h/a/b/c.html", kScopeRefused},
    };
    for (const auto& c : cases)
    {
        std::vector<RunTaskRecord> tasks{MakeRunTask(kTask)};
        tasks.front().options.pageScope = c.scope;
        // The arguments are page include, page exclude, picture include and picture exclude, in
        // the same order IncludeAndExcludeFiltersPerKind uses.
        SetFilters(tasks.front(), c.include, "", "", "");
        ScopeCheck scope(tasks);
        const std::string referrer = "http://h/a/b/index.html";
        EXPECT_EQ(scope.CheckScope(c.url, referrer, kTask, 1, 0), c.expected) << c.scope << " " << c.include;
    }
}

TEST(ScopeCheck, IncludeAndExcludeFiltersPerKind)
{
    struct FilterCase
    {
        std::string pageInclude, pageExclude, pictureInclude, pictureExclude;
        std::string url;
        ScopeClass expected;
    };
    // Items are split at ';' and compared without regard to case, so gallery finds /Gallery/.
    // Exclude wins when both lists match. Page filters leave pictures alone, and picture filters
    // leave pages alone. A leading ';' in ";ads" excludes news.html, while a trailing one in
    // "ads;" does not. The space in "jpg; gif" stays in the item, so a.gif fails the include while
    // "my gif.gif" passes.
    const FilterCase cases[] = {
        {"gallery;pics", "", "", "", "http://h/Gallery/1.html", kScopePage},
        {"gallery;pics", "", "", "", "http://h/news.html", kScopeRefused},
        {"", ";ads", "", "", "http://h/news.html", kScopeRefused},
        {"", "ads;", "", "", "http://h/news.html", kScopePage},
        {"", "ads", "", "", "http://h/ADS/news.html", kScopeRefused},
        {"news", "news", "", "", "http://h/news.html", kScopeRefused},
        {"", "", "jpg; gif", "", "http://h/a.gif", kScopeRefused},
        {"", "", "jpg; gif", "", "http://h/my gif.gif", kScopePicture},
        {"", "", "", "thumb", "http://h/thumb_1.jpg", kScopeRefused},
        {"nomatch", "", "", "", "http://h/a.jpg", kScopePicture},
        {"", "", "nomatch", "", "http://h/a.html", kScopePage},
    };
    for (const auto& c : cases)
    {
        std::vector<RunTaskRecord> tasks{MakeRunTask(kTask)};
        SetFilters(tasks.front(), c.pageInclude, c.pageExclude, c.pictureInclude, c.pictureExclude);
        ScopeCheck scope(tasks);
        EXPECT_EQ(scope.CheckScope(c.url, "http://h/", kTask, 1, 0), c.expected) << c.url;
    }
}

TEST(ScopeCheck, MatchFilterSplitsAtSemicolonsAndKeepsTheFirst128Items)
{
    std::vector<RunTaskRecord> tasks;
    ScopeCheck scope(tasks);
    // Each call here uses a task id that no earlier call used with a different list, because split
    // lists are kept per task and list kind, as the next test shows. An empty list matches even an
    // empty subject, while "a" finds nothing in one.
    EXPECT_TRUE(scope.MatchFilter(kPageIncludeFilter, 1, "", ""));
    EXPECT_FALSE(scope.MatchFilter(kPageIncludeFilter, 2, "a", ""));
    EXPECT_TRUE(scope.MatchFilter(kPageIncludeFilter, 3, "x;;y", "anything"));

    std::string twoHundred;
    // Each item ends in z, so a shorter item cannot match inside a longer number. item12z is not
    // found in /item128z, where item12 would be.
    for (int i = 0; i < 200; ++i)
        twoHundred += "item" + std::to_string(i) + "z;";
    EXPECT_TRUE(scope.MatchFilter(kPictureExcludeFilter, 4, twoHundred, "/item0z"));
    // Case does not matter, and item127z, the 128th item, is the last one kept. item128z and
    // everything after it are dropped.
    EXPECT_TRUE(scope.MatchFilter(kPictureExcludeFilter, 4, twoHundred, "/ITEM127Z"));
    EXPECT_FALSE(scope.MatchFilter(kPictureExcludeFilter, 4, twoHundred, "/item128z"));
    EXPECT_FALSE(scope.MatchFilter(kPictureExcludeFilter, 4, twoHundred, "/item199z"));
}

TEST(ScopeCheck, SplitListsAreCachedPerTaskUntilForgotten)
{
    std::vector<RunTaskRecord> tasks;
    ScopeCheck scope(tasks);
    // Task 1's page include list is split here from "old" and kept.
    EXPECT_TRUE(scope.MatchFilter(kPageIncludeFilter, 1, "old", "/old.html"));
    // Same task: the list split for it is reused; the run-time table cannot change during a run.
    EXPECT_TRUE(scope.MatchFilter(kPageIncludeFilter, 1, "new", "/old.html"));
    // Another list of the same task and the same list of another task are split afresh.
    EXPECT_FALSE(scope.MatchFilter(kPageExcludeFilter, 1, "new", "/old.html"));
    EXPECT_FALSE(scope.MatchFilter(kPageIncludeFilter, 2, "new", "/old.html"));
    // After Forget, task 2's list is split again, this time from "old".
    scope.Forget();
    EXPECT_TRUE(scope.MatchFilter(kPageIncludeFilter, 2, "old", "/old.html"));
}

// Each refusal names its reason; today's picture kinds that the profile leaves out are refused by their
// extension before anything is fetched, while a classic extension is left to the picture's first bytes.
TEST(ScopeCheck, EveryRefusalHasItsReason)
{
    struct ReasonCase
    {
        std::string name;
        void (*configure)(RunTaskRecord&);
        std::string url;
        std::int32_t level;
        ScopeClass kind;
        NotTakenReason reason;
    };
    const ReasonCase cases[] = {
        {"not a web address", [](RunTaskRecord&) {}, "mailto:a@h.com", 1, kScopeRefused, NotTakenReason::Scope},
        {"an address longer than 8192 bytes", [](RunTaskRecord&) {}, "http://h/a.jpg?" + std::string(8178, 'q'), 1,
         kScopeRefused, NotTakenReason::Scope},
        {"neither page nor picture", [](RunTaskRecord&) {}, "http://h/a.zip", 1, kScopeRefused, NotTakenReason::Kind},
        {"WebP taken by default", [](RunTaskRecord&) {}, "http://h/a.webp", 1, kScopePicture, NotTakenReason::Scope},
        {"AVIF taken by default", [](RunTaskRecord&) {}, "http://h/a.avif", 1, kScopePicture, NotTakenReason::Scope},
        {"SVG left out by default", [](RunTaskRecord&) {}, "http://h/logo.svg", 1, kScopeRefused, NotTakenReason::Kind},
        {"compressed SVG taken with SVG", [](RunTaskRecord& t) { t.profile.getSvg = 1; }, "http://h/logo.svgz", 1,
         kScopePicture, NotTakenReason::Scope},
        {"WebP switched off", [](RunTaskRecord& t) { t.profile.skipWebp = 1; }, "http://h/a.webp?w=2", 1, kScopeRefused,
         NotTakenReason::Kind},
        {"AVIF switched off", [](RunTaskRecord& t) { t.profile.skipAvif = 1; }, "http://h/a.AVIF", 1, kScopeRefused,
         NotTakenReason::Kind},
        {"APNG is a PNG", [](RunTaskRecord& t) { t.profile.getPng = 0; }, "http://h/a.apng", 1, kScopeRefused,
         NotTakenReason::Kind},
        {"a classic kind waits for its bytes", [](RunTaskRecord& t) { t.profile.getPng = 0; }, "http://h/a.png", 1,
         kScopePicture, NotTakenReason::Scope},
        {"too deep", [](RunTaskRecord& t) { Levels(t, 1); }, "http://h/a.html", 2, kScopeRefused,
         NotTakenReason::Level},
        {"outside the page scope", [](RunTaskRecord& t) { PageScope(t, kScopeSite); }, "http://g/a.html", 1,
         kScopeRefused, NotTakenReason::Scope},
        {"outside the picture scope", [](RunTaskRecord& t) { PictureScope(t, kScopeSite); }, "http://g/a.webp", 1,
         kScopeRefused, NotTakenReason::Scope},
        {"page exclude filter", [](RunTaskRecord& t) { SetFilters(t, "", "ads", "", ""); }, "http://h/ads.html", 1,
         kScopeRefused, NotTakenReason::Filter},
        {"picture include filter", [](RunTaskRecord& t) { SetFilters(t, "", "", "big", ""); }, "http://h/s.avif", 1,
         kScopeRefused, NotTakenReason::Filter},
    };
    for (const ReasonCase& c : cases)
    {
        std::vector<RunTaskRecord> tasks{MakeRunTask(kTask)};
        c.configure(tasks.front());
        ScopeCheck scope(tasks);
        // The referrer is the same for every row. Reason and detail are checked only for refused
        // rows, so the reason written in the rows that take a link is never compared.
        const ScopeVerdict verdict = scope.Judge(c.url, "http://h/index.html", kTask, c.level, 0);
        EXPECT_EQ(verdict.kind, c.kind) << c.name;
        if (c.kind == kScopeRefused)
        {
            EXPECT_EQ(verdict.reason, c.reason) << c.name;
            EXPECT_FALSE(verdict.detail.empty()) << c.name;
        }
    }
}
