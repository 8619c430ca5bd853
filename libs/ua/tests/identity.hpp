// Test certificates made at test time with the stack's own certificate operation: one key pair
// per size and name, made once per test process because key generation is slow.
#pragma once

#include <ua/pki/certificate.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace ua_test {

inline std::shared_ptr<const ua::pki::SelfSigned> identity(const std::string& uri, std::uint32_t bits = 2048) {
    static std::map<std::pair<std::string, std::uint32_t>, std::shared_ptr<const ua::pki::SelfSigned>> made;
    auto& slot = made[{uri, bits}];
    if (!slot) {
        ua::pki::SelfSignedRequest request;
        request.key_bits = bits;
        request.common_name = "Halvex test " + uri;
        request.organization = "Halvex";
        request.alt_names = {{ua::pki::AltName::Kind::Uri, uri},
                             {ua::pki::AltName::Kind::Dns, "localhost"},
                             {ua::pki::AltName::Kind::Ip, "127.0.0.1"}};
        auto pair = ua::pki::create_self_signed(request);
        if (pair) slot = std::make_shared<const ua::pki::SelfSigned>(std::move(*pair));
    }
    return slot;
}

}  // namespace ua_test
