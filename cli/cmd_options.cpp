/*
 * Shows and changes the program's system options. Each positional SECTION/KEY=VALUE is checked
 * against its range and applied to options read from the settings store. The set is written back
 * only when something was assigned. Then every option is printed, either as one JSON object or as
 * SECTION/KEY=VALUE lines.
 */
#include <ostream>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/option_ranges.h"
#include "model/system_options.h"

namespace fotorake
{

int RunOptions(CliContext& context, Args& args)
{
    const auto assignments = args.TakeAllPositionals();
    if (const auto leftover = args.Leftover(); !leftover.empty())
        return context.Usage(leftover);

    SystemOptions options;
    options.ReadSysOptions(*context.settings);
    for (const auto& assignment : assignments)
    {
        const auto slash = assignment.find('/');
        const auto equals = assignment.find('=');
        // The slash must come before the equals sign, so "a/b=c/d" splits as section "a", key "b"
        // and value "c/d", while "a=b/c" is rejected.
        if (slash == std::string::npos || equals == std::string::npos || slash > equals)
            return context.Usage("expected SECTION/KEY=VALUE, got " + assignment);
        const std::string section = assignment.substr(0, slash);
        const std::string key = assignment.substr(slash + 1, equals - slash - 1);
        const std::string value = assignment.substr(equals + 1);
        // An empty value unsets an option only where MayUnsetSystemOption allows it; such a value
        // skips the range check but still goes through SetFromText.
        const bool unsetting = value.empty() && MayUnsetSystemOption(section, key);
        if (const auto range = SystemOptionRange(section, key); range && !unsetting && !ParseInRange(value, *range))
            return context.Usage(RangeMessage(section + "/" + key, *range, value));
        // Any failing assignment returns before the write below, so earlier valid assignments on
        // the same line are not written either.
        if (!options.SetFromText(section, key, value))
            return context.Usage("unknown option or bad value: " + assignment);
    }
    // A zero return from WriteSysOptions is taken as failure; with no assignments nothing is
    // written and the options are only listed.
    if (!assignments.empty() && options.WriteSysOptions(*context.settings) == 0)
        return context.Fail("Can't write the options to " + context.configFile.string());

    if (context.format == OutputFormat::Json)
    {
        // One object keyed "SECTION/KEY"; numeric options as numbers.
        JsonWriter json;
        json.BeginObject();
        for (const auto& entry : options.Entries())
        {
            const std::string name = std::string(entry.section) + "/" + std::string(entry.key);
            // A value that parses as an integer is still written as a JSON string when the option
            // is a text one, so a numeric-looking text keeps its type.
            if (const auto number = ParseInteger(entry.value); number && !IsTextSystemOption(entry.section, entry.key))
                json.Field(name, *number);
            else
                json.Field(name, entry.value);
        }
        *context.out << json.EndObject().Text() << '\n';
        return kExitOk;
    }
    for (const auto& entry : options.Entries())
        *context.out << entry.section << '/' << entry.key << '=' << entry.value << '\n';
    return kExitOk;
}

} // namespace fotorake
