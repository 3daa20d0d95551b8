/*
 * Helpers for command output: listing cells go through SingleLine, and a new id prints as plain
 * text or as JSON depending on the context's format.
 */
#include "cli/listing.h"

#include <ostream>

#include "cli/cli_context.h"
#include "cli/json_writer.h"
#include "platform/single_line.h"

namespace fotorake
{

std::string ListingCell(std::string_view value)
{
    return SingleLine(value);
}

void PrintNewId(const CliContext& context, std::int64_t id)
{
    if (context.format == OutputFormat::Json)
    {
        JsonWriter json;
        *context.out << json.BeginObject().Field("id", id).EndObject().Text() << '\n';
        return;
    }
    *context.out << id << '\n';
}

} // namespace fotorake
