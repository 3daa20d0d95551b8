#pragma once

#include <filesystem>

namespace fotorake
{

// Certificates made at test time (never committed), as PEM files in a folder of the test's choosing.
struct TestCertificates
{
    std::filesystem::path authority;   // a CA certificate that a client can be told to trust
    std::filesystem::path certificate; // for 127.0.0.1 and localhost, signed by `authority`
    std::filesystem::path key;
    std::filesystem::path selfSignedCertificate; // for 127.0.0.1 too, but signed by nobody anyone trusts
    std::filesystem::path selfSignedKey;
};

// Generates fresh keys and certificates valid from an hour ago for a day. Throws when OpenSSL fails.
[[nodiscard]] TestCertificates MakeTestCertificates(const std::filesystem::path& folder);

} // namespace fotorake
