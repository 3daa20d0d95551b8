/*
 * Runs the program from the command line to the end of the event loop. Run takes an optional
 * project path and offers it to an already running copy through SingleInstance, stopping at once
 * if that copy took it. Otherwise it listens, marks the first run, reads system options and builds
 * the main window. It then routes incoming open requests to the window, starts the sandbox probe
 * thread and enters the event loop. The constructor passes settings_, prompter_ and pictures_ to
 * session_, and session_ to services_, so these members must stay declared in that order.
 */
#include "ui/app/fotorake_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include "platform/app_paths.h"
#include "ui/app/scriptbox_probe.h"
#include "ui/app/single_instance.h"
#include "ui/main/main_window.h"

namespace fotorake
{

void MarkFirstRun(SettingsStore& settings)
{
    // A missing key reads as 1. The first start therefore writes 0 and flushes, and every later
    // start returns here without writing.
    if (settings.GetInt("DEFAULT", "FIRSTRUN", 1) == 0)
        return;
    settings.SetInt("DEFAULT", "FIRSTRUN", 0);
    static_cast<void>(settings.Flush());
}

FotorakeApp::FotorakeApp()
    : settings_(IniSettingsStore::DefaultFile()), session_(settings_, prompter_, DefaultProfileFile(), &pictures_),
      services_{session_, settings_, prompter_, options_, &pictures_, DialogSeams::Real(), RealUrlOpener(prompter_)}
{
}

FotorakeApp::~FotorakeApp() = default;

int FotorakeApp::Run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("FotorakeApp", "Fotorake, a picture harvester"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QCoreApplication::translate("FotorakeApp", "project"),
                                 QCoreApplication::translate("FotorakeApp", "The project file (.FRP) to open."),
                                 QStringLiteral("[PROJECT.FRP]"));
    parser.process(arguments);
    const QStringList positional = parser.positionalArguments();
    // The path is made absolute here because the running copy that may receive it has a working
    // folder of its own.
    const QString project = positional.isEmpty() ? QString() : QFileInfo(positional.first()).absoluteFilePath();

    instance_ = std::make_unique<SingleInstance>(SingleInstance::DefaultSocketPath());
    if (instance_->SendToRunning(project))
        return 0;
    // A failed listen does not stop this copy; later launches just cannot reach it.
    static_cast<void>(instance_->Listen());

    MarkFirstRun(settings_);
    static_cast<void>(options_.ReadSysOptions(settings_));
    frame_ = std::make_unique<MainWindow>(services_);
    prompter_.SetParent(frame_.get());
    QObject::connect(instance_.get(), &SingleInstance::messageReceived, frame_.get(), &MainWindow::OnOpenRequest);
    frame_->StartUp(project);
    ProbeScriptbox();
    const int status = QApplication::exec();
    // The probe thread is joined after the event loop ends and before the window is destroyed,
    // because its report callback holds a raw pointer to the window.
    if (probe_.joinable())
        probe_.join();
    frame_.reset();
    return status;
}

void FotorakeApp::ProbeScriptbox()
{
    MainWindow* frame = frame_.get();
    probe_ = fotorake::ProbeScriptbox(
        [frame](const std::string& message)
        {
            QMetaObject::invokeMethod(
                frame, [frame, message] { frame->ShowStartupMessage(message); }, Qt::QueuedConnection);
        });
}

} // namespace fotorake
