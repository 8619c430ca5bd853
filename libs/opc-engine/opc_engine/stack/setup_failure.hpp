// How a step of a connection's set-up fails: a text for the user, the status code it stands for,
// and, where the step already knows why, the failure kind the user is told about.
#pragma once

#include <opc_engine/stack/failure.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace opc_engine::stack {

struct SetupFailure {
    std::string text;
    std::optional<std::uint32_t> status;
    std::optional<ConnectFailure> kind;  // already classified
};

template <class T>
using SetupResult = std::expected<T, SetupFailure>;

}  // namespace opc_engine::stack
