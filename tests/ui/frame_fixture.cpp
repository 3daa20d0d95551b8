/*
 * Builds the main window over a session kept in a temporary folder. The file and folder dialogs
 * and link opening are replaced by lambdas that answer from the fixture's queues and record what
 * they were offered. Members are built in header order, so the folder, settings, prompter and
 * picture library exist before the session and services that refer to them. MakeProject saves a
 * project through a separate session before Start opens the window on it, and WhenModal polls for
 * a modal dialog so a test can act inside a blocking exec.
 */
#include "tests/ui/frame_fixture.h"

#include <QApplication>
#include <QTimer>

#include "model/task_commands.h"
#include "platform/text_field.h"
#include "ui/main/main_window.h"

namespace fotorake
{

namespace
{
// Takes the first queued answer; an empty text and an empty queue both come back as nullopt, which
// the seams read as Cancel.
std::optional<QString> Next(QStringList& answers)
{
    const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}
} // namespace

FrameFixture::FrameFixture(WriteFaults* pictureFaults)
    : settings(dir / "Fotorake.conf"), pictures(pictureFaults),
      session(settings, prompter, dir / "Fotorake.prf", &pictures), services{session,   settings, prompter, options,
                                                                             &pictures, {},       {}}
{
    services.seams.chooseOpenFile = [this](QWidget*, const QString&, const QString&, const QString&)
    { return Next(openFiles); };
    // The save and folder choosers record the proposal or start folder they were offered before
    // answering from their queues.
    services.seams.chooseSaveFile = [this](QWidget*, const QString&, const QString& proposal, const QString&)
    {
        saveProposals.push_back(proposal);
        return Next(saveFiles);
    };
    services.seams.chooseFolder = [this](QWidget*, const QString&, const QString& start)
    {
        folderStarts.push_back(start);
        return Next(folders);
    };
    services.openUrl = [this](const QUrl& url) { openedUrls.push_back(url); };
}

// Defined here, where MainWindow is a complete type as destroying a unique_ptr to it requires; the
// window goes before the session and services it uses.
FrameFixture::~FrameFixture()
{
    frame.reset();
}

MainWindow& FrameFixture::Start(const QString& commandLineProject)
{
    frame = std::make_unique<MainWindow>(services);
    frame->StartUp(commandLineProject);
    QApplication::processEvents();
    return *frame;
}

std::filesystem::path FrameFixture::MakeProject(const char* fileName, const QStringList& tasks)
{
    PictureLibrary projectPictures;
    ScriptedPrompter quiet;
    // A separate library, a quiet prompter and a separate profile keep project making away from
    // the fixture's own session. A leading "-" is stripped from the name and gives state 1.
    ProjectSession maker(settings, quiet, dir / "maker.prf", &projectPictures);
    maker.NewProject();
    for (const QString& name : tasks)
    {
        auto task = NewTaskTemplate(maker.Project());
        const bool disabled = name.startsWith(QLatin1Char('-'));
        CopyToField(task->name, (disabled ? name.mid(1) : name).toStdString());
        task->state = disabled ? 1 : 0;
        static_cast<void>(maker.Project().AddTask(*task));
    }
    const auto file = dir / fileName;
    // A failed save returns an empty path; otherwise the project's files are closed before the
    // path is handed on.
    if (!maker.SaveAs(file))
        return {};
    maker.Project().CloseProjectFiles();
    return file;
}

void WhenModal(std::function<void(QWidget*)> action)
{
    // Parented to the application and polled every 10 ms. It stops and schedules its own deletion
    // before running the action, so an action that opens a nested event loop cannot fire it again.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, action]
                     {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (modal == nullptr || !modal->isVisible())
                             return;
                         timer->stop();
                         timer->deleteLater();
                         action(modal);
                     });
    timer->start();
}

} // namespace fotorake
