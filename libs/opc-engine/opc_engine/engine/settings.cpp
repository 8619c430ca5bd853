/*
 * Derives the client's identity from the machine name and the PKI root.
 */
#include <opc_engine/engine/settings.hpp>

#include <sys/utsname.h>

namespace opc_engine::engine {

std::string local_host_name() {
    utsname names{};
    // A failed call and an empty node name both give "localhost", so the URI never has an empty
    // host part.
    if (uname(&names) != 0 || names.nodename[0] == '\0') return "localhost";
    return names.nodename;
}

void fill_identity(EngineSettings& settings, std::filesystem::path pki_root) {
    settings.host_name = local_host_name();
    settings.default_application_uri = "urn:" + settings.host_name + ":halvex";
    // Starts as the default; publish_own_certificate overwrites it with the certificate's URI.
    settings.application_uri = settings.default_application_uri;
    settings.pki_root = std::move(pki_root);
}

}  // namespace opc_engine::engine

namespace opc_engine::pki {

ClientIdentity client_identity(const engine::EngineSettings& settings) {
    return ClientIdentity{settings.application_name, settings.application_uri, settings.pki_root / "own" / "cert.der",
                          settings.pki_root / "own" / "private" / "key.pem"};
}

}  // namespace opc_engine::pki
