/*
 * Generates keys and certificates for TLS tests: a self-signed authority, a server certificate it
 * signs, and a separate self-signed server certificate, each with a fresh P-256 key, all written
 * as PEM files. Keys and certificates are held by unique_ptr with OpenSSL's free functions, so
 * they are released when Require throws partway through. The authority is made first because the
 * server certificate needs its certificate and key to be signed.
 */
#include "tests/support/test_certificates.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace fotorake
{

namespace
{
struct KeyDeleter
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

void Require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("making test certificates: ") + what);
}

Key NewKey()
{
    Key key(EVP_EC_gen("P-256"));
    Require(key != nullptr, "key generation");
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    // The context names both issuer and subject, so "hash" can hash the subject's key and
    // "keyid:always" can read the issuer's key identifier.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension != nullptr, "extension");
    // The extension is appended at the end (-1); X509_add_ext stores a copy, so this one is freed.
    Require(X509_add_ext(certificate, extension, -1) == 1, "adding an extension");
    X509_EXTENSION_free(extension);
}

// A certificate for `key` named `commonName`, signed by `issuerKey` under `issuer` (itself when null).
Certificate NewCertificate(EVP_PKEY* key, const char* commonName, long serial, bool authority, X509* issuer,
                           EVP_PKEY* issuerKey)
{
    Certificate certificate(X509_new());
    Require(certificate != nullptr, "certificate");
    X509* raw = certificate.get();
    // Version value 2 means X.509 v3, which is what allows extensions.
    X509_set_version(raw, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(raw), serial);
    // Validity runs from an hour ago to a day from now, which tolerates a little clock skew.
    X509_gmtime_adj(X509_getm_notBefore(raw), -3600);
    X509_gmtime_adj(X509_getm_notAfter(raw), 86400);
    X509_set_pubkey(raw, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(raw), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer : raw;
    X509_set_issuer_name(raw, X509_get_subject_name(signer));
    AddExtension(raw, signer, NID_subject_key_identifier, "hash");
    if (authority)
    {
        AddExtension(raw, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(raw, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    else
    {
        AddExtension(raw, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(raw, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        // "keyid:always" fails unless the signer has a subject key identifier, which is why one is
        // added to every certificate first, self-signed ones included.
        AddExtension(raw, signer, NID_authority_key_identifier, "keyid:always");
    }
    Require(X509_sign(raw, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return certificate;
}

void WritePem(const std::filesystem::path& file, X509* certificate, EVP_PKEY* key)
{
    // Exactly one of certificate and key is expected: the certificate is written when present, and
    // the private key otherwise.
    std::FILE* out = std::fopen(file.c_str(), "wb");
    Require(out != nullptr, "opening a PEM file");
    const bool written = certificate != nullptr
                             ? PEM_write_X509(out, certificate) == 1
                             : PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // The file is closed before the results are checked, so it is closed even when writing failed;
    // either failure throws.
    Require(std::fclose(out) == 0 && written, "writing a PEM file");
}
} // namespace

TestCertificates MakeTestCertificates(const std::filesystem::path& folder)
{
    // The paths follow the field order of TestCertificates.
    TestCertificates files{folder / "authority.pem", folder / "server.pem", folder / "server-key.pem",
                           folder / "self-signed.pem", folder / "self-signed-key.pem"};
    const Key authorityKey = NewKey();
    const Certificate authority =
        NewCertificate(authorityKey.get(), "Fotorake Test Authority", 1, true, nullptr, nullptr);
    const Key serverKey = NewKey();
    const Certificate server =
        NewCertificate(serverKey.get(), "127.0.0.1", 2, false, authority.get(), authorityKey.get());
    const Key selfSignedKey = NewKey();
    const Certificate selfSigned = NewCertificate(selfSignedKey.get(), "127.0.0.1", 3, false, nullptr, nullptr);
    WritePem(files.authority, authority.get(), nullptr);
    WritePem(files.certificate, server.get(), nullptr);
    WritePem(files.key, nullptr, serverKey.get());
    WritePem(files.selfSignedCertificate, selfSigned.get(), nullptr);
    WritePem(files.selfSignedKey, nullptr, selfSignedKey.get());
    return files;
}

} // namespace fotorake
