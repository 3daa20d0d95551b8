#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace fotorake
{

// The persistent home of every system option and remembered value: sections of keys, each value a
// text. Integers are stored as their decimal text so a hand-edited file stays readable.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    [[nodiscard]] virtual std::optional<std::string> Get(const std::string& section, const std::string& key) const = 0;
    virtual void Set(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual void Remove(const std::string& section, const std::string& key) = 0;
    // Makes every Set since the last Flush persistent; false when the store could not be written.
    [[nodiscard]] virtual bool Flush() = 0;

    [[nodiscard]] std::string GetString(const std::string& section, const std::string& key,
                                        const std::string& fallback) const;
    // A missing value or one that is not a decimal integer reads as the fallback.
    [[nodiscard]] std::int64_t GetInt(const std::string& section, const std::string& key, std::int64_t fallback) const;
    void SetInt(const std::string& section, const std::string& key, std::int64_t value);
};

// Settings kept in an INI file ("[SECTION]" lines, "KEY=value" lines). A missing or garbled file reads
// as empty; Flush re-reads the file and applies only this object's changes, so two programs sharing the
// file do not undo each other's settings, then replaces it durably with mode 0600 (it may hold the proxy
// password).
class IniSettingsStore final : public SettingsStore
{
public:
    explicit IniSettingsStore(std::filesystem::path file);

    [[nodiscard]] std::optional<std::string> Get(const std::string& section, const std::string& key) const override;
    void Set(const std::string& section, const std::string& key, const std::string& value) override;
    void Remove(const std::string& section, const std::string& key) override;
    [[nodiscard]] bool Flush() override;

    [[nodiscard]] const std::filesystem::path& File() const { return file_; }

    // The default file: $XDG_CONFIG_HOME/Tarnwell/Fotorake.conf, or ~/.config/... when unset.
    [[nodiscard]] static std::filesystem::path DefaultFile();

private:
    using Sections = std::map<std::string, std::map<std::string, std::string>>;

    std::filesystem::path file_;
    Sections values_;
    // Pending changes: a value, or nullopt for a removal.
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> changes_;
};

// Exposed for tests and the fuzz target: parsing and printing of the INI text.
namespace ini
{
std::map<std::string, std::map<std::string, std::string>> Parse(const std::string& text);
std::string Print(const std::map<std::string, std::map<std::string, std::string>>& sections);
} // namespace ini

} // namespace fotorake
