// Start-up of the desktop program with a project of 100,000 pictures: from before the application object
// to the main window shown and answering a queued event, the project's open (records and picture
// database) included. Run under a display or QT_QPA_PLATFORM=offscreen; prints milliseconds. Target:
// under 1.5 s. The files are made in $TMPDIR (or /tmp) and removed at the end.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "bench/synthetic_project.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "model/system_options.h"
#include "platform/settings_store.h"
#include "ui/main/frame_services.h"
#include "ui/main/main_window.h"

using namespace fotorake;

namespace
{
constexpr std::uint32_t kPictures = 100'000;
} // namespace

int main(int argc, char* argv[])
{
    const char* tmp = std::getenv("TMPDIR");
    const auto folder =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("fotorake-bench-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto project = MakeSyntheticProject(folder, kPictures);
    if (project.empty())
    {
        std::fprintf(stderr, "could not make the project\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    QApplication application(argc, argv);
    IniSettingsStore settings(folder / "Fotorake.conf");
    SilentPrompter prompter;
    SystemOptions options;
    static_cast<void>(options.ReadSysOptions(settings));
    PictureLibrary pictures;
    ProjectSession session(settings, prompter, folder / "Fotorake.prf", &pictures);
    FrameServices services{
        session, settings, prompter, options, &pictures, DialogSeams::Real(), RealUrlOpener(prompter)};
    int status = 1;
    {
        MainWindow frame(services);
        frame.StartUp(QString::fromStdString(project.string()));
        if (QTest::qWaitForWindowExposed(&frame))
        {
            bool answered = false;
            QTimer::singleShot(0, &frame, [&answered] { answered = true; });
            while (!answered)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const auto shown = std::chrono::steady_clock::now();
            std::printf(
                "window shown and taking input with %zu pictures open: %lld ms\n", pictures.PictureList().Size(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shown - start).count()));
            status = 0;
        }
    }
    std::filesystem::remove_all(folder);
    return status;
}
