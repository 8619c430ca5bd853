#include <ua/pki/revocation.hpp>

#include <hvx_core/file_write.hpp>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <system_error>

namespace ua::pki {

namespace fs = std::filesystem;

namespace {

struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct CrlFree {
    void operator()(X509_CRL* crl) const { X509_CRL_free(crl); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using CrlPtr = std::unique_ptr<X509_CRL, CrlFree>;

X509Ptr parse(const Certificate& certificate) {
    const unsigned char* at = certificate.der().data();
    return X509Ptr(d2i_X509(nullptr, &at, static_cast<long>(certificate.der().size())));
}

CrlPtr read_crl(const fs::path& path) {
    auto bytes = hvx_core::read_file(path);
    if (!bytes) return nullptr;
    CrlPtr crl;
    if (bytes->find("-----BEGIN") != std::string::npos) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(bytes->data(), static_cast<int>(bytes->size())),
                                                      BIO_free);
        if (bio) crl.reset(PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, nullptr));
    } else {
        const auto* at = reinterpret_cast<const unsigned char*>(bytes->data());
        crl.reset(d2i_X509_CRL(nullptr, &at, static_cast<long>(bytes->size())));
    }
    ERR_clear_error();
    return crl;
}

}  // namespace

bool revoked(const Certificate& certificate, const Certificate& issuer, std::span<const fs::path> folders) {
    X509Ptr cert = parse(certificate);
    X509Ptr signer = parse(issuer);
    if (!cert || !signer) return false;
    EVP_PKEY* key = X509_get0_pubkey(signer.get());
    bool listed = false;
    for (const auto& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end && !listed; it.increment(ec)) {
            const auto extension = it->path().extension();
            if (!it->is_regular_file(ec) || (extension != ".der" && extension != ".crl" && extension != ".pem")) continue;
            CrlPtr crl = read_crl(it->path());
            if (!crl || X509_NAME_cmp(X509_CRL_get_issuer(crl.get()), X509_get_subject_name(signer.get())) != 0) continue;
            if (!key || X509_CRL_verify(crl.get(), key) != 1) continue;
            X509_REVOKED* entry = nullptr;
            listed = X509_CRL_get0_by_cert(crl.get(), &entry, cert.get()) == 1;
        }
    }
    ERR_clear_error();
    return listed;
}

}  // namespace ua::pki
