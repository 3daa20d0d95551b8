#pragma once

class QWidget;

namespace fotorake
{
class SearchForm;
struct FrameServices;

// A picture search with the form's criteria, with its progress dialog, over the project's pictures into
// the search result list. True when the search ran to the end; false when it was cancelled (a cancelled
// search leaves the result list empty).
[[nodiscard]] bool SearchPicturesCommand(FrameServices& services, const SearchForm& form, QWidget* parent);

} // namespace fotorake
