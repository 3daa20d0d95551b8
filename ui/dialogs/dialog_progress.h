#pragma once

#include "engine/pause_load_progress.h"
#include "library/search_progress.h"
#include "model/maintenance_progress.h"
#include "ui/dialogs/progress_dialog.h"

// The core's progress interfaces shown in a progress dialog. Between items the adapter lets the event
// loop run, so that only Cancel, repaints and queued results get through the application-modal dialog.
template <typename Interface> class DialogProgressBase : public Interface
{
public:
    explicit DialogProgressBase(ProgressDialog& dialog) : dialog_(dialog) {}

    void Begin(std::string_view, std::int64_t total) override;
    void Advance(std::int64_t done) override;
    [[nodiscard]] bool IsCancelled() const override { return dialog_.Cancelled(); }

protected:
    ProgressDialog& dialog_;
};

// The bulk operations name themselves in the dialog's caption as they begin.
class RunningDialogProgress final : public DialogProgressBase<Progress>
{
public:
    using DialogProgressBase::DialogProgressBase;
    void Begin(std::string_view caption, std::int64_t total) override
    {
        if (!caption.empty())
            dialog_.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
        DialogProgressBase::Begin(caption, total);
    }
};

class MaintenanceDialogProgress final : public DialogProgressBase<MaintenanceProgress>
{
public:
    using DialogProgressBase::DialogProgressBase;
    void ItemDone(Item item) override { dialog_.CountItem(item == Item::Removed); }
};

class SearchDialogProgress final : public DialogProgressBase<SearchProgress>
{
public:
    using DialogProgressBase::DialogProgressBase;
    void PictureTested(bool matched) override { dialog_.CountItem(matched); }
};

class PauseLoadDialogProgress final : public DialogProgressBase<PauseLoadProgress>
{
public:
    using DialogProgressBase::DialogProgressBase;
    void LinkRestored(bool queued) override { dialog_.CountItem(queued); }
};

// Lets queued events through to the dialog.
void PumpProgressEvents();

template <typename Interface> void DialogProgressBase<Interface>::Begin(std::string_view, std::int64_t total)
{
    dialog_.SetTotal(total);
    dialog_.show();
    PumpProgressEvents();
}

template <typename Interface> void DialogProgressBase<Interface>::Advance(std::int64_t done)
{
    dialog_.SetDone(done);
    PumpProgressEvents();
}
