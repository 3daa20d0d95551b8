/*
 * Forwards every settings call to the wrapped store through CallOnGuiThread. The lambdas capture
 * the arguments by reference, which holds because the calling thread blocks until the GUI thread
 * has run them.
 */
#include "ui/app/gui_thread_settings.h"

#include "ui/app/gui_thread_call.h"

namespace fotorake
{

std::optional<std::string> GuiThreadSettings::Get(const std::string& section, const std::string& key) const
{
    return CallOnGuiThread([&] { return settings_.Get(section, key); });
}

void GuiThreadSettings::Set(const std::string& section, const std::string& key, const std::string& value)
{
    CallOnGuiThread([&] { settings_.Set(section, key, value); });
}

void GuiThreadSettings::Remove(const std::string& section, const std::string& key)
{
    CallOnGuiThread([&] { settings_.Remove(section, key); });
}

bool GuiThreadSettings::Flush()
{
    return CallOnGuiThread([this] { return settings_.Flush(); });
}

} // namespace fotorake
