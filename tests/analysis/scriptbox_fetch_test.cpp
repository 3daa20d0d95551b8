// Documents whose scripts load their pictures the way today's galleries do, run in the real helper: what
// they fetch is answered by the test, as the harvester answers it during a crawl.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/page_analysis.h"
#include "analysis/script_fetcher.h"
#include "tests/analysis/scriptbox_helpers.h"

using namespace fotorake;

namespace
{
// Answers fetches from a table of bodies (JSON unless the address ends in ".txt"); every request is noted.
struct FetchTable
{
    // Bodies are keyed by the exact address string the script passed, unresolved, so the tests key
    // them as "api/pictures.json" and not as an absolute address.
    std::map<std::string, std::string> bodies;
    // Every request of every round, in arrival order. Tests compare it as a whole, so order and
    // method both matter, and a request the helper refuses to send never appears here.
    std::vector<ScriptboxFetchRequest> asked;
    // Counts handler calls, one per batch of requests. A fetch whose address comes from an earlier
    // body needs a later round, so the promise-chain test expects two.
    std::size_t rounds = 0;

    // The lambda captures this, so the table must outlive every Analyse that uses the handler; the
    // fixture holds it for the whole test.
    ScriptboxFetchHandler Handler()
    {
        return [this](const std::vector<ScriptboxFetchRequest>& requests)
        {
            ++rounds;
            std::vector<ScriptboxFetchAnswer> answers;
            for (const ScriptboxFetchRequest& request : requests)
            {
                asked.push_back(request);
                const auto found = bodies.find(request.url);
                if (found == bodies.end())
                {
                    // A value-initialised answer, which the scripts see as a network error: fetch
                    // rejects with TypeError, as the test of unanswered addresses expects.
                    answers.push_back({});
                    continue;
                }
                // The type comes from the suffix alone: "notes.txt" gets text/plain and anything
                // else gets application/json, which the first test's Content-Type check requires.
                const bool text = request.url.ends_with(".txt");
                // Every found body answers 200, the status both the fetch and XMLHttpRequest
                // scripts test for.
                answers.push_back({200, text ? "text/plain" : "application/json", found->second});
            }
            return answers;
        };
    }
};

// Keeps the entries whose afterFetch flag matches, in answer order and with repeats. Expectations
// therefore list an address as often as the answer carries it, e.g. p/1.jpg and p/2.jpg twice
// each.
std::vector<std::string> FetchedUrls(const ScriptboxAnswer& answer, bool afterFetch)
{
    std::vector<std::string> urls;
    for (const ScriptboxEntry& entry : answer.entries)
    {
        if (entry.afterFetch == afterFetch)
            urls.push_back(entry.url);
    }
    return urls;
}

class ScriptboxFetch : public ::testing::Test
{
protected:
    // Each call builds its own pool and so starts a helper afresh. An absent answer fails the test
    // without stopping it and yields an empty answer, so later checks fail against nothing.
    ScriptboxAnswer Run(const std::string& document, ScriptboxPoolOptions options = RealScriptbox())
    {
        ScriptboxPool pool(options);
        auto answer = pool.Analyse(document, table.Handler());
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(ScriptboxAnswer{});
    }

    // A fresh table per test, shared by every Run of that test; asked and rounds accumulate across
    // runs unless cleared.
    FetchTable table;
};

TEST_F(ScriptboxFetch, FetchedJsonBuildsPicturesBeforeTheWalk)
{
    // The script throws unless the answer is ok, has status 200 and is exactly application/json;
    // any throw sends it to failed.html, which would then appear among the entries.
    table.bodies["api/pictures.json"] = R"({"pictures": [{"src": "p/1.jpg"}, {"src": "p/2.jpg"}]})";
    const auto answer = Run(R"(<body><a href="before.html">b</a><script>
        fetch('api/pictures.json').then(r => { if (!r.ok || r.status !== 200) throw 1;
            if (r.headers.get('Content-Type') !== 'application/json') throw 2; return r.json(); })
          .then(data => data.pictures.forEach(p => { const img = document.createElement('img');
              img.src = p.src; document.body.appendChild(img); }))
          .catch(() => location = 'failed.html');
        </script></body>)");
    EXPECT_EQ(table.asked, (std::vector<ScriptboxFetchRequest>{{"GET", "api/pictures.json"}}));
    // The pictures exist only once the body has arrived, so they carry afterFetch.
    EXPECT_EQ(FetchedUrls(answer, true), (std::vector<std::string>{"p/1.jpg", "p/2.jpg", "p/1.jpg", "p/2.jpg"}));
    // What the document held before any fetch is the scripts' own.
    EXPECT_EQ(FetchedUrls(answer, false), (std::vector<std::string>{"before.html", "before.html"}));
}

TEST_F(ScriptboxFetch, XmlHttpRequestCallsItsHandlersInOrder)
{
    table.bodies["api/links.json"] = R"(["g/a.html", "g/b.html"])";
    // Eleven characters, the length the synchronous HEAD request reports in "text-11-text/plain".
    table.bodies["notes.txt"] = "plain words";
    const auto answer = Run(R"(<body><script>
        var states = [];
        var xhr = new XMLHttpRequest();
        xhr.onreadystatechange = function () { states.push(xhr.readyState); };
        xhr.addEventListener('load', function () {
            JSON.parse(this.responseText).forEach(function (href) {
                var a = document.createElement('a'); a.href = href; document.body.appendChild(a); });
        });
        xhr.onload = function () { if (xhr.status === 200 && xhr.response[0] === 'g/a.html')
            document.body.appendChild(Object.assign(document.createElement('a'), {href: 'states-' + states.join('')})); };
        xhr.responseType = 'json';
        xhr.open('GET', 'api/links.json');
        xhr.send();
        var text = new XMLHttpRequest();
        text.open('HEAD', 'notes.txt', false);
        text.onload = function () { location = 'text-' + text.responseText.length + '-' +
            text.getResponseHeader('content-type'); };
        text.send();
        </script></body>)");
    // The HEAD method is passed through unchanged, and the second request is sent even though it
    // is synchronous.
    EXPECT_EQ(table.asked, (std::vector<ScriptboxFetchRequest>{{"GET", "api/links.json"}, {"HEAD", "notes.txt"}}));
    const auto fetched = FetchedUrls(answer, true);
    // Only the first four entries are checked. "states-1234" holds the readyState values 1 to 4
    // that onreadystatechange saw, since it was set before open.
    EXPECT_EQ(std::vector<std::string>(fetched.begin(), fetched.begin() + 4),
              (std::vector<std::string>{"text-11-text/plain", "states-1234", "g/a.html", "g/b.html"}));
}

// A harvester does not submit: other methods fail at once, unsent, as do addresses nobody answers.
TEST_F(ScriptboxFetch, OtherMethodsAndUnansweredAddressesFailAsNetworkErrors)
{
    // POST and PUT never reach the table; only the GET to api/missing is asked, and its missing
    // body makes it fail. In onerror, put-0-4 reads as status 0 at readyState 4.
    const auto answer = Run(R"(<script>
        fetch('api/post', {method: 'POST', body: 'x'}).catch(e => location = 'post-' + e.name);
        fetch('api/missing').then(() => location = 'wrong').catch(e => open('missing-' + e.name));
        var xhr = new XMLHttpRequest(); xhr.open('PUT', 'api/put');
        xhr.onerror = function () { open('put-' + xhr.status + '-' + xhr.readyState); }; xhr.send('x');
        </script>)");
    EXPECT_EQ(table.asked, (std::vector<ScriptboxFetchRequest>{{"GET", "api/missing"}}));
    std::vector<std::string> failures = UrlsOf(answer);
    // The three failures settle in no order the test fixes, so they are sorted before comparing.
    std::sort(failures.begin(), failures.end());
    EXPECT_EQ(failures, (std::vector<std::string>{"missing-TypeError", "post-TypeError", "put-0-4"}));
}

TEST_F(ScriptboxFetch, AskingThousandsStopsAtTheAllowance)
{
    ScriptboxPoolOptions options = RealScriptbox();
    // Only the first 32 calls, api/0 to api/31, reach the handler. Those have no body and the rest
    // exceed the allowance, so all 10000 promises reject and "all-failed" is the only entry.
    options.maxFetches = 32;
    // Ten thousand calls take a good part of the usual 3 s of wall time on a busy machine: the allowance,
    // not the time, is what is checked here.
    options.budget = std::chrono::seconds(20);
    const auto answer = Run(R"(<script>
        var failed = 0;
        for (var i = 0; i < 10000; i++) fetch('api/' + i).catch(function () { if (++failed === 10000) location = 'all-failed'; });
        </script>)",
                            options);
    ASSERT_EQ(table.asked.size(), 32u);
    EXPECT_EQ(table.asked.front().url, "api/0");
    EXPECT_EQ(table.asked.back().url, "api/31");
    EXPECT_EQ(UrlsOf(answer), std::vector<std::string>{"all-failed"});
}

// Promises chain on one another and on timers; all of it settles before the document is walked.
TEST_F(ScriptboxFetch, PromiseChainsAndTimersSettleBeforeTheWalk)
{
    table.bodies["a.json"] = R"({"next": "b.json"})";
    table.bodies["b.json"] = R"({"picture": "deep.jpg"})";
    // The first chain gives 1, then 2, then 3 after a 500 ms timer, so the anchor is chain-3.html;
    // it needs no fetch, so it is not afterFetch.
    const auto answer = Run(R"(<body><script>
        Promise.resolve(1).then(n => n + 1).then(n => new Promise(r => setTimeout(() => r(n + 1), 500)))
          .then(n => { const a = document.createElement('a'); a.href = 'chain-' + n + '.html'; document.body.appendChild(a); });
        queueMicrotask(() => fetch('a.json').then(r => r.json()).then(j => fetch(j.next)).then(r => r.json())
          .then(j => { const img = new Image(); img.src = j.picture; document.body.appendChild(img); }));
        </script></body>)");
    // b.json is known only from a.json's body, so it is asked in a second round.
    EXPECT_EQ(table.rounds, 2u);
    EXPECT_EQ(FetchedUrls(answer, false), (std::vector<std::string>{"chain-3.html", "chain-3.html"}));
    EXPECT_EQ(FetchedUrls(answer, true), (std::vector<std::string>{"deep.jpg", "deep.jpg"}));
}

// Lazy pictures: the observer reports every element in view at once; the page swaps the address in.
TEST_F(ScriptboxFetch, IntersectionObserverSeesEveryElementAtOnce)
{
    // Both lazy images are reported at once, each with its top inside the window, giving "yy", and
    // each loses its lazy class, leaving 0. The second image matches both selectors, but
    // querySelectorAll lists it once; the eager image is never observed.
    const auto answer = Run(R"(<body>
        <img class="lazy" data-src="l/1.jpg" loading="lazy"><div><img class="lazy big" data-src="l/2.jpg"></div>
        <img class="eager" src="e.jpg">
        <script>
        var seen = [];
        var io = new IntersectionObserver(function (entries, observer) {
            entries.forEach(function (entry) {
                if (!entry.isIntersecting || entry.intersectionRatio <= 0) return;
                var img = entry.target; img.src = img.dataset.src; img.classList.remove('lazy');
                seen.push(img.getBoundingClientRect().top < window.innerHeight ? 'y' : 'n');
                observer.unobserve(img);
            });
        }, {rootMargin: '200px'});
        document.querySelectorAll('img.lazy, div > img[data-src$=".jpg"]').forEach(function (img) { io.observe(img); });
        setTimeout(function () { location = 'seen-' + seen.join('') + '-' + document.querySelectorAll('.lazy').length; }, 1000);
        </script></body>)");
    EXPECT_EQ(UrlsOf(answer),
              (std::vector<std::string>{"seen-yy-0", "l/1.jpg", "l/2.jpg", "e.jpg", "l/1.jpg", "l/2.jpg", "e.jpg"}));
}

// An endless gallery: each scroll near the end loads the next page of pictures, until the API has none.
// It listens with a bare addEventListener, as many pages do: the window's.
constexpr const char* kEndlessGallery = R"(<body><div id="g"></div><script>
    var next = 1, loading = false;
    function more() {
        if (loading || next === 0) return;
        loading = true;
        fetch('api/page' + next + '.json').then(r => r.json()).then(page => {
            page.pictures.forEach(src => { const img = document.createElement('img'); img.src = src;
                document.getElementById('g').appendChild(img); });
            next = page.next; loading = false;
        });
    }
    addEventListener('scroll', function () {
        if (window.innerHeight + window.scrollY >= document.body.offsetHeight - 50) more();
    });
    if (window.innerHeight + window.scrollY < document.body.offsetHeight - 50) location = 'not-at-end-before-scroll';
    </script></body>)";

TEST_F(ScriptboxFetch, EndlessScrollLoadsEveryPageOfTheGallery)
{
    // Page 3 says next 0, which makes more() return, so exactly three requests are made; the
    // loading flag keeps them one at a time.
    table.bodies["api/page1.json"] = R"({"pictures": ["s/1.jpg", "s/2.jpg"], "next": 2})";
    table.bodies["api/page2.json"] = R"({"pictures": ["s/3.jpg"], "next": 3})";
    table.bodies["api/page3.json"] = R"({"pictures": ["s/4.jpg"], "next": 0})";
    const auto answer = Run(kEndlessGallery);
    EXPECT_EQ(table.asked, (std::vector<ScriptboxFetchRequest>{
                               {"GET", "api/page1.json"}, {"GET", "api/page2.json"}, {"GET", "api/page3.json"}}));
    EXPECT_EQ(FetchedUrls(answer, true), (std::vector<std::string>{"s/1.jpg", "s/2.jpg", "s/3.jpg", "s/4.jpg",
                                                                   "s/1.jpg", "s/2.jpg", "s/3.jpg", "s/4.jpg"}));
    // The page is taller than the window before any scroll, and that navigation precedes every
    // fetch.
    EXPECT_EQ(FetchedUrls(answer, false), std::vector<std::string>{"not-at-end-before-scroll"});
}

TEST_F(ScriptboxFetch, EndlessScrollStopsAfterItsRounds)
{
    // Twenty pages, each naming the next, so only the scroll allowance can stop the gallery.
    for (int page = 1; page <= 20; ++page)
        table.bodies["api/page" + std::to_string(page) + ".json"] =
            R"({"pictures": ["s/)" + std::to_string(page) + R"(.jpg"], "next": )" + std::to_string(page + 1) + "}";
    ScriptboxPoolOptions options = RealScriptbox();
    // Three scroll rounds give three fetches, one per page.
    options.scrollRounds = 3;
    (void)Run(kEndlessGallery, options);
    EXPECT_EQ(table.asked.size(), 3u);
    // With no rounds no scroll event fires and nothing is fetched; asked is cleared because both
    // runs share the table.
    options.scrollRounds = 0;
    table.asked.clear();
    (void)Run(kEndlessGallery, options);
    EXPECT_TRUE(table.asked.empty());
}
} // namespace

namespace
{
// Answers the scripts' fetches as the worker's transfer would, noting what it was asked.
class TableFetcher final : public ScriptFetcher
{
public:
    // The connection and memory transfer fail at once; this test uses only the script fetches.
    int Connect(const std::string&, const std::string&) override { return -1; }
    int FetchToMemory(std::span<char>) override { return -1; }
    std::vector<ScriptboxFetchAnswer> FetchForScripts(const std::vector<ScriptboxFetchRequest>& requests,
                                                      const std::string& referrer, std::size_t maxBytes,
                                                      std::chrono::steady_clock::time_point) override
    {
        std::vector<ScriptboxFetchAnswer> answers;
        for (const ScriptboxFetchRequest& request : requests)
        {
            // Each request is noted with its referrer, which the test expects to be the page
            // address.
            asked.push_back(request.method + " " + request.url + " from " + referrer);
            EXPECT_EQ(maxBytes, kScriptboxMaxFetchBody);
            const auto found = answers_.find(request.url);
            // Unknown addresses answer 404 with an HTML body.
            answers.push_back(found != answers_.end() ? found->second : ScriptboxFetchAnswer{404, "text/html", "no"});
        }
        return answers;
    }

    // Keyed by the absolute address, after resolution against the page.
    std::map<std::string, ScriptboxFetchAnswer> answers_;
    std::vector<std::string> asked;
};

// The page's analysis resolves what its scripts ask against the page, never sends other methods, keeps
// other bodies than text from the scripts, and offers an address that answered with a picture.
TEST(ScriptFetchLinks, FetchedAddressesAreResolvedFilteredAndPicturesOffered)
{
    ScriptboxPool pool(RealScriptbox());
    PageAnalysis analyst(&pool);
    LinkList markup;
    LinkList scripted;
    LinkList fetched;
    // Both markup sinks go to one list. Links that scripts made before any fetch land in scripted,
    // and those made after it land in fetched, as the last checks show.
    analyst.SetLinkSinks(&markup, &markup, &scripted);
    analyst.SetScriptFetchLinkSink(&fetched);
    TableFetcher fetcher;
    fetcher.answers_["http://h/d/api/list.json"] = {200, "application/json", R"(["p/1.jpg"])"};
    fetcher.answers_["http://h/photo"] = {200, "image/jpeg", "\xFF\xD8\xFF"};
    fetcher.answers_["http://h/d/blob"] = {200, "application/octet-stream", "bytes"};
    analyst.SetScriptRequestFetcher(&fetcher);
    std::string page = R"(<html><head><title>Fetching</title></head><body><script>
        const add = src => { const img = document.createElement('img'); img.src = src; document.body.appendChild(img); };
        fetch('api/list.json').then(r => r.json()).then(list => list.forEach(add));
        fetch('/photo').then(r => r.text()).then(t => add('photo-' + t.length + '-x'));
        fetch('blob').then(r => r.text()).then(t => add('blob-' + t.length + '.png'));
        fetch('api/post', {method: 'POST'}).catch(() => add('post-refused.png'));
        fetch('mailto:a@h').catch(() => add('mailto-refused.png'));
        </script></body></html>)";
    ASSERT_EQ(analyst.Analyse(page, "http://h/d/p.html", {}, 1, 0, 1), 1);
    // The POST and the mailto address are never sent, only the three GETs.
    EXPECT_EQ(fetcher.asked, (std::vector<std::string>{"GET http://h/d/api/list.json from http://h/d/p.html",
                                                       "GET http://h/photo from http://h/d/p.html",
                                                       "GET http://h/d/blob from http://h/d/p.html"}));
    std::vector<std::string> urls;
    for (const LinkRecord& link : fetched.links)
        urls.push_back(link.url);
    std::sort(urls.begin(), urls.end());
    // Sorted and deduplicated, since the answer may repeat addresses and the order of settling is
    // not fixed.
    urls.erase(std::unique(urls.begin(), urls.end()), urls.end());
    // An address the page cannot name fails unsent, but only once the fetched data came back.
    EXPECT_EQ(urls, (std::vector<std::string>{"http://h/d/blob-0.png", "http://h/d/mailto-refused.png",
                                              "http://h/d/p/1.jpg", "http://h/d/photo-0-x", "http://h/photo"}));
    std::vector<std::string> before;
    for (const LinkRecord& link : scripted.links)
        before.push_back(link.url);
    std::sort(before.begin(), before.end());
    before.erase(std::unique(before.begin(), before.end()), before.end());
    // The POST refusal comes before any fetched data, so it is the only scripted link.
    EXPECT_EQ(before, std::vector<std::string>{"http://h/d/post-refused.png"});
}
} // namespace
