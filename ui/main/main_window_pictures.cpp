// The frame's side of the picture views: the current picture in the status line and the enable rules,
// the view mode and sort commands with their radio marks, the single-picture commands and the views'
// context menus.
#include <algorithm>
#include <iterator>

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>

#include "library/single_operations.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "model/sort_key.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "platform/text_field.h"
#include "ui/dialogs/picture_properties_dialog.h"
#include "ui/main/command_menus.h"
#include "ui/main/frame_library_context.h"
#include "ui/main/frame_services.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_header.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/pictures_view.h"
#include "ui/pictures/search_view.h"
#include "ui/pictures/similar_pictures_view.h"

namespace fotorake
{

namespace
{
// Pairs a sort command with the key the list header sorts by; kSortCommands is read both ways:
// command to key when sorting, key to command when setting the check marks.
struct SortCommand
{
    Command command;
    int key;
};
// Each sort command appears once, so the lookup by command finds at most one entry.
constexpr SortCommand kSortCommands[] = {
    {Command::SortByName, kSortName},
    {Command::SortBySize, kSortSize},
    {Command::SortByType, kSortType},
    {Command::SortByCreateTime, kSortCreated},
    {Command::SortByDownloadTime, kSortDownloaded},
    {Command::SortByNotes, kSortNotes},
    {Command::SortByReferrer, kSortReferrer},
    {Command::SortByWidth, kSortWidth},
    {Command::SortByHeight, kSortHeight},
    {Command::SortByArea, kSortArea},
    {Command::SortByDefinition, kSortDefinition},
};

// "Picture File (*.jpg)" for a picture stored as "c\name.jpg".
QString PictureFilter(std::string_view savedName)
{
    // rfind takes the last dot, so "c\name.jpg" gives dot 6 and extension "jpg", and "a.b.png"
    // gives "png"; a name without a dot gives an empty extension and the filter "Picture File
    // (*.)".
    const auto dot = savedName.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : savedName.substr(dot + 1);
    // Translated under the "MainWindow" context; %1 receives the extension.
    return QCoreApplication::translate("MainWindow", "Picture File (*.%1)")
        .arg(QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size())));
}
} // namespace

// Wires the main pictures view and the search view the same way, then puts the mode, sort-key and
// sort-direction actions into three QActionGroups so each set shows a single radio mark.
void MainWindow::ConnectPictureViews()
{
    for (PicturesView* view : {picturesView_, static_cast<PicturesView*>(searchView_)})
    {
        connect(view, &PicturesView::currentPictureChanged, this,
                [this](PicturesView* sender, const QImage&) { OnCurrentPictureChanged(sender); });
        // View requests are forwarded by triggering the frame's actions, so a double click or
        // delete key runs the same command path as the menu.
        connect(view, &PicturesView::openViewerRequested, actions_.at(Command::ViewPicture), &QAction::trigger);
        connect(view, &PicturesView::deleteRequested, actions_.at(Command::DeletePicture), &QAction::trigger);
        // The menu place depends on the sending view: the search view gets kInSearchMenu, the main
        // view kInPicturesMenu.
        connect(view, &PicturesView::contextMenuRequested, this,
                [this, view](const QPoint& at)
                { ShowPictureMenu(view == searchView_ ? kInSearchMenu : kInPicturesMenu, at); });
    }
    // A new QActionGroup is exclusive by default, so checking one mode unchecks the other; the
    // frame owns the groups as their parent.
    auto* modes = new QActionGroup(this);
    for (Command command : {Command::ThumbnailMode, Command::DetailMode})
        modes->addAction(actions_.at(command));
    auto* sorts = new QActionGroup(this);
    for (const SortCommand& sort : kSortCommands)
        sorts->addAction(actions_.at(sort.command));
    auto* directions = new QActionGroup(this);
    for (Command command : {Command::SortAscending, Command::SortDescending})
        directions->addAction(actions_.at(command));
}

void MainWindow::ShowPicturesIn(Command mode)
{
    // With no active picture view (another tab or central page) only the enables are refreshed.
    if (PicturesView* view = ActivePictureView())
        view->SetDetail(mode == Command::DetailMode);
    RequestEnableUpdate();
}

void MainWindow::SortPicturesBy(Command sortCommand)
{
    // find_if returns the end iterator for a command not in the table; the view is then left
    // unsorted.
    const auto* sort = std::find_if(std::begin(kSortCommands), std::end(kSortCommands),
                                    [sortCommand](const SortCommand& entry) { return entry.command == sortCommand; });
    if (PicturesView* view = ActivePictureView(); view != nullptr && sort != std::end(kSortCommands))
        view->List()->Header()->SetSort(sort->key, view->List()->Header()->Ascending());
    RequestEnableUpdate();
}

void MainWindow::SortPicturesDirection(bool ascending)
{
    if (PicturesView* view = ActivePictureView(); view != nullptr)
        view->List()->Header()->SetSort(view->SortKey(), ascending);
    RequestEnableUpdate();
}

PicturesView* MainWindow::ActivePictureView() const
{
    // The central widget must show the tab widget, and the tab must be one of the two picture
    // views; any other tab, such as the similar-pictures view, gives null.
    if (central_->currentWidget() != tabs_)
        return nullptr;
    if (tabs_->currentWidget() == picturesView_)
        return picturesView_;
    if (tabs_->currentWidget() == searchView_)
        return searchView_;
    return nullptr;
}

void MainWindow::OnCurrentPictureChanged(PicturesView* view)
{
    // The view that last changed its current picture is remembered; the single-picture commands
    // act on it, not on whichever tab is active.
    currentPictureView_ = view;
    statusBar()->showMessage(view->Description());
    RequestEnableUpdate();
}

void MainWindow::UpdatePictureMarks()
{
    const PicturesView* view = ActivePictureView();
    if (view == nullptr)
        return;
    // Checking one action in its exclusive group clears the other mode's mark.
    actions_.at(view->Detail() ? Command::DetailMode : Command::ThumbnailMode)->setChecked(true);
    const int key = view->SortKey();
    for (const SortCommand& sort : kSortCommands)
        actions_.at(sort.command)->setChecked(sort.key == key);
    const bool ascending = view->List()->Header()->Ascending();
    // Both direction marks are set explicitly, so the menu always matches the header.
    actions_.at(Command::SortAscending)->setChecked(ascending);
    actions_.at(Command::SortDescending)->setChecked(!ascending);
}

void MainWindow::ShowPictureMenu(CommandPlace place, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(ContextMenuName(place));
    // Enables are refreshed before the menu is built, so its items show the current state.
    UpdateEnables();
    // FillContextMenu gets each row's action from actions_ through the callback.
    FillContextMenu(menu, place, [this](const CommandRow& row) { return actions_.at(row.command); });
    // exec blocks until the menu closes; the menu lives on the stack and is destroyed on return.
    menu.exec(globalPos);
}

std::optional<std::uint32_t> MainWindow::CommandPictureId() const
{
    // Taken before any question or dialog: a picture a run adds meanwhile may move the selection.
    if (currentPictureView_ == nullptr || services_.pictures == nullptr)
        return std::nullopt;
    // The view's CurrentPictureId may itself be empty when nothing is selected.
    return currentPictureView_->CurrentPictureId();
}

void MainWindow::RemovePictureFromViews(std::uint32_t id)
{
    // Both picture views drop the picture, and the similar-pictures view is told to refresh.
    picturesView_->RemovePicture(id);
    searchView_->RemovePicture(id);
    similarView_->PicturesChanged();
    RequestEnableUpdate();
}

void MainWindow::ReloadPictureInViews(std::uint32_t id)
{
    picturesView_->ReloadPicture(id);
    searchView_->ReloadPicture(id);
    similarView_->PicturesChanged();
    RequestEnableUpdate();
}

void MainWindow::DeleteCurrentPicture()
{
    const auto id = CommandPictureId();
    if (!id)
        return;
    NoProgress progress;
    LibraryContext context = FrameLibraryContext(services_, progress);
    const PictureOperationResult result = DeleteOne(context, *id);
    // Every result except NotFound and Declined removes the picture from the views.
    if (result != PictureOperationResult::NotFound && result != PictureOperationResult::Declined)
        RemovePictureFromViews(*id);
}

void MainWindow::CopyOrMoveCurrentPicture(bool move)
{
    // The whole picture record is needed here for its saved name, so the view is asked directly
    // instead of through CommandPictureId.
    if (currentPictureView_ == nullptr || services_.pictures == nullptr)
        return;
    const auto picture = currentPictureView_->CurrentPicture();
    if (!picture)
        return;
    // The id is copied before the file dialog, which may run while the selection changes.
    const std::uint32_t id = picture->id;
    const QString filter = PictureFilter(FieldText(picture->savedName));
    const QString caption = move ? tr("Move to") : tr("Copy to");
    // filter and caption are captured by reference; both are locals that live until this function
    // returns.
    const FileChooser choose = [this, &filter,
                                &caption](const std::filesystem::path& proposal) -> std::optional<std::filesystem::path>
    {
        const auto chosen =
            services_.seams.chooseSaveFile(this, caption, QString::fromStdString(proposal.string()), filter);
        // A cancelled dialog gives nullopt, which the operation sees as no target chosen.
        if (!chosen)
            return std::nullopt;
        return std::filesystem::path(chosen->toStdString());
    };
    NoProgress progress;
    LibraryContext context = FrameLibraryContext(services_, progress);
    const PictureOperationResult result = move ? MoveOne(context, id, choose) : CopyOne(context, id, choose);
    // A failed file operation or a refusal shows a message and leaves the views unchanged.
    if (result == PictureOperationResult::FileFailed || result == PictureOperationResult::Refused)
    {
        services_.prompter.ShowMessage(
            (move ? tr("Can't move this picture.") : tr("Can't copy this picture.")).toStdString());
        return;
    }
    // Only a completed move removes the picture from the views; a copy, or a move that ended
    // otherwise, just refreshes the enables.
    if (move && result == PictureOperationResult::Done)
        RemovePictureFromViews(id);
    else
        RequestEnableUpdate();
}

void MainWindow::ToggleCurrentPictureCheck()
{
    const auto id = CommandPictureId();
    if (!id)
        return;
    NoProgress progress;
    LibraryContext context = FrameLibraryContext(services_, progress);
    // The views reload the picture only when the check was actually toggled.
    if (ToggleChecked(context, *id) == PictureOperationResult::Done)
        ReloadPictureInViews(*id);
}

void MainWindow::ShowCurrentPictureInBrowser()
{
    // The id may come from the search view, but it is always selected in the main pictures view.
    const auto id = currentPictureView_ != nullptr ? currentPictureView_->CurrentPictureId() : std::nullopt;
    if (id)
        picturesView_->SelectPicture(*id);
    // Switches to the first tab even when no picture was selected.
    tabs_->setCurrentIndex(0);
}

void MainWindow::ShowCurrentPictureProperties()
{
    const auto id = CommandPictureId();
    if (!id)
        return;
    NoProgress progress;
    LibraryContext context = FrameLibraryContext(services_, progress);
    PicturePropertiesDialog dialog(context, *id, this);
    // The views reload the picture only when the dialog was accepted.
    if (dialog.exec() == QDialog::Accepted)
        ReloadPictureInViews(*id);
}

} // namespace fotorake
