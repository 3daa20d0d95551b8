/*
 * Checks that every command taking an address refuses the same bad addresses with exit status 2
 * and a named reason, and that accepted start addresses are stored in a single spelling. The case
 * table drives the first test: accepted rows must be added as tasks. Refused rows are tried with
 * task add, task set, crawl and, where it applies, links. The project's size afterwards shows that
 * only accepted rows added anything.
 */
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"

using namespace fotorake;

namespace
{
struct UrlCase
{
    std::string url;
    std::string reason;    // empty: accepted
    bool taskOnly = false; // refused only where it becomes a task's starting address
};

// Each address with what the refusal must name; accepted ones give no message.
const UrlCase kCases[] = {
    {"", "the address is empty"},
    {"not a url", "it has no scheme"},
    {"www.example.org/x", "it has no scheme"},
    {"mailto:a@b.c", "the scheme mailto is not http, https or ftp"},
    {"file:///etc/passwd", "the scheme file is not http, https or ftp"},
    {"javascript:alert(1)", "the scheme javascript is not http, https or ftp"},
    {"http:example.org", ""},
    {"http://", "it cannot be read as an address"},
    {"http://example.org:99999/", "the port 99999 is not a number from 1 to 65535"},
    {"http://example.org:0/", "the port 0 is not a number from 1 to 65535"},
    {"http://example.org:8x/", "the port 8x is not a number from 1 to 65535"},
    {"http://" + std::string(256, 'h') + "/", "its host name, user name or password is 256 characters or longer"},
    {"http://example.org/" + std::string(300, 'a'), ""},
    {"http://example.org/" + std::string(1004, 'a'), ""},
    {"http://example.org/" + std::string(1005, 'a'), "a task's starting address holds at most 1023 bytes", true},
    {"http://example.org/?" + std::string(8173, 'a'), "it is longer than 8192 bytes"},
    {"http://example.org/", ""},
    {"HTTPS://user:pw@example.org:8443/a?b=c", ""},
    {"ftp://files.example.org/pub/", ""},
    {"http://[::1]:8080/", ""},
};
} // namespace

// task add, task set --url, crawl and links all refuse what no transfer could fetch, before touching
// anything, with the same message.
TEST(CliUrlValidation, EveryCommandRefusesTheSameAddressesWithTheirReason)
{
    const CliFolder cli;
    const std::string& project = cli.project;
    ASSERT_EQ(cli.Cli({"new", project}).exitCode, 0);
    ASSERT_EQ(cli.Cli({"task", "add", project, "http://example.org/"}).out, "1\n");
    const std::string before = ReadFileBytes(project);

    for (const UrlCase& c : kCases)
    {
        if (c.reason.empty())
        {
            const auto result = cli.Cli({"task", "add", project, c.url});
            EXPECT_EQ(result.exitCode, 0) << c.url << ": " << result.err;
            continue;
        }
        // Each refused row is tried with every command that would store or fetch the address. Rows
        // marked taskOnly skip links too, since their limit is only a task's. The crawl's output
        // file must never come to exist.
        std::vector<std::vector<std::string>> commands = {
            {"task", "add", project, c.url},
            {"task", "set", project, "1", "--url", c.url},
            {"crawl", c.url, "--out", (cli.dir / "crawled.FRP").string()},
        };
        // Without a scheme, links reads its argument as a file name.
        if (c.reason.find("no scheme") == std::string::npos && !c.url.empty() && !c.taskOnly)
            commands.push_back({"links", c.url});
        for (const auto& command : commands)
        {
            const auto result = cli.Cli(command);
            EXPECT_EQ(result.exitCode, 2) << command[0] << ' ' << c.url;
            EXPECT_NE(result.err.find(c.reason), std::string::npos) << command[0] << ": " << result.err;
        }
    }
    const auto accepted =
        std::count_if(std::begin(kCases), std::end(kCases), [](const UrlCase& c) { return c.reason.empty(); });
    // Seven rows are accepted, so the file must be 7 × 3500 = 24500 bytes larger than before. A
    // refused row that still added a task would show here.
    EXPECT_EQ(ReadFileBytes(project).size(), before.size() + static_cast<std::size_t>(accepted) * 3500u)
        << "only the accepted addresses were added";
    EXPECT_FALSE(std::filesystem::exists(cli.dir / "crawled.FRP"));
}

// A start address is kept as a browser asks for it, so that its spellings are one task's address.
TEST(CliUrlValidation, StoresTheAddressInItsOneSpelling)
{
    const CliFolder cli;
    ASSERT_EQ(cli.Cli({"new", cli.project}).exitCode, 0);
    ASSERT_EQ(cli.Cli({"task", "add", cli.project, "HTTP://Example.ORG:80/a/./b/../c d?q=\"x\""}).exitCode, 0);
    ASSERT_EQ(cli.Cli({"task", "add", cli.project, "http://\xef\xbc\xa7\xef\xbd\x8f.com/"}).exitCode, 0);
    ASSERT_EQ(cli.Cli({"task", "add", cli.project, "http://example.net/"}).exitCode, 0);
    // Backslashes read as slashes, and 0x7f.1 is a short IPv4 form: 0x7f is 127, and the last part
    // 1 fills the remaining three bytes, giving 127.0.0.1.
    ASSERT_EQ(cli.Cli({"task", "set", cli.project, "3", "--url", "http:\\\\0x7f.1\\pics"}).exitCode, 0);
    // task list separates fields with tabs, so each expected address is searched for between two
    // tabs to match it whole.
    const std::string listed = cli.Cli({"task", "list", cli.project}).out;
    EXPECT_NE(listed.find("\thttp://127.0.0.1/pics\t"), std::string::npos) << listed;
    EXPECT_NE(listed.find("\thttp://example.org/a/c%20d?q=%22x%22\t"), std::string::npos) << listed;
    EXPECT_NE(listed.find("\thttp://go.com/\t"), std::string::npos) << listed;
}
