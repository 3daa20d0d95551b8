/*
 * Tests HostGate, which spaces and limits the links taken per host, and HostKeyOf, which builds
 * the key the gate uses. The key joins the lower-cased scheme and host with an explicit port. The
 * gate limits how many links of one host are out at once, rests a host for growing spans, and
 * keeps a minimum pause between links of a host.
 */
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/host_gate.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

TEST(HostGate, KeyOfAUrlNamesSchemeHostAndPort)
{
    // The host is lower-cased and the scheme's default port filled in. The user part, path and
    // query are dropped, IPv6 brackets are kept, and an address with no host gives an empty key.
    const std::pair<const char*, const char*> cases[] = {
        {"http://Example.COM/a.html", "http://example.com:80"},
        {"http://example.com:80/", "http://example.com:80"},
        {"https://example.com?x", "https://example.com:443"},
        {"http://user:pw@127.0.0.1:8080/p", "http://127.0.0.1:8080"},
        {"http://[::1]:81/x", "http://[::1]:81"},
        {"http://[::1]/x", "http://[::1]:80"},
        {"http:///x", ""},
    };
    for (const auto& [url, key] : cases)
        EXPECT_EQ(HostKeyOf(url), key) << url;
}

// The cap counts links taken and not yet released, for each key on its own.
TEST(HostGate, CapLetsNoMoreLinksOfOneHostOutThanAllowed)
{
    HostGate gate;
    gate.SetPerHostCap(2);
    const auto now = HostGate::Clock::now();
    EXPECT_TRUE(gate.TryTake("http://a:80", now));
    EXPECT_TRUE(gate.TryTake("http://a:80", now));
    EXPECT_FALSE(gate.TryTake("http://a:80", now));
    EXPECT_TRUE(gate.TryTake("http://b:80", now)) << "another host is not held up";
    // One release frees one place under the cap.
    gate.Release("http://a:80");
    EXPECT_TRUE(gate.TryTake("http://a:80", now));
}

// Each rest without a Retry-After doubles from 5s, held at 300s. Rest returns how many rests the
// run has had, so after the eight here the next call returns 9.
TEST(HostGate, RestsDoubleFromFiveSecondsToFiveMinutesUnlessTheHostSaysHowLong)
{
    HostGate gate;
    const std::string host = "http://a:80";
    const auto start = HostGate::Clock::now();
    const std::chrono::seconds expected[] = {5s, 10s, 20s, 40s, 80s, 160s, 300s, 300s};
    auto now = start;
    for (const auto rest : expected)
    {
        // At the end of the previous rest no host is waiting any more, so there is no next ready
        // time.
        EXPECT_EQ(gate.NextReady(now), std::nullopt);
        const int rests = gate.Rest(host, std::nullopt, now);
        EXPECT_EQ(gate.NextReady(now), now + rest);
        // A second answer during a rest neither extends it nor adds to the count.
        EXPECT_EQ(gate.Rest(host, std::nullopt, now + 1ms), rests) << "an answer during the rest is the same rest";
        EXPECT_EQ(gate.NextReady(now), now + rest);
        EXPECT_FALSE(gate.TryTake(host, now + rest - 1ms));
        now += rest;
    }
    EXPECT_TRUE(gate.TryTake(host, now));
    gate.Release(host);

    // Retry-After holds, up to ten minutes; an answer of another kind ends the run of rests.
    EXPECT_EQ(gate.Rest(host, 2s, now), 9);
    EXPECT_EQ(gate.NextReady(now), now + 2s);
    now += 2s;
    (void)gate.Rest(host, 3600s, now);
    // A Retry-After of an hour is held to ten minutes.
    EXPECT_EQ(gate.NextReady(now), now + 600s);
    now += 600s;
    // Answered ends the run, so the next rest counts 1 again and lasts 5s.
    gate.Answered(host);
    EXPECT_EQ(gate.Rest(host, std::nullopt, now), 1);
    EXPECT_EQ(gate.NextReady(now), now + 5s);
}

TEST(HostGate, MinimumPauseSpacesTheLinksOfAHost)
{
    HostGate gate;
    const std::string host = "http://a:80";
    const auto now = HostGate::Clock::now();
    // Setting the pause at now counts the robots.txt request as the first link, so the next may go
    // at 1000ms.
    gate.SetMinimumPause(host, 1000ms, now);
    EXPECT_FALSE(gate.TryTake(host, now + 999ms)) << "the robots.txt request began the pause";
    // Too early: ClaimTurn returns the time the turn comes instead of claiming it.
    EXPECT_EQ(gate.ClaimTurn(host, now + 500ms), now + 1000ms);
    // At 1000ms the turn is claimed and the next one moves to 2000ms, which the two takes below
    // confirm.
    EXPECT_EQ(gate.ClaimTurn(host, now + 1000ms), std::nullopt);
    EXPECT_FALSE(gate.TryTake(host, now + 1999ms));
    EXPECT_TRUE(gate.TryTake(host, now + 2000ms));
}
} // namespace
