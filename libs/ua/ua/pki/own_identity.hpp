// An application's own certificate and private key on disk: "own/cert.der" and
// "own/private/key.pem" under its PKI folder. The key file is owner-only (0600) in an owner-only
// folder (0700) and its contents never reach a log or an error text.
#pragma once

#include <ua/pki/certificate.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ua::pki {

struct IdentityFiles {
    std::filesystem::path certificate;  // ".der" or ".pem"
    std::filesystem::path key;          // PKCS#8 PEM
};

IdentityFiles own_identity_files(const std::filesystem::path& pki_dir);
// Where a pair is staged while it is written: each name with ".new" appended.
IdentityFiles staged_files(const IdentityFiles& files);

// Writes the certificate (DER for ".der", PEM otherwise) and the private key (PKCS#8 PEM). The
// key's folder is created owner-only; an existing one must be a folder of this user and is made
// owner-only. The pair is replaced together: after a crash at any point `finish_staged` leaves
// the old pair (or none) or the new one.
Outcome<void> write_identity(const Identity& identity, const IdentityFiles& files);

// Completes a pair whose writer stopped once both staged files were written, or drops a staged
// key whose certificate never came.
Outcome<void> finish_staged(const IdentityFiles& files);

// The identity of `files`, after `finish_staged`; when neither file exists, a new self-signed one made from `request`
// and written there (when writing fails, neither file is left). Files that exist only in part,
// cannot be read or do not belong together are an error and stay untouched.
Outcome<Identity> load_or_create_identity(const IdentityFiles& files, const SelfSignedRequest& request);

// What is wrong with an application's identity files, one sentence each: a certificate or key
// that cannot be read, a key that is not the certificate's, an application URI that the
// certificate does not name. Empty when the identity is usable.
std::vector<std::string> identity_findings(const IdentityFiles& files, std::string_view application_uri);

// The alternative names of an application instance certificate: the application URI, then the
// host as an IP entry when it reads as an IPv4 or IPv6 address, else as a DNS name. An empty host
// and any entry that is not plain ASCII (the name types are IA5 strings) are left out.
std::vector<AltName> application_alt_names(std::string_view application_uri, std::string_view host);

// A server's application instance certificate: RSA 2048 for 730 days, the application name as
// common name, organization "Halvex", the application URI and the host (an IP entry when it
// reads as an address, else a DNS name) as alternative names, key usage as for any application
// instance and the extended key usage serverAuth.
SelfSignedRequest server_certificate_request(std::string_view application_name, std::string_view application_uri,
                                             std::string_view host);

}  // namespace ua::pki
