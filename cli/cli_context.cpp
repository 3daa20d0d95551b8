/*
 * Writes command failures to the error stream, as a plain line or as a JSON object, and sets
 * errorReported. Fail and Usage both go through Report with their own exit status.
 */
#include "cli/cli_context.h"

#include <ostream>

#include "cli/json_writer.h"

namespace fotorake
{

int CliContext::Report(const std::string& message, int status) const
{
    errorReported = true;
    if (format == OutputFormat::Json)
    {
        JsonWriter json;
        json.BeginObject().Field("error", message).Field("status", status).EndObject();
        *err << json.Text() << '\n';
    }
    else
        *err << message << '\n';
    return status;
}

int CliContext::Fail(const std::string& message) const
{
    return Report(message, kExitFailed);
}

int CliContext::Usage(const std::string& message) const
{
    if (format == OutputFormat::Json)
        return Report(message, kExitUsage);
    // Text output gets the program name and a pointer to --help; JSON output gets the bare
    // message.
    return Report("fotorake-cli: " + message + "\n(see --help)", kExitUsage);
}

} // namespace fotorake
