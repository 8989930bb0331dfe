/*
 * Creates P-256 keys and X.509 certificates with OpenSSL and stores them as PEM files. The
 * constructor writes a self-signed authority; Issue reads that authority back from disk on each
 * call and signs a fresh key's certificate with it. Both go through MakeCertificate, where a null
 * issuer means self-signed. The object itself holds just the folder, the name and a validity flag,
 * so the authority's files must stay in place for as long as Issue is used.
 */
#include "CTestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

KeyPtr NewKey()
{
    return KeyPtr(EVP_EC_gen("P-256"), &EVP_PKEY_free);
}

// Takes the value in OpenSSL's configuration syntax, such as "critical,CA:TRUE", and returns false
// when it cannot be parsed.
bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context supplies the certificates that some values are computed from: "hash" uses the
    // subject's public key, "keyid:always" the issuer's key identifier.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension)
        return false;
    bool added = X509_add_ext(cert, extension, -1) == 1;
    // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for `key` named `commonName`; signed by `issuerKey` as `issuer`, or self-signed
// when `issuer` is null.
CertPtr MakeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority,
                        const std::string& altNames)
{
    CertPtr cert(X509_new(), &X509_free);
    if (!cert)
        return cert;
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Keeps the encoded serial within eight bytes: a positive DER integer with its top bit set
    // needs an extra leading zero byte. A first byte of 0xC1 becomes 0x41.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    // The version field counts from zero, so 2 means X.509 v3, which extensions require. From here
    // `ok` short-circuits: after one failure the later steps are skipped and the result is null.
    bool ok = number && X509_set_version(cert.get(), 2) == 1
        && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get())) != nullptr;
    BN_free(number);
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr
        && X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600) != nullptr
        && X509_set_pubkey(cert.get(), key) == 1;
    X509_NAME* name = X509_get_subject_name(cert.get());
    ok = ok
        && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0)
            == 1;
    X509* signer = issuer ? issuer : cert.get();
    // Must follow the subject entry above, because a self-signed certificate copies its own
    // subject as issuer.
    ok = ok && X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1;
    if (authority) {
        // The subject key identifier is what "keyid:always" looks up when this authority issues;
        // without it, issuing would fail.
        ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE")
            && AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign")
            && AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE")
            && AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature")
            && AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth")
            && AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always")
            && (altNames.empty() || AddExtension(cert.get(), signer, NID_subject_alt_name, altNames));
    }
    // Signing comes last because the signature covers all the fields set above. X509_sign returns
    // the signature's length, hence the test for more than zero.
    ok = ok && X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0;
    if (!ok)
        cert.reset();
    return cert;
}

bool WriteCertificate(const std::string& path, X509* cert)
{
    FilePtr file(std::fopen(path.c_str(), "wb"));
    return file && PEM_write_X509(file.get(), cert) == 1;
}

bool WriteKey(const std::string& path, EVP_PKEY* key)
{
    FilePtr file(std::fopen(path.c_str(), "wb"));
    // No cipher is given, so the key is written unencrypted and ReadKey needs no passphrase.
    return file && PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

KeyPtr ReadKey(const std::string& path)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    return KeyPtr(file ? PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
}

CertPtr ReadCertificate(const std::string& path)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    return CertPtr(file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr, &X509_free);
}

} // namespace

CTestCertificates::CTestCertificates(std::string folder, std::string name)
    : m_folder(std::move(folder)), m_name(std::move(name))
{
    KeyPtr key = NewKey();
    if (!key)
        return;
    CertPtr cert = MakeCertificate(key.get(), "Orvane test CA " + m_name, nullptr, nullptr, true, {});
    // Valid only once both files are written; Issue refuses to work otherwise.
    m_valid =
        cert && WriteCertificate(CaFile(), cert.get()) && WriteKey(m_folder + "/" + m_name + "-ca.key", key.get());
}

// `name` serves as both common name and file stem, so issuing the same name again overwrites the
// earlier pair. The paths in `out` are filled in before the certificate is checked, so only the
// return value tells whether the files are usable.
bool CTestCertificates::Issue(const std::string& name, const std::string& altNames, Issued& out) const
{
    if (!m_valid)
        return false;
    KeyPtr caKey = ReadKey(m_folder + "/" + m_name + "-ca.key");
    CertPtr caCert = ReadCertificate(CaFile());
    KeyPtr key = NewKey();
    if (!caKey || !caCert || !key)
        return false;
    CertPtr cert = MakeCertificate(key.get(), name, caCert.get(), caKey.get(), false, altNames);
    out.certFile = m_folder + "/" + name + ".crt";
    out.keyFile = m_folder + "/" + name + ".key";
    return cert && WriteCertificate(out.certFile, cert.get()) && WriteKey(out.keyFile, key.get());
}
