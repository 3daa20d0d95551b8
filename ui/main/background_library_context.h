#pragma once

#include "library/library_context.h"
#include "model/project_session.h"
#include "ui/app/gui_thread_prompter.h"
#include "ui/app/gui_thread_settings.h"
#include "ui/main/frame_services.h"

namespace fotorake
{

// The library operations' view of the open project for a job off the GUI thread: its questions and the
// remembered folders are answered on the GUI thread. Only while the project has a picture database.
class BackgroundLibraryContext final
{
public:
    BackgroundLibraryContext(FrameServices& services, Progress& progress)
        : prompter_(services.prompter),
          settings_(services.settings), context_{*services.pictures, services.session.PictureFolder(), prompter_,
                                                 progress, settings_}
    {
    }
    BackgroundLibraryContext(const BackgroundLibraryContext&) = delete;
    BackgroundLibraryContext& operator=(const BackgroundLibraryContext&) = delete;

    [[nodiscard]] LibraryContext& Context() { return context_; }

private:
    GuiThreadPrompter prompter_;
    GuiThreadSettings settings_;
    LibraryContext context_;
};

} // namespace fotorake
