/*
 * Copies the system options into these settings. A proxy setting joins host and port into one
 * "host:port" text, and a direct setting clears all three proxy fields.
 */
#include "engine/transfer_settings.h"

#include <cstdio>

#include "model/system_options.h"

namespace fotorake
{

void TransferSettings::ApplySysOptions(const SystemOptions& options)
{
    if (options.useProxy != 0)
    {
        accessType = AccessType::Proxy;
        char address[512];
        std::snprintf(address, sizeof address, "%s:%u", options.proxyAddress.c_str(), options.proxyPort);
        proxyAddress = address;
        proxyUser = options.proxyUser;
        proxyPassword = options.proxyPassword;
    }
    else
    {
        accessType = AccessType::Direct;
        proxyAddress.clear();
        proxyUser.clear();
        proxyPassword.clear();
    }
    agent = options.agent;
    // Scaled by 1000 into milliseconds, so 30 becomes 30000.
    timeout = static_cast<std::int32_t>(options.timeout * 1000);
    noCookie = options.noCookie != 0;
    // Megabytes shifted left by 20 give bytes, so 8 becomes 8388608.
    pageSizeCap = static_cast<std::size_t>(options.pageMegabytes) << 20;
    classicFormats = options.classicFormats != 0;
}

} // namespace fotorake
