#include <opc_engine/sim/expired_certificate.hpp>

#include <ua/pki/certificate.hpp>

namespace opc_engine::sim {

namespace {

hvx_core::Result<ExpiredPair> make_pair() {
    ua::pki::SelfSignedRequest request;
    request.key_bits = 2048;
    // Signed over the past validity period itself, so the signature is sound and only the
    // date check fails.
    request.not_before = expired_not_before;
    request.validity_days = 1;
    request.common_name = "Halvex simulator (expired)";
    request.organization = "Halvex";
    using Kind = ua::pki::AltName::Kind;
    request.alt_names = {{Kind::Uri, "urn:halvex:simulator"}, {Kind::Dns, "localhost"}, {Kind::Ip, "127.0.0.1"},
                         {Kind::Ip, "::1"}};
    request.extended_key_usage = {std::string(ua::pki::server_auth_oid)};
    auto made = ua::pki::create_self_signed(request);
    if (!made) return hvx_core::fail(made.error().text);
    auto key = made->key.pkcs8_pem();
    if (!key) return hvx_core::fail("the expired certificate's key cannot be written as PEM: " + key.error().text);
    auto certificate = made->certificate.pem();
    if (!certificate) return hvx_core::fail("the expired certificate cannot be written as PEM: " + certificate.error().text);
    return ExpiredPair{std::move(*certificate), std::move(*key)};
}

}  // namespace

const hvx_core::Result<ExpiredPair>& make_expired_certificate() {
    // A function-local static is made once, with concurrent callers waiting for it.
    static const hvx_core::Result<ExpiredPair> pair = make_pair();
    return pair;
}

}  // namespace opc_engine::sim
