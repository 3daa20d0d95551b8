#include "cli/listing.h"

#include <ostream>

#include "cli/cli_context.h"
#include "cli/json_writer.h"

namespace fotorake
{

std::string ListingCell(std::string_view value)
{
    std::string cell(value);
    for (char& c : cell)
    {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return cell;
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
