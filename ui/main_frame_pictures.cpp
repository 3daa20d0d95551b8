// The frame's side of the picture views: the current picture in the status line and the enable rules,
// the view mode and sort commands with their radio marks, the single-picture commands and the views'
// context menus.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>

#include "library/single_operations.h"
#include "model/picture_base.h"
#include "model/project_session.h"
#include "model/sort_key.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "platform/text_field.h"
#include "ui/foto_property.h"
#include "ui/frame_library_context.h"
#include "ui/frame_services.h"
#include "ui/main_frame.h"
#include "ui/thumb_view.h"
#include "ui/x_header_ctrl.h"
#include "ui/x_list_ctrl.h"

namespace
{
// Pairs an action id with the key the list header sorts by; the table maps ids to keys for the
// handlers and keys back to ids for the check marks.
struct SortCommand
{
    int command;
    int key;
};
constexpr SortCommand kSortCommands[] = {
    {32871, kSortName},       {32874, kSortSize},  {32872, kSortType},       {32875, kSortCreated},
    {32876, kSortDownloaded}, {32877, kSortNotes}, {32878, kSortReferrer},   {32879, kSortWidth},
    {32880, kSortHeight},     {32881, kSortArea},  {32882, kSortDefinition},
};
// The two mode action ids are compared in the mode handler and in UpdatePictureMarks.
constexpr int kThumbnailMode = 32835;
constexpr int kDetailMode = 32836;

// The items of the picture views' context menus (0 for a separator, 1 for the wallpaper submenu).
constexpr int kPictureMenu[] = {32842, 32843, 32844, 0, 32845, 32846, 0, 32847, 32848, 1, 0, 32849};

// "Picture File (*.jpg)" for a picture stored as "c\name.jpg".
QString PictureFilter(std::string_view savedName)
{
    const auto dot = savedName.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : savedName.substr(dot + 1);
    return QStringLiteral("Picture File (*.%1)")
        .arg(QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size())));
}
} // namespace

void CMainFrame::ConnectPictureCommands()
{
    // The main pictures view and the search view are wired identically.
    for (CThumbView* view : {picturesView_, searchView_})
    {
        connect(view, &CThumbView::currentPictureChanged, this,
                [this](CThumbView* sender, const QImage&) { OnCurrentPictureChanged(sender); });
        // View requests trigger the frame's actions; 32844 is the action connected to
        // DeleteCurrentPicture below, so the delete key runs the same path as the menu.
        connect(view, &CThumbView::openViewerRequested, actions_.at(32842), &QAction::trigger);
        connect(view, &CThumbView::deleteRequested, actions_.at(32844), &QAction::trigger);
        connect(view, &CThumbView::contextMenuRequested, this, &CMainFrame::ShowPictureMenu);
    }

    // The groups are exclusive by default, so each set of actions shows one radio mark; the frame
    // owns them as parent.
    auto* modes = new QActionGroup(this);
    for (int command : {kThumbnailMode, kDetailMode})
    {
        QAction* action = actions_.at(command);
        // The actions must be checkable for the group to mark them.
        action->setCheckable(true);
        modes->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, command]
                {
                    // With no active picture view only the enables are refreshed.
                    if (CThumbView* view = ActivePictureView())
                        view->SetDetail(command == kDetailMode);
                    RequestEnableUpdate();
                });
    }
    auto* sorts = new QActionGroup(this);
    for (const SortCommand& sort : kSortCommands)
    {
        QAction* action = actions_.at(sort.command);
        action->setCheckable(true);
        sorts->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, key = sort.key]
                {
                    if (CThumbView* view = ActivePictureView())
                        view->List()->Header()->SetSort(key, true);
                    RequestEnableUpdate();
                });
    }
    // Each single-picture action is connected to its handler here, so the menus, the views'
    // requests and the viewer all reach the same code.
    connect(actions_.at(32844), &QAction::triggered, this, &CMainFrame::DeleteCurrentPicture);
    connect(actions_.at(32845), &QAction::triggered, this, [this] { CopyOrMoveCurrentPicture(false); });
    connect(actions_.at(32846), &QAction::triggered, this, [this] { CopyOrMoveCurrentPicture(true); });
    connect(actions_.at(32843), &QAction::triggered, this, &CMainFrame::ToggleCurrentPictureCheck);
    connect(actions_.at(32855), &QAction::triggered, this, &CMainFrame::ShowCurrentPictureInBrowser);
    connect(actions_.at(32849), &QAction::triggered, this, &CMainFrame::ShowCurrentPictureProperties);
}

CThumbView* CMainFrame::ActivePictureView() const
{
    // The central widget must show the tab widget and the tab must be one of the two picture
    // views; any other page gives null.
    if (central_->currentWidget() != tabs_)
        return nullptr;
    if (tabs_->currentWidget() == picturesView_)
        return picturesView_;
    if (tabs_->currentWidget() == searchView_)
        return searchView_;
    return nullptr;
}

void CMainFrame::OnCurrentPictureChanged(CThumbView* view)
{
    // The view that last changed its current picture is remembered; the single-picture commands
    // act on it, not on the active tab.
    currentPictureView_ = view;
    statusBar()->showMessage(view->Description());
    RequestEnableUpdate();
}

void CMainFrame::UpdatePictureMarks()
{
    const CThumbView* view = ActivePictureView();
    if (view == nullptr)
        return;
    // Checking one mode clears the other through the exclusive group.
    actions_.at(view->Detail() ? kDetailMode : kThumbnailMode)->setChecked(true);
    const int key = view->SortKey();
    // Only the entry whose key matches is checked; an unknown key clears every sort mark.
    for (const SortCommand& sort : kSortCommands)
        actions_.at(sort.command)->setChecked(sort.key == key);
}

void CMainFrame::ShowPictureMenu(int menuId, const QPoint& globalPos)
{
    QMenu menu(QStringLiteral("Picture"), this);
    // The object names derive from menuId, e.g. "menu358" and "menu358WallPaper".
    menu.setObjectName(QStringLiteral("menu%1").arg(menuId));
    // Enables are refreshed before the items are added, so they show the current state.
    UpdateEnables();
    // Walks kPictureMenu: 0 adds a separator, 1 adds the submenu holding the three wallpaper
    // actions, any other value is an action id.
    for (int item : kPictureMenu)
    {
        if (item == 0)
            menu.addSeparator();
        else if (item == 1)
        {
            QMenu* wallpaper = menu.addMenu(QStringLiteral("Set WallPaper"));
            wallpaper->setObjectName(QStringLiteral("menu%1WallPaper").arg(menuId));
            for (int command : {32884, 32885, 32886})
                wallpaper->addAction(actions_.at(command));
        }
        else
            menu.addAction(actions_.at(item));
    }
    // Only menu id 358 adds a separator and the action connected to ShowCurrentPictureInBrowser.
    if (menuId == 358)
    {
        menu.addSeparator();
        menu.addAction(actions_.at(32855));
    }
    // exec blocks until the menu closes; the stack menu and its submenu are destroyed on return.
    menu.exec(globalPos);
}

std::optional<std::uint32_t> CMainFrame::CommandPictureId() const
{
    // Taken before any question or dialog: a picture a run adds meanwhile may move the selection.
    if (currentPictureView_ == nullptr || services_.pictures == nullptr)
        return std::nullopt;
    // The view's CurrentPictureId may itself be empty when nothing is selected.
    return currentPictureView_->CurrentPictureId();
}

void CMainFrame::RemovePictureFromViews(std::uint32_t id)
{
    // Both views drop the picture, then the enables are refreshed.
    picturesView_->RemovePicture(id);
    searchView_->RemovePicture(id);
    RequestEnableUpdate();
}

void CMainFrame::ReloadPictureInViews(std::uint32_t id)
{
    picturesView_->ReloadPicture(id);
    searchView_->ReloadPicture(id);
    RequestEnableUpdate();
}

void CMainFrame::DeleteCurrentPicture()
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

void CMainFrame::CopyOrMoveCurrentPicture(bool move)
{
    // The full picture record is needed for its saved name, so the view is asked directly.
    if (currentPictureView_ == nullptr || services_.pictures == nullptr)
        return;
    const auto picture = currentPictureView_->CurrentPicture();
    if (!picture)
        return;
    const std::uint32_t id = picture->id;
    const QString filter = PictureFilter(FieldText(picture->savedName));
    const QString caption = move ? QStringLiteral("Move to") : QStringLiteral("Copy to");
    // filter and caption are captured by reference; both locals live until this function returns.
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
        services_.prompter.ShowMessage(move ? "Can't move this picture." : "Can't copy this picture.");
        return;
    }
    // Only a completed move removes the picture from the views; anything else just refreshes the
    // enables.
    if (move && result == PictureOperationResult::Done)
        RemovePictureFromViews(id);
    else
        RequestEnableUpdate();
}

void CMainFrame::ToggleCurrentPictureCheck()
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

void CMainFrame::ShowCurrentPictureInBrowser()
{
    // The id may come from the search view, but it is always selected in the main pictures view.
    const auto id = currentPictureView_ != nullptr ? currentPictureView_->CurrentPictureId() : std::nullopt;
    if (id)
        picturesView_->SelectPicture(*id);
    // Switches to the first tab even when no picture was selected.
    tabs_->setCurrentIndex(0);
}

void CMainFrame::ShowCurrentPictureProperties()
{
    const auto id = CommandPictureId();
    if (!id)
        return;
    NoProgress progress;
    LibraryContext context = FrameLibraryContext(services_, progress);
    CFotoProperty dialog(context, *id, this);
    // The views reload the picture only when the dialog was accepted.
    if (dialog.exec() == QDialog::Accepted)
        ReloadPictureInViews(*id);
}
