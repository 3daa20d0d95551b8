#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace
{
struct UrlCase
{
    std::string url;
    std::string reason; // empty: accepted
};

// Each address with what the refusal must name; accepted ones give no message.
const UrlCase kCases[] = {
    {"", "the address is empty"},
    {"not a url", "it has no scheme"},
    {"www.example.org/x", "it has no scheme"},
    {"mailto:a@b.c", "the scheme mailto is not http, https or ftp"},
    {"file:///etc/passwd", "the scheme file is not http, https or ftp"},
    {"javascript:alert(1)", "the scheme javascript is not http, https or ftp"},
    {"http:example.org", "it has no host"},
    {"http://", "it cannot be read as an address"},
    {"http://example.org:99999/", "the port 99999 is not a number from 1 to 65535"},
    {"http://example.org:0/", "the port 0 is not a number from 1 to 65535"},
    {"http://example.org:8x/", "the port 8x is not a number from 1 to 65535"},
    {"http://example.org/" + std::string(300, 'a'), "a part of it is 256 characters or longer"},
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
    TempDir dir;
    const std::string config = dir.Path().string();
    const std::string project = (dir / "p.FRP").string();
    ASSERT_EQ(RunCli({"--config-dir", config, "new", project}).exitCode, 0);
    ASSERT_EQ(RunCli({"--config-dir", config, "task", "add", project, "http://example.org/"}).out, "1\n");
    const std::string before = ReadFileBytes(project);

    for (const UrlCase& c : kCases)
    {
        if (c.reason.empty())
        {
            const auto result = RunCli({"--config-dir", config, "task", "add", project, c.url});
            EXPECT_EQ(result.exitCode, 0) << c.url << ": " << result.err;
            continue;
        }
        std::vector<std::vector<std::string>> commands = {
            {"task", "add", project, c.url},
            {"task", "set", project, "1", "--url", c.url},
            {"crawl", c.url, "--out", (dir / "crawled.FRP").string()},
        };
        // Without a scheme, links reads its argument as a file name.
        if (c.reason.find("no scheme") == std::string::npos && !c.url.empty())
            commands.push_back({"links", c.url});
        for (const auto& command : commands)
        {
            std::vector<std::string> arguments{"--config-dir", config};
            arguments.insert(arguments.end(), command.begin(), command.end());
            const auto result = RunCli(arguments);
            EXPECT_EQ(result.exitCode, 2) << command[0] << ' ' << c.url;
            EXPECT_NE(result.err.find(c.reason), std::string::npos) << command[0] << ": " << result.err;
        }
    }
    EXPECT_EQ(ReadFileBytes(project).size(), before.size() + 4 * 3500u) << "only the accepted addresses were added";
    EXPECT_FALSE(std::filesystem::exists(dir / "crawled.FRP"));
}
