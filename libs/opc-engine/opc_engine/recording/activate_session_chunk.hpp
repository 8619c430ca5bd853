// Whether a captured chunk is a client's ActivateSession request whose user secret the capture
// masked, for the recordings library: a recording's copies of clear-text passwords and issued
// tokens hold "*" in place of every byte.
#pragma once

#include <cstdint>
#include <span>

namespace opc_engine::recording::library {

// No for chunks that travelled from the server (`received`), that are no single final MSG chunk
// of an ActivateSessionRequest in the four-byte encoding form, or whose secret is not in clear.
bool is_activate_session_chunk(bool received, std::span<const std::uint8_t> chunk);

}  // namespace opc_engine::recording::library
