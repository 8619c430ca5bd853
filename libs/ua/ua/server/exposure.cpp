#include <ua/server/exposure.hpp>

#include <ua/server/service_set.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace ua::server {

Outcome<void> check_exposure(const ServerConfig& config, const asio::ip::address& address) {
    if (address.is_loopback()) return {};
    const bool secured = std::any_of(config.security.begin(), config.security.end(), [](const EndpointSecurity& e) {
        return e.policy != sec::PolicyId::None;
    });
    if (secured && config.trust_clients)
        return failure(status::Bad_ConfigurationError,
                       fmt::format("the server does not listen on {} while it trusts unknown client certificates",
                                   address.to_string()));
    if (config.services && config.services->accepts_built_in_credential())
        return failure(status::Bad_ConfigurationError,
                       fmt::format("the server does not listen on {} while it accepts a built-in credential",
                                   address.to_string()));
    return {};
}

}  // namespace ua::server
