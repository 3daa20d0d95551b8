/*
 * Holds the Tasks and Profiles trees in tabs at the bottom and keeps them in step with the project
 * session and the editors. When a tree's current item moves, the editor's fields are first stored
 * into the record of the item being left and then the new record is loaded, so session records are
 * only as current as the last store; StoreEditors does the same for the current items before a
 * save or close. Task selections also reach both picture views, and tab changes go out as
 * mainAreaSwitch with the old and new Kind. New and open save first, clear the views and reload
 * the task tree; close stores the editors and exits through the session.
 */
#include "ui/project/project_panel.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTabWidget>
#include <QVBoxLayout>

#include "library/bulk_operations.h"
#include "model/picture_library.h"
#include "model/profile_commands.h"
#include "model/system_options.h"
#include "model/task_commands.h"
#include "platform/prompter.h"
#include "platform/text_field.h"
#include "ui/app/resources.h"
#include "ui/app/run_off_gui_thread.h"
#include "ui/dialogs/dialog_progress.h"
#include "ui/main/background_library_context.h"
#include "ui/main/frame_services.h"
#include "ui/pictures/picture_view_port.h"
#include "ui/project/profile_editor.h"
#include "ui/project/state_tree.h"
#include "ui/project/task_editor.h"
#include "ui/project/task_wizard.h"

namespace fotorake
{

namespace
{
// Turns a record's fixed char array into a QString, reading the stored text as UTF-8.
template <std::size_t N> QString Label(const char (&field)[N])
{
    const std::string_view text = FieldText(field);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ProjectFilter()
{
    return QCoreApplication::translate("ProjectPanel", "Fotorake Project File (*.FRP *.frp)");
}
constexpr int kProfileFolderImage = 2020;
constexpr int kProfileImage = 2021;
} // namespace

ProjectPanel::ProjectPanel(FrameServices& services, TaskEditor& siteOption, PictureViewPort& pictures,
                           PictureViewPort& search, QWidget* parent)
    : QWidget(parent), services_(services), session_(services.session), siteOption_(siteOption), pictures_(pictures),
      search_(search)
{
    setObjectName(QStringLiteral("ProjectWindowContents"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("c59648"));
    tabs_->setTabPosition(QTabWidget::South);
    taskTree_ = new StateTree(tabs_);
    profileTree_ = new LabelTree(tabs_);
    profileTree_->setObjectName(QStringLiteral("c102"));
    profileTree_->setAccessibleName(tr("Profiles"));
    tabs_->addTab(taskTree_, ResourceIcon(269), tr("Tasks"));
    tabs_->addTab(profileTree_, ResourceIcon(290), tr("Profiles"));
    tabs_->setCurrentIndex(0);
    kind_ = kTasks;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);

    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index)
            {
                const Kind previous = kind_;
                // Tab index 0 maps to Kind 1 and index 1 to Kind 2, so the tab order set above
                // must match the Kind values.
                kind_ = static_cast<Kind>(index + 1);
                // previous is kept before kind_ changes so that listeners get both ends of the
                // switch.
                emit mainAreaSwitch(previous, kind_);
                emit uiStateChanged();
            });
    connect(taskTree_, &StateTree::stateChanged, this, &ProjectPanel::OnStateChanged);
    connect(taskTree_, &LabelTree::labelEdited, this, &ProjectPanel::OnTaskRenamed);
    connect(taskTree_, &LabelTree::selectionMoved, this, &ProjectPanel::OnTaskSelectionMoved);
    connect(taskTree_, &LabelTree::menuRequested, this, &ProjectPanel::taskMenuRequested);
    // currentItemChanged also feeds uiStateChanged, so selection-dependent commands are refreshed
    // on every move.
    connect(taskTree_, &QTreeWidget::currentItemChanged, this, &ProjectPanel::uiStateChanged);
    connect(profileTree_, &LabelTree::labelEdited, this, &ProjectPanel::OnProfileRenamed);
    connect(profileTree_, &LabelTree::selectionMoved, this, &ProjectPanel::OnProfileSelectionMoved);
    connect(profileTree_, &LabelTree::menuRequested, this, &ProjectPanel::profileMenuRequested);
    connect(profileTree_, &QTreeWidget::currentItemChanged, this, &ProjectPanel::uiStateChanged);
}

ProjectPanel::~ProjectPanel()
{
    // The trees outlive this object's body; the editors they would reach may be gone already.
    taskTree_->disconnect(this);
    // disconnect(this) drops only the connections that reach this panel.
    profileTree_->disconnect(this);
    tabs_->disconnect(this);
}

void ProjectPanel::Start(const QString& commandLineProject)
{
    // The session starts before the editor gets its profile list and the tree is filled, since
    // both read from it.
    session_.Start(commandLineProject.toStdString());
    siteOption_.FillProfiles(session_.Profiles());
    LoadTree();
    // An empty path means no project file is in use, so nothing is reported.
    if (!session_.ProjectPath().empty())
        emit projectFileUsed(QString::fromStdString(session_.ProjectPath().string()));
}

void ProjectPanel::LoadTree()
{
    const ProjectRecords& project = session_.Project();
    // The blocker lasts to the end, so neither stateChanged nor selectionMoved fires while
    // filling, not even for setCurrentItem(root); the editor is loaded from record 0 directly and
    // uiStateChanged is emitted by hand.
    const QSignalBlocker blocker(taskTree_);
    taskTree_->ClearTree();
    const auto records = project.Records();
    // With no records the tree stays empty and the editor keeps what it showed.
    if (records.empty())
        return;
    // Record 0 is the project itself, shown as the root folder; tasks are records 1 onward, each
    // passed with its record index and given its task id.
    QTreeWidgetItem* root = taskTree_->InsertRoot(Label(records[0].name), StateTree::kFolder);
    for (std::size_t index = 1; index < records.size(); ++index)
    {
        const TaskRecord& task = records[index];
        const int image = task.state == kTaskDisabled ? StateTree::kDisabled : StateTree::kEnabled;
        QTreeWidgetItem* item = taskTree_->InsertStateItem(static_cast<quint32>(index), Label(task.name), root, image);
        LabelTree::SetItemId(item, task.id);
    }
    siteOption_.LoadTask(records[0]);
    taskTree_->setCurrentItem(root);
    emit titleChanged();
    emit uiStateChanged();
}

ProjectSession::FileChooser ProjectPanel::SaveChooser()
{
    // The session calls this chooser only when it needs a path; cancelling the dialog gives
    // nullopt.
    return [this](const std::filesystem::path& proposal) -> std::optional<std::filesystem::path>
    {
        const auto chosen = services_.seams.chooseSaveFile(window(), tr("Save Project"),
                                                           QString::fromStdString(proposal.string()), ProjectFilter());
        if (!chosen)
            return std::nullopt;
        return std::filesystem::path(chosen->toStdString());
    };
}

void ProjectPanel::StoreEditors()
{
    // The profile editor may not be attached yet.
    if (profileEditor_ != nullptr)
    {
        if (QTreeWidgetItem* item = profileTree_->currentItem(); item != nullptr)
        {
            ProfileRecord profile = profileEditor_->StoreProfile();
            // StoreProfile leaves the id to the caller, so it is taken from the current item,
            // which for the root is 0.
            profile.id = static_cast<std::int32_t>(LabelTree::ItemId(item));
            session_.Profiles().UpdateProfile(profile.id, profile);
        }
    }
    if (QTreeWidgetItem* item = taskTree_->currentItem(); item != nullptr)
    {
        // The task root carries no id data, so ItemId gives 0 for it and the editor's contents go
        // to record id 0, as in NewTask.
        TaskRecord task = siteOption_.StoreTask();
        task.id = static_cast<std::uint32_t>(LabelTree::ItemId(item));
        session_.Project().UpdateTask(task.id, task);
    }
}

ProjectSession::SaveResult ProjectPanel::SaveProject()
{
    StoreEditors();
    // wasNew is taken before saving, so only a first save that picks a path renames the root and
    // reports the file.
    const bool wasNew = session_.ProjectPath().empty();
    const auto result = session_.Save(SaveChooser());
    if (wasNew && !session_.ProjectPath().empty())
    {
        ShowProjectName();
        emit projectFileUsed(QString::fromStdString(session_.ProjectPath().string()));
        emit titleChanged();
    }
    return result;
}

void ProjectPanel::ShowProjectName()
{
    QTreeWidgetItem* root = taskTree_->topLevelItem(0);
    const auto records = session_.Project().Records();
    if (root == nullptr || records.empty())
        return;
    const QString name = Label(records[0].name);
    root->setText(0, name);
    // The editor writes its caption back as the name: it must not bring the old one back.
    if (taskTree_->currentItem() == root)
        siteOption_.SetCaption(name);
}

void ProjectPanel::ClearViews()
{
    pictures_.ClearPictures();
    search_.ClearPictures();
}

void ProjectPanel::NewProject()
{
    // The result is ignored: a cancelled or failed save does not stop the new project.
    static_cast<void>(SaveProject());
    ClearViews();
    session_.NewProject();
    LoadTree();
}

bool ProjectPanel::OpenProject(std::optional<QString> path)
{
    // With no path given, the last remembered path seeds the open dialog; cancelling leaves the
    // current project untouched.
    if (!path)
    {
        const QString start = QString::fromStdString(session_.Remembered().lastPath);
        path = services_.seams.chooseOpenFile(window(), tr("Open Project"), start, ProjectFilter());
        if (!path)
            return false;
    }
    static_cast<void>(SaveProject());
    ClearViews();
    const bool opened = session_.OpenProject(path->toStdString());
    // LoadTree runs even when opening fails, so the tree shows whatever project the session holds
    // afterwards.
    LoadTree();
    if (opened)
        emit projectFileUsed(QString::fromStdString(session_.ProjectPath().string()));
    return opened;
}

void ProjectPanel::CloseProject()
{
    ClearViews();
    StoreEditors();
    // The session's Exit gets the chooser, so any path it needs is asked for only then.
    session_.Exit(SaveChooser());
}

void ProjectPanel::SelectTaskInViews(std::uint32_t taskId, bool force)
{
    // The view on the active tab hears last, so that it is the one left up to date.
    const bool searchActive = activeMainTab_ && activeMainTab_() == 1;
    PictureViewPort& first = searchActive ? pictures_ : search_;
    PictureViewPort& last = searchActive ? search_ : pictures_;
    first.SelectTask(taskId, force);
    last.SelectTask(taskId, force);
}

void ProjectPanel::OnStateChanged(qint64 id, int oldImage, int newImage)
{
    const bool betweenStates = (oldImage == StateTree::kEnabled && newImage == StateTree::kDisabled) ||
                               (oldImage == StateTree::kDisabled && newImage == StateTree::kEnabled);
    // Only a move between the enabled and disabled images counts; any other image change is
    // ignored, as is an id of 0 or below, which the root gives.
    if (!betweenStates || id <= 0)
        return;
    // Only the task the editor shows takes its kept state from here, so that storing the editor later
    // never writes one task's state into another.
    const std::uint8_t state = newImage == StateTree::kDisabled ? kTaskDisabled : kTaskEnabled;
    if (LabelTree::ItemId(taskTree_->currentItem()) == id)
        siteOption_.SetTaskState(state);
    SetTaskState(session_.Project(), static_cast<std::uint32_t>(id), state);
}

void ProjectPanel::OnTaskRenamed(qint64 id, const QString& text)
{
    // Qualified to reach the free function rather than this class's own RenameTask().
    fotorake::RenameTask(session_.Project(), static_cast<std::uint32_t>(id), text.toStdString());
    // The editor's caption is the name it stores later, so it must take the new text too.
    siteOption_.SetCaption(text);
}

void ProjectPanel::OnTaskSelectionMoved(qint64 oldId, qint64 newId)
{
    // The editor still shows the old task here, so its contents are saved under oldId before the
    // new task is loaded.
    TaskRecord stored = siteOption_.StoreTask();
    stored.id = static_cast<std::uint32_t>(oldId);
    session_.Project().UpdateTask(stored.id, stored);
    if (const TaskRecord* task = session_.Project().FindTask(static_cast<std::uint32_t>(newId)); task != nullptr)
        siteOption_.LoadTask(*task);
    SelectTaskInViews(static_cast<std::uint32_t>(newId), false);
}

void ProjectPanel::OnProfileRenamed(qint64 id, const QString& text)
{
    // Qualified for the same reason as in OnTaskRenamed.
    fotorake::RenameProfile(session_.Profiles(), static_cast<std::int32_t>(id), text.toStdString());
    if (profileEditor_ != nullptr)
        profileEditor_->SetCaption(text);
    // The task editor's list of profiles shows the new name too.
    siteOption_.RenameProfileEntry(static_cast<std::int32_t>(id), text);
}

void ProjectPanel::OnProfileSelectionMoved(qint64 oldId, qint64 newId)
{
    // Without an editor there is nothing to store or load.
    if (profileEditor_ == nullptr)
        return;
    ProfileRecord stored = profileEditor_->StoreProfile();
    stored.id = static_cast<std::int32_t>(oldId);
    session_.Profiles().UpdateProfile(stored.id, stored);
    if (const ProfileRecord* profile = session_.Profiles().FindProfile(static_cast<std::int32_t>(newId));
        profile != nullptr)
        profileEditor_->LoadProfile(*profile);
}

bool ProjectPanel::NewTask()
{
    QTreeWidgetItem* root = taskTree_->topLevelItem(0);
    if (root == nullptr)
        return false;
    if (taskTree_->currentItem() == root)
    {
        TaskRecord defaults = siteOption_.StoreTask();
        defaults.id = 0;
        // With the root selected, the editor holds the project record, which is written under id 0
        // before NewTaskTemplate reads the project.
        session_.Project().UpdateTask(0, defaults);
    }
    auto task = NewTaskTemplate(session_.Project());
    if (!task)
        return false;
    const QString clipboard = QGuiApplication::clipboard()->text();
    // A clipboard holding an address becomes the new task's url.
    if (ClipboardHoldsAddress(clipboard.toStdString()))
        CopyToField(task->url, clipboard.toStdString());
    TaskWizard wizard(*task, session_.Profiles(), services_.options.delay, services_.prompter, services_.showHelp,
                      window());
    if (wizard.exec() != QDialog::Accepted)
        return true;
    if (wizard.PauseSeconds() != services_.options.delay)
    {
        services_.options.delay = wizard.PauseSeconds();
        // The value stays in effect for this session even when it could not be kept.
        if (services_.options.WriteSysOptions(services_.settings) == 0)
            services_.prompter.ShowMessage(
                tr("Can't save options,please check the file attribute and disk space.").toStdString());
    }
    const TaskRecord added = wizard.Task();
    const std::int64_t id = session_.Project().AddTask(added);
    // A negative id means the project could not add the task.
    if (id < 0)
        return false;
    const TaskRecord* stored = session_.Project().FindTask(static_cast<std::uint32_t>(id));
    QTreeWidgetItem* item = taskTree_->InsertStateItem(static_cast<quint32>(id), Label(stored->name), root, 0);
    if (item == nullptr)
        return false;
    LabelTree::SetItemId(item, id);
    // Selecting the new item fires selectionMoved, which stores the editor into the previous task
    // and loads the new one.
    taskTree_->setCurrentItem(item);
    return true;
}

bool ProjectPanel::DeletePicturesOfTask(std::uint32_t taskId)
{
    ProgressDialog dialog(ProgressDialog::Running(tr("Deleting picture of this task...")), window());
    RunningDialogProgress progress(dialog);
    BackgroundLibraryContext library(services_, progress);
    const auto deleted =
        RunOffGuiThread([&] { return DeleteTaskPictures(library.Context(), static_cast<std::int32_t>(taskId)); });
    dialog.hide();
    // Out of memory part-way: the task is kept, with the pictures not yet deleted.
    return deleted.value_or(false);
}

void ProjectPanel::RemoveTask()
{
    QTreeWidgetItem* item = taskTree_->currentItem();
    if (item == nullptr || item == taskTree_->topLevelItem(0))
        return;
    const auto id = static_cast<std::uint32_t>(LabelTree::ItemId(item));
    std::function<bool(std::uint32_t)> deletePictures;
    // Picture deletion is offered only when a library exists and the project has a file; otherwise
    // the callback stays empty.
    if (services_.pictures != nullptr && !session_.ProjectPath().empty())
        deletePictures = [this](std::uint32_t taskId) { return DeletePicturesOfTask(taskId); };
    if (RemoveTaskAsked(session_.Project(), id, services_.prompter, deletePictures) != TaskRemoval::Removed)
        return;
    // Signals are blocked inside DeleteAndSelectNext, so the editor and views are brought up to
    // date here instead.
    QTreeWidgetItem* next = DeleteAndSelectNext(taskTree_, item);
    const qint64 nextId = LabelTree::ItemId(next);
    if (const TaskRecord* task = session_.Project().FindTask(static_cast<std::uint32_t>(nextId)); task != nullptr)
        siteOption_.LoadTask(*task);
    OnTaskSelectionMoved(id, nextId);
    emit uiStateChanged();
}

QTreeWidgetItem* ProjectPanel::DeleteAndSelectNext(LabelTree* tree, QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    QTreeWidgetItem* next = tree->itemBelow(item);
    if (next == nullptr || next->parent() != parent)
        next = tree->itemAbove(item);
    // Blocking keeps setCurrentItem from emitting selectionMoved, which would store the editor
    // under the deleted item's id.
    const QSignalBlocker blocker(tree);
    // Task items go through the tree's own DeleteItem; a profile item is deleted directly, which
    // also takes it out of the tree.
    if (tree == taskTree_)
        taskTree_->DeleteItem(item);
    else
        delete item;
    tree->setCurrentItem(next);
    return next;
}

void ProjectPanel::RenameTask()
{
    // BeginRename ignores a null item, so this is harmless with nothing selected.
    taskTree_->BeginRename(taskTree_->currentItem());
}

void ProjectPanel::EnableAllTasks()
{
    taskTree_->SetAllStates(StateTree::kEnabled);
}

void ProjectPanel::DisableAllTasks()
{
    taskTree_->SetAllStates(StateTree::kDisabled);
}

void ProjectPanel::MarkRunning()
{
    taskTree_->MarkRunning();
}

void ProjectPanel::EndOfRun()
{
    taskTree_->ClearRunning();
    emit titleChanged();
}

void ProjectPanel::AttachProfileEditor(ProfileEditor* editor)
{
    // The editor is kept before any early return, so it stays attached even without profile
    // records.
    profileEditor_ = editor;
    const auto records = session_.Profiles().Records();
    if (records.empty())
        return;
    // Signals are blocked while refilling, so no selectionMoved stores the editor into the records
    // being listed; the editor loads record 0 directly.
    const QSignalBlocker blocker(profileTree_);
    profileTree_->clear();
    auto* root = new QTreeWidgetItem(profileTree_, QStringList{Label(records[0].name)});
    // The root stands for record 0, with id 0.
    LabelTree::SetItemId(root, 0);
    root->setIcon(0, ResourceIcon(kProfileFolderImage));
    editor->LoadProfile(records[0]);
    for (std::size_t index = 1; index < records.size(); ++index)
    {
        auto* item = new QTreeWidgetItem(root, QStringList{Label(records[index].name)});
        LabelTree::SetItemId(item, records[index].id);
        item->setIcon(0, ResourceIcon(kProfileImage));
    }
    root->setExpanded(true);
    profileTree_->setCurrentItem(root);
}

bool ProjectPanel::NewProfile()
{
    QTreeWidgetItem* root = profileTree_->topLevelItem(0);
    auto profile = NewProfileTemplate(session_.Profiles());
    // Both checks come before adding, so nothing is added when the tree has no root.
    if (!profile || root == nullptr)
        return false;
    const std::int32_t id = session_.Profiles().AddProfile(*profile);
    if (id < 0)
        return false;
    const QString name = Label(session_.Profiles().FindProfile(id)->name);
    // The task editor's profile list gets the entry before the tree does.
    siteOption_.AddProfileEntry(id, name);
    auto* item = new QTreeWidgetItem(root, QStringList{name});
    LabelTree::SetItemId(item, id);
    item->setIcon(0, ResourceIcon(kProfileImage));
    profileTree_->setCurrentItem(item);
    // The preceding setCurrentItem stored the editor into the previous profile and loaded this
    // one; the rename then caps the name at 63 characters.
    profileTree_->BeginRename(item, 63);
    return true;
}

void ProjectPanel::RemoveProfile()
{
    QTreeWidgetItem* item = profileTree_->currentItem();
    if (item == nullptr || item == profileTree_->topLevelItem(0))
        return;
    const auto id = static_cast<std::int32_t>(LabelTree::ItemId(item));
    // The open project is passed as the only project to check.
    const ProjectRecords* projects[] = {&session_.Project()};
    if (RemoveProfileChecked(session_.Profiles(), projects, id, siteOption_.SelectedProfile(), services_.prompter) !=
        ProfileRemoval::Removed)
        return;
    siteOption_.RemoveProfileEntry(id);
    QTreeWidgetItem* next = DeleteAndSelectNext(profileTree_, item);
    // The move raised no selectionMoved, so the next profile is loaded by hand, without storing
    // the editor first.
    if (const ProfileRecord* profile =
            session_.Profiles().FindProfile(static_cast<std::int32_t>(LabelTree::ItemId(next)));
        profile != nullptr && profileEditor_ != nullptr)
        profileEditor_->LoadProfile(*profile);
    emit uiStateChanged();
}

void ProjectPanel::RenameProfile()
{
    profileTree_->BeginRename(profileTree_->currentItem());
}

bool ProjectPanel::TaskSelected() const
{
    QTreeWidgetItem* item = taskTree_->currentItem();
    // The root does not count as a selected task.
    return item != nullptr && item != taskTree_->topLevelItem(0);
}

bool ProjectPanel::ProfileSelected() const
{
    QTreeWidgetItem* item = profileTree_->currentItem();
    // Likewise the profile root does not count as a selection.
    return item != nullptr && item != profileTree_->topLevelItem(0);
}

} // namespace fotorake
