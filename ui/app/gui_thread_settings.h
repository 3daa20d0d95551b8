#pragma once

#include "platform/settings_store.h"

namespace fotorake
{

// The settings for background jobs: the store is not shared between threads, so every read and write is
// done on the GUI thread, which owns it.
class GuiThreadSettings final : public SettingsStore
{
public:
    explicit GuiThreadSettings(SettingsStore& settings) : settings_(settings) {}

    [[nodiscard]] std::optional<std::string> Get(const std::string& section, const std::string& key) const override;
    void Set(const std::string& section, const std::string& key, const std::string& value) override;
    void Remove(const std::string& section, const std::string& key) override;
    [[nodiscard]] bool Flush() override;

private:
    SettingsStore& settings_;
};

} // namespace fotorake
