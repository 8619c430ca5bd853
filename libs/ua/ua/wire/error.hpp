// The failure every part of the OPC UA stack reports: a status code and its text.
#pragma once

#include <opc_core/codec/text/status_codes.hpp>

#include <cstdint>
#include <expected>
#include <string>

namespace ua {

// The status codes the stack names (opc-core's table of named codes).
namespace status = opc_core::status_codes;

struct Error {
    std::uint32_t status = status::Bad_InternalError;
    std::string text;  // "{status name}: {description}"

    friend bool operator==(const Error&, const Error&) = default;
};

// An error whose text is "{status as printed}: {description}"; without a description the
// status table's description of the code stands in.
Error error(std::uint32_t status, std::string description = {});

template <class T>
using Outcome = std::expected<T, Error>;

inline std::unexpected<Error> failure(std::uint32_t status, std::string description = {}) {
    return std::unexpected(error(status, std::move(description)));
}

}  // namespace ua
