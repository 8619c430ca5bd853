// What the engine is given at start besides its commands: how connections open their links, and the
// engine's timing, which tests shorten so that back-off and time-outs pass in milliseconds.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace mb_engine::transport {

class Dialer;  // transport.hpp

// Reads a connection's saved SSH secret: the connection id and whether the profile authenticates
// by key (the key's passphrase) rather than by password. Blocks; run on a worker.
using SecretLookup =
    std::function<std::expected<std::optional<std::string>, std::string>(std::string_view id, bool key)>;

// The environment of the built-in opening.
struct Env {
    std::optional<std::filesystem::path> known_hosts;  // "ssh_known_hosts.json"; none: no SSH tunnels
    SecretLookup secret_lookup;                         // empty: no secret
    // How long a connection attempt waits for the secret store before it gives up on it.
    std::chrono::milliseconds secret_limit{10'000};
    // An SSH tunnel opens within this limit, or the attempt fails.
    std::chrono::milliseconds ssh_limit{10'000};
};

// Either a replacement opener, called once per connection attempt instead of all built-in
// opening, or the environment of the built-in opening. One per engine, shared by its connections.
using TransportEnv = std::variant<std::shared_ptr<Dialer>, Env>;

}  // namespace mb_engine::transport

namespace mb_engine::engine {

struct Timing {
    // The link back-off after attempt a is unit × min(2^min(a − 1, 5), 30): 1, 2, 4, 8, 16, 30 s.
    std::chrono::milliseconds retry_unit{1000};
    // Name resolution and every connection attempt of one TCP open share this limit.
    std::chrono::milliseconds connect_timeout{3000};
    // The window is asked to repaint at most once per gap.
    std::chrono::milliseconds repaint_gap{16};
    // A running recording's buffers are written out at least once per interval.
    std::chrono::milliseconds recorder_flush{1000};
    // How long stopping the engine waits for its thread before it gives the thread up.
    std::chrono::milliseconds stop_wait{5000};
};

}  // namespace mb_engine::engine
