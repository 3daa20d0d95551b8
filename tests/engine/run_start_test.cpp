/*
 * Tests StartRun, which turns a saved project into a running crawl, and MakeRunTasks, which picks
 * the tasks and profiles the run uses. The fixture opens a new project in its session, adds tasks,
 * saves it and starts with two connections. WritePauseState can plant a pause state to bring up
 * the resume question. The cases cover a fresh start of the enabled tasks, resuming, restarting, a
 * cancelled load and a project that was never saved.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/run_start.h"
#include "model/picture_folder.h"
#include "model/profile_defaults.h"
#include "model/task_commands.h"
#include "platform/settings_store.h"
#include "platform/text_field.h"
#include "tests/support/http_test_server.h"
#include "tests/support/progress_doubles.h"
#include "tests/support/run_harness.h"
#include "tests/support/run_task_maker.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

// A saved project with tasks, and the run objects of a front end.
class RunStartTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so run and prompter exist before settings and
    // session use them here. Declaring session above them would hand it objects that are not yet
    // built.
    RunStartTest() : settings(run.dir / "Fotorake.conf"), session(settings, prompter, run.dir / "Fotorake.prf")
    {
        session.NewProject();
    }

    std::uint32_t AddTask(const std::string& url, std::uint8_t state = 0, std::int32_t profile = 0)
    {
        auto task = NewTaskTemplate(session.Project());
        CopyToField(task->url, url);
        // The default state is 0; these tests use 1 for a task the run leaves out.
        task->state = state;
        task->options.profile = profile;
        return static_cast<std::uint32_t>(session.Project().AddTask(*task));
    }

    void Save() { ASSERT_TRUE(session.SaveAs(run.dir / "Crawl.FRP")); }

    bool Start()
    {
        // Cleared so that Finish waits for this run's end and not for one signalled earlier.
        run.observer.ended.Clear();
        RunStartRequest request{session, nullptr, prompter, progress, std::nullopt, std::nullopt};
        RunLaunch launch;
        launch.connections = 2;
        launch.options = run.options;
        launch.pictures = &run.observer;
        return StartRun(request, run.links, run.counters, run.monitor, std::move(launch));
    }

    std::vector<std::string> RequestedPaths() const
    {
        std::vector<std::string> paths;
        for (const RecordedRequest& request : server.Requests())
            paths.push_back(request.Path());
        // Sorted, because the two connections may fetch pages in either order.
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    std::filesystem::path Folder() const { return session.PictureFolder(); }

    // Pause files as a paused run of the saved project leaves them: the start page visited, one page
    // waiting.
    void WritePauseState(std::uint32_t task, const std::string& visited, const std::string& waiting)
    {
        RunCounters counters;
        LinkStore links(counters);
        links.SetRunTasks({MakeRunTask(static_cast<std::int32_t>(task))});
        links.SetStopped(false);
        for (const std::string& url : {visited, waiting})
        {
            LinkRecord link;
            link.url = url;
            link.taskId = static_cast<std::int32_t>(task);
            ASSERT_EQ(links.AddLink(link), 1);
        }
        (void)links.GetNextLink();
        ASSERT_EQ(links.SavePauseState(Folder() / "Pause"), 1);
    }

    HttpTestServer server;
    RunHarness run;
    ScriptedPrompter prompter;
    IniSettingsStore settings;
    ProjectSession session;
    RecordingPauseLoad progress;
};

TEST_F(RunStartTest, FreshRunStartsEveryEnabledTaskAtItsAddress)
{
    server.Route("/one/", TextReply("<html></html>"));
    server.Route("/two/", TextReply("<html></html>"));
    AddTask(server.Url("/one/"));
    // This task has state 1 and is not run, so /off/, which has no route, is never requested.
    AddTask(server.Url("/off/"), 1);
    AddTask(server.Url("/two/"));
    Save();

    ASSERT_TRUE(Start());
    EXPECT_EQ(run.Finish(), RunEnd::Completed);
    EXPECT_EQ(RequestedPaths(), (std::vector<std::string>{"/one/", "/two/"}));
    EXPECT_TRUE(std::filesystem::exists(Folder() / kErrorLogFile));
}

TEST_F(RunStartTest, ResumingContinuesTheSavedQueueAndRefusesTheStartingAddressAsVisited)
{
    server.Route("/", TextReply("<html></html>"));
    server.Route("/later.html", TextReply("<html></html>"));
    const std::uint32_t task = AddTask(server.Url("/"));
    Save();
    WritePauseState(task, server.Url("/"), server.Url("/later.html"));
    prompter.answers = {true};

    ASSERT_TRUE(Start());
    EXPECT_EQ(run.Finish(), RunEnd::Completed);

    EXPECT_EQ(prompter.questions,
              std::vector<std::string>{"This project was paused when it last ran.\r\nPress 'Yes' to "
                                       "resume it, or 'No' to restart it."});
    EXPECT_EQ(progress.queued + progress.refused, 1);
    EXPECT_EQ(RequestedPaths(), std::vector<std::string>{"/later.html"});
    // A resumed run that completes removes the pause queue file.
    EXPECT_FALSE(std::filesystem::exists(Folder() / kPauseQueueFile));
}

TEST_F(RunStartTest, RestartingDeletesThePauseFilesAndStartsFromTheStartingAddress)
{
    server.Route("/", TextReply("<html></html>"));
    const std::uint32_t task = AddTask(server.Url("/"));
    Save();
    WritePauseState(task, server.Url("/"), server.Url("/later.html"));
    prompter.answers = {false};

    ASSERT_TRUE(Start());
    // The pause files are gone as soon as Start returns, before the run has ended.
    EXPECT_FALSE(std::filesystem::exists(Folder() / kPauseVisitedFile));
    EXPECT_FALSE(std::filesystem::exists(Folder() / kPauseQueueFile));
    EXPECT_EQ(run.Finish(), RunEnd::Completed);
    EXPECT_EQ(RequestedPaths(), std::vector<std::string>{"/"});
}

TEST_F(RunStartTest, CancelledLoadingStartsNoRun)
{
    const std::uint32_t task = AddTask(server.Url("/"));
    Save();
    WritePauseState(task, server.Url("/"), server.Url("/later.html"));
    prompter.answers = {true};
    progress.cancel = true;

    EXPECT_FALSE(Start());
    EXPECT_FALSE(run.monitor.IsRunning());
    EXPECT_TRUE(run.links.IsStopped());
    // A cancelled load leaves the pause queue file on disk.
    EXPECT_TRUE(std::filesystem::exists(Folder() / kPauseQueueFile));
}

TEST_F(RunStartTest, ProjectWithoutFileStartsNoRun)
{
    // Without Save the project has no file, and Start reports the failure through the prompter.
    EXPECT_FALSE(Start());
    EXPECT_EQ(prompter.messages, std::vector<std::string>{"Save project failed."});
}

TEST(MakeRunTasks, CopiesTheNamedProfileOrFallsBackToTheDefault)
{
    ProjectRecords project;
    project.NewProject();
    auto task = NewTaskTemplate(project);
    // Profile 2 names a profile that exists below, and 9 names none. The third task has state 1
    // and is left out, which is why two tasks come back.
    task->options.profile = 2;
    const auto named = project.AddTask(*task);
    task->options.profile = 9;
    const auto unknown = project.AddTask(*task);
    task->state = 1;
    (void)project.AddTask(*task);

    ProfileList profiles;
    ASSERT_GE(profiles.AddProfile(BuiltInRootProfile()), 0);
    ProfileRecord small = DefaultProfile();
    small.maxWidth = 320;
    small.id = 1;
    // AddProfile returns 1 and then 2 for the same record. tasks[0] later carries id 2, so the id
    // comes from the list and not from small.id.
    ASSERT_EQ(profiles.AddProfile(small), 1);
    ASSERT_EQ(profiles.AddProfile(small), 2);

    const auto tasks = MakeRunTasks(project, profiles, std::nullopt);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].taskId, named);
    EXPECT_EQ(tasks[0].profile.maxWidth, 320u);
    EXPECT_EQ(tasks[0].profile.id, 2);
    EXPECT_EQ(tasks[1].taskId, unknown);
    EXPECT_EQ(tasks[1].profile.maxWidth, DefaultProfile().maxWidth);

    ProfileList rootOnly;
    ASSERT_GE(rootOnly.AddProfile(BuiltInRootProfile()), 0);
    // With only the root profile, profile 2 is missing and the default profile's width is used.
    EXPECT_EQ(MakeRunTasks(project, rootOnly, std::nullopt)[0].profile.maxWidth, DefaultProfile().maxWidth);
    // Passing a task id limits the result to that one task.
    EXPECT_EQ(MakeRunTasks(project, profiles, static_cast<std::uint32_t>(unknown)).size(), 1u);
}
} // namespace
