#pragma once

#include "library/library_context.h"
#include "model/project_session.h"
#include "ui/main/frame_services.h"

namespace fotorake
{

// The library operations' view of the open project; only while the project has a picture database.
[[nodiscard]] inline LibraryContext FrameLibraryContext(FrameServices& services, Progress& progress)
{
    return {*services.pictures, services.session.PictureFolder(), services.prompter, progress, services.settings};
}

} // namespace fotorake
