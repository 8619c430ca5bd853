// Failures as values: the error is the sentence the user reads.
#pragma once

#include <expected>
#include <string>
#include <variant>

namespace hvx_core {

template <class T>
using Result = std::expected<T, std::string>;

// A result that carries no value on success.
using Status = Result<std::monostate>;

inline Status ok() { return Status{std::monostate{}}; }

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace hvx_core
