/*
 * Keeps settings as sections of key=value text: IniSettingsStore loads the file once into values_,
 * answers Get from memory and records each Set or Remove in changes_, and Flush rereads the file,
 * applies only those changes and writes the result durably. GetString and GetInt lay fallbacks and
 * number parsing over Get.
 */
#include "platform/settings_store.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/durable_file.h"

namespace fotorake
{

std::string SettingsStore::GetString(const std::string& section, const std::string& key,
                                     const std::string& fallback) const
{
    auto value = Get(section, key);
    return value ? *value : fallback;
}

std::int64_t SettingsStore::GetInt(const std::string& section, const std::string& key, std::int64_t fallback) const
{
    auto value = Get(section, key);
    if (!value || value->empty())
        return fallback;
    std::int64_t number = 0;
    const char* first = value->data();
    const char* last = first + value->size();
    // The whole value must be a decimal number: "42" gives 42, while "42x", " 42" or "+42" give
    // the fallback.
    auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last)
        return fallback;
    return number;
}

void SettingsStore::SetInt(const std::string& section, const std::string& key, std::int64_t value)
{
    Set(section, key, std::to_string(value));
}

namespace ini
{
namespace
{
// Values may hold any byte; line breaks and backslashes are escaped so one value stays one line.
std::string Escape(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        // A backslash at the very end has nothing to escape and is kept as a plain character.
        if (value[i] != '\\' || i + 1 == value.size())
        {
            out += value[i];
            continue;
        }
        switch (value[++i])
        {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '0':
            out += '\0';
            break;
        // Any other escaped character stands for itself, which also turns a doubled backslash back
        // into one.
        default:
            out += value[i];
        }
    }
    return out;
}

std::string Trim(const std::string& text)
{
    // Strips spaces, tabs and carriage returns at both ends; an all-blank line becomes empty.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
} // namespace

std::map<std::string, std::map<std::string, std::string>> Parse(const std::string& text)
{
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::string section;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        // Drops the CR of a CRLF line ending so that such files parse the same as LF ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#')
            continue;
        if (trimmed.front() == '[')
        {
            // A section header that does not close is garbage: its keys go nowhere.
            section = trimmed.back() == ']' ? trimmed.substr(1, trimmed.size() - 2) : std::string();
            continue;
        }
        // The key is cut from the untrimmed line and then trimmed, but the value keeps everything
        // after the first '=', spaces included, so "a = b" stores " b" under "a".
        const auto equals = line.find('=');
        // Lines without '=' are ignored, and so are keys before any header or under a header that
        // did not close.
        if (equals == std::string::npos || section.empty())
            continue;
        const std::string key = Trim(line.substr(0, equals));
        if (key.empty())
            continue;
        sections[section][key] = Unescape(line.substr(equals + 1));
    }
    return sections;
}

std::string Print(const std::map<std::string, std::map<std::string, std::string>>& sections)
{
    std::string out;
    // The maps are ordered, so sections and keys come out sorted by name; comments and the file's
    // own order are not kept.
    for (const auto& [section, keys] : sections)
    {
        // Sections left empty, for instance by Remove, are not written.
        if (keys.empty())
            continue;
        out += '[' + section + "]\n";
        for (const auto& [key, value] : keys)
            out += key + '=' + Escape(value) + '\n';
        out += '\n';
    }
    return out;
}
} // namespace ini

namespace
{
std::string ReadWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

IniSettingsStore::IniSettingsStore(std::filesystem::path file) : file_(std::move(file))
{
    // A missing or unreadable file reads as empty text, giving no sections.
    values_ = ini::Parse(ReadWholeFile(file_));
}

std::filesystem::path IniSettingsStore::DefaultFile()
{
    std::filesystem::path base;
    // XDG_CONFIG_HOME counts only when absolute and HOME only when non-empty; with neither, the
    // file goes under the temporary directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        base = std::filesystem::path(home) / ".config";
    else
        base = std::filesystem::temp_directory_path();
    return base / "Tarnwell" / "Fotorake.conf";
}

std::optional<std::string> IniSettingsStore::Get(const std::string& section, const std::string& key) const
{
    const auto found = values_.find(section);
    if (found == values_.end())
        return std::nullopt;
    const auto value = found->second.find(key);
    if (value == found->second.end())
        return std::nullopt;
    return value->second;
}

void IniSettingsStore::Set(const std::string& section, const std::string& key, const std::string& value)
{
    values_[section][key] = value;
    changes_[{section, key}] = value;
}

void IniSettingsStore::Remove(const std::string& section, const std::string& key)
{
    // operator[] creates an empty section when there is none; Print leaves it out.
    values_[section].erase(key);
    // nullopt marks a removal for Flush to apply.
    changes_[{section, key}] = std::nullopt;
}

bool IniSettingsStore::Flush()
{
    if (changes_.empty())
        return true;
    // The file is read again so that keys changed in it since loading survive; only this store's
    // own changes are laid over them.
    auto merged = ini::Parse(ReadWholeFile(file_));
    for (const auto& [where, value] : changes_)
    {
        if (value)
            merged[where.first][where.second] = *value;
        else
            merged[where.first].erase(where.second);
    }
    std::error_code ignored;
    // A failure here is ignored; the write below decides the result.
    std::filesystem::create_directories(file_.parent_path(), ignored);
    // On failure changes_ is kept, so a later Flush tries the same changes again.
    if (!WriteFileDurably(file_, ini::Print(merged), 0600))
        return false;
    values_ = std::move(merged);
    changes_.clear();
    return true;
}

} // namespace fotorake
