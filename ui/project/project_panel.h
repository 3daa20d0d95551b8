#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "model/project_session.h"

class QTabWidget;
class QTreeWidgetItem;

namespace fotorake
{

class ProfileEditor;
class TaskEditor;
class StateTree;
class LabelTree;
class PictureViewPort;
struct FrameServices;

// The project window: the open project as a tree of tasks under its root item, and the profiles as a
// second tree. Tree events become record operations through the core; selecting an item loads it into
// the site-options editor or the profile editor and tells the picture views which task to show.
class ProjectPanel final : public QWidget
{
    Q_OBJECT
public:
    enum Kind
    {
        kNone = 0,
        kTasks = 1,
        kProfiles = 2,
    };

    ProjectPanel(FrameServices& services, TaskEditor& siteOption, PictureViewPort& pictures, PictureViewPort& search,
                 QWidget* parent = nullptr);
    ~ProjectPanel() override;

    // The index of the main area's active tab, for the order in which the picture views hear of a task.
    void SetActiveMainTab(std::function<int()> activeMainTab) { activeMainTab_ = std::move(activeMainTab); }

    // Opens the project of the command line, else the last one, and loads the profiles.
    void Start(const QString& commandLineProject);
    void NewProject();
    // Without a path, asks for the file. False when nothing was opened.
    bool OpenProject(std::optional<QString> path);
    // The save command: the editors first, then the project.
    ProjectSession::SaveResult SaveProject();
    // At exit: the editors, the save, the remembered values; the files are closed.
    void CloseProject();

    [[nodiscard]] bool NewTask();
    void RemoveTask();
    void RenameTask();
    void EnableAllTasks();
    void DisableAllTasks();
    [[nodiscard]] bool NewProfile();
    void RemoveProfile();
    void RenameProfile();
    // Every enabled task shows the signal light while a run goes on; the end puts the ticked box back.
    void MarkRunning();
    void EndOfRun();

    // The editors' values into the project's records, before a save or a run.
    void StoreEditors();
    // Asks for the file of a project never saved.
    [[nodiscard]] ProjectSession::FileChooser SaveChooser();
    // The root item and, when it is shown, the editor's caption take the project's name, which a first save
    // may have changed.
    void ShowProjectName();

    // Fills the profile tree and loads the root profile: the editor is made on the first Profiles tab.
    void AttachProfileEditor(ProfileEditor* editor);

    [[nodiscard]] Kind CurrentKind() const { return kind_; }
    [[nodiscard]] bool TaskSelected() const;
    [[nodiscard]] bool ProfileSelected() const;
    [[nodiscard]] StateTree* TaskTree() const { return taskTree_; }
    [[nodiscard]] LabelTree* ProfileTree() const { return profileTree_; }
    [[nodiscard]] QTabWidget* Tabs() const { return tabs_; }

signals:
    void titleChanged();
    void mainAreaSwitch(int oldKind, int newKind);
    // A selection moved or the tab changed: the frame's enable rules look again.
    void uiStateChanged();
    // A project file was opened or saved, for the recent-project list.
    void projectFileUsed(const QString& path);
    void taskMenuRequested(const QPoint& globalPos);
    void profileMenuRequested(const QPoint& globalPos);

private:
    void LoadTree();
    void SelectTaskInViews(std::uint32_t taskId, bool force);
    void ClearViews();
    void OnStateChanged(qint64 id, int oldImage, int newImage);
    void OnTaskRenamed(qint64 id, const QString& text);
    void OnTaskSelectionMoved(qint64 oldId, qint64 newId);
    void OnProfileRenamed(qint64 id, const QString& text);
    void OnProfileSelectionMoved(qint64 oldId, qint64 newId);
    // Deletes an item without the tree's own selection moves, then selects the item the tree offers.
    QTreeWidgetItem* DeleteAndSelectNext(LabelTree* tree, QTreeWidgetItem* item);
    [[nodiscard]] bool DeletePicturesOfTask(std::uint32_t taskId);

    FrameServices& services_;
    ProjectSession& session_;
    TaskEditor& siteOption_;
    PictureViewPort& pictures_;
    PictureViewPort& search_;
    ProfileEditor* profileEditor_ = nullptr;
    std::function<int()> activeMainTab_;
    QTabWidget* tabs_;
    StateTree* taskTree_;
    LabelTree* profileTree_;
    Kind kind_ = kNone;
};

} // namespace fotorake
