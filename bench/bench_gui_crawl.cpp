// A crawl started from the desktop program's window, for bench/crawl/bench_gui_crawl.sh: a saved project
// with one task for the address (pages within the site, pictures within the domain, all levels, as
// fotorake-cli's crawl makes it), Start, and the run to its end with the window shown. An event loop probe
// (a 10 ms timer) notes how late the GUI thread answered, outside modal dialogs. Prints the run's time,
// the lateness figures, the end message and the pictures stored; exits 1 when the run did not complete.
//
// Usage: bench_gui_crawl START_URL FOLDER CONNECTIONS
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "model/picture_library.h"
#include "model/project_session.h"
#include "model/system_options.h"
#include "model/task_commands.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "platform/text_field.h"
#include "tests/support/event_loop_probe.h"
#include "ui/main/frame_services.h"
#include "ui/main/main_window.h"

using namespace fotorake;

namespace
{
// The run's end message is kept for the report; no question is asked of a benchmark.
class RecordingPrompter final : public Prompter
{
public:
    void ShowMessage(std::string_view text) override { messages += std::string(text) + "; "; }
    bool AskYesNo(std::string_view) override { return false; }
    std::optional<std::string> AskPassword(std::string_view) override { return std::nullopt; }

    std::string messages;
};

std::filesystem::path MakeProject(const std::filesystem::path& folder, const std::string& start)
{
    const auto file = folder / "gallery.FRP";
    IniSettingsStore settings(folder / "maker.conf");
    RecordingPrompter prompter;
    PictureLibrary pictures;
    ProjectSession session(settings, prompter, folder / "maker.prf", &pictures);
    session.NewProject();
    auto task = NewTaskTemplate(session.Project());
    CopyToField(task->name, "gallery");
    CopyToField(task->url, start);
    task->options.pageScope = kScopeSite;
    task->options.pictureScope = kScopeDomain;
    task->options.levels = -1;
    if (session.Project().AddTask(*task) < 0 || !session.SaveAs(file))
        return {};
    session.Project().CloseProjectFiles();
    return file;
}

double Milliseconds(std::chrono::microseconds value)
{
    return static_cast<double>(value.count()) / 1000.0;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: bench_gui_crawl START_URL FOLDER CONNECTIONS\n");
        return 2;
    }
    const std::string start = argv[1];
    const std::filesystem::path folder = argv[2];
    const int connections = std::stoi(argv[3]);
    std::filesystem::create_directories(folder);
    const auto project = MakeProject(folder, start);
    if (project.empty())
    {
        std::fprintf(stderr, "could not make the project\n");
        return 1;
    }

    QApplication application(argc, argv);
    IniSettingsStore settings(folder / "Fotorake.conf");
    RecordingPrompter prompter;
    SystemOptions options;
    options.threads = connections;
    options.delay = 0;
    PictureLibrary pictures;
    ProjectSession session(settings, prompter, folder / "Fotorake.prf", &pictures);
    FrameServices services{
        session, settings, prompter, options, &pictures, DialogSeams::Real(), RealUrlOpener(prompter)};
    MainWindow frame(services);
    frame.StartUp(QString::fromStdString(project.string()));
    if (!QTest::qWaitForWindowExposed(&frame))
    {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }

    EventLoopProbe probe;
    probe.SetExcluded([] { return QApplication::activeModalWidget() != nullptr; });
    probe.Start();
    const auto began = std::chrono::steady_clock::now();
    frame.Action(Command::Start)->trigger();
    while (frame.Running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto ended = std::chrono::steady_clock::now();
    probe.Stop();

    std::printf("run %.2f s; lateness p99 %.1f ms, max %.1f ms over %zu samples; %zu pictures; %s\n",
                std::chrono::duration<double>(ended - began).count(), Milliseconds(probe.Percentile(0.99)),
                Milliseconds(probe.Maximum()), probe.Samples(), pictures.Pictures().size(), prompter.messages.c_str());
    return prompter.messages == "Download Completed.; " ? 0 : 1;
}
