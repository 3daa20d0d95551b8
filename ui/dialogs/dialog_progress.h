#pragma once

#include "engine/pause_load_progress.h"
#include "library/search_progress.h"
#include "model/maintenance_progress.h"
#include "ui/app/gui_thread_call.h"
#include "ui/dialogs/progress_dialog.h"

namespace fotorake
{

// The core's progress interfaces shown in a progress dialog. They may be called on any thread: the dialog
// changes on its own thread (at once when called there, else by queued call, in order), and Cancel is a
// flag that the job reads. Begin waits until the dialog is up, so that a Cancel pressed as soon as it shows
// stops the job after the item in hand.
template <typename Interface> class DialogProgressBase : public Interface
{
public:
    explicit DialogProgressBase(ProgressDialog& dialog) : dialog_(&dialog) {}

    void Begin(std::string_view, std::int64_t total) override
    {
        CallOnGuiThread(
            [this, total]
            {
                dialog_->SetTotal(total);
                dialog_->show();
            });
    }
    void Advance(std::int64_t done) override
    {
        OnDialog([done](ProgressDialog& dialog) { dialog.SetDone(done); });
    }
    [[nodiscard]] bool IsCancelled() const override { return dialog_->Cancelled(); }

protected:
    template <typename Change> void OnDialog(Change change)
    {
        ProgressDialog* dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog, [dialog, change] { change(*dialog); }, Qt::AutoConnection);
    }

private:
    ProgressDialog* dialog_;
};

// The bulk operations name themselves in the dialog's caption as they begin.
class RunningDialogProgress final : public DialogProgressBase<Progress>
{
public:
    using DialogProgressBase::DialogProgressBase;
    void Begin(std::string_view caption, std::int64_t total) override
    {
        if (!caption.empty())
        {
            OnDialog([title = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()))](
                         ProgressDialog& dialog) { dialog.setWindowTitle(title); });
        }
        DialogProgressBase::Begin(caption, total);
    }
};

class MaintenanceDialogProgress final : public DialogProgressBase<MaintenanceProgress>
{
public:
    using DialogProgressBase::DialogProgressBase;
    void ItemDone(Item item) override
    {
        OnDialog([removed = item == Item::Removed](ProgressDialog& dialog) { dialog.CountItem(removed); });
    }
};

class SearchDialogProgress final : public DialogProgressBase<SearchProgress>
{
public:
    using DialogProgressBase::DialogProgressBase;
    void PictureTested(bool matched) override
    {
        OnDialog([matched](ProgressDialog& dialog) { dialog.CountItem(matched); });
    }
};

class PauseLoadDialogProgress final : public DialogProgressBase<PauseLoadProgress>
{
public:
    using DialogProgressBase::DialogProgressBase;
    void LinkRestored(bool queued) override
    {
        OnDialog([queued](ProgressDialog& dialog) { dialog.CountItem(queued); });
    }
};

} // namespace fotorake
