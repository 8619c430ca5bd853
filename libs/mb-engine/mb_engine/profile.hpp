// One saved Modbus connection as the engine receives it: where the devices are, how to reach them
// and which units to poll with which register maps. The plug-in stores and edits profiles; the
// engine only ever gets whole copies and compares them by `id`, byte for byte.
#pragma once

#include <mb_core/line_settings.hpp>
#include <mb_core/notation.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mb_engine {

using mb_core::LineSettings;

// How a bastion login is proven. The password or key passphrase itself never sits in a profile.
struct SshAuth {
    struct Password {
        friend bool operator==(const Password&, const Password&) = default;
    };
    struct Key {
        std::string path;  // the private key file; a leading "~/" stands for the home folder
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::variant<Password, Key> value;
    friend bool operator==(const SshAuth&, const SshAuth&) = default;
};

// The optional SSH route of a TCP transport.
struct SshProfile {
    std::string host;  // as typed
    std::uint16_t port = 22;
    std::string user;
    SshAuth auth;
    friend bool operator==(const SshProfile&, const SshProfile&) = default;
};

// The transport kinds. They are declared outside `TransportProfile`, which names them `Rtu`, `Tcp`,
// `RtuOverTcp` and `Simulator`: a nested struct with default member initialisers would leave the
// variant without a default constructor.

// Modbus RTU on a local serial port. `echo`: the adapter hears its own transmission (two-wire
// RS-485), so the echo is read back and compared with the request.
struct RtuTransport {
    std::string path;
    LineSettings line;
    bool echo = false;
    friend bool operator==(const RtuTransport&, const RtuTransport&) = default;
};

// Modbus TCP, MBAP framing.
struct TcpTransport {
    std::string host;
    std::uint16_t port = 502;
    std::optional<SshProfile> ssh;
    friend bool operator==(const TcpTransport&, const TcpTransport&) = default;
};

// RTU frames in a TCP stream to a serial gateway; `line` is the gateway's serial line and sets the
// RTU timing.
struct RtuOverTcpTransport {
    std::string host;
    std::uint16_t port = 502;
    std::optional<SshProfile> ssh;
    LineSettings line;
    friend bool operator==(const RtuOverTcpTransport&, const RtuOverTcpTransport&) = default;
};

// Served by the engine's bench simulator. An empty `tcp_bind` means no TCP listener; no `line`
// means 19,200 baud 8E1.
struct SimulatorTransport {
    std::string map_file;
    std::uint8_t unit = 1;
    std::string tcp_bind;
    bool rtu = true;
    std::optional<LineSettings> line;
    friend bool operator==(const SimulatorTransport&, const SimulatorTransport&) = default;
};

struct TransportProfile {
    using Rtu = RtuTransport;
    using Tcp = TcpTransport;
    using RtuOverTcp = RtuOverTcpTransport;
    using Simulator = SimulatorTransport;

    std::variant<Rtu, Tcp, RtuOverTcp, Simulator> value;

    bool is_simulator() const { return std::holds_alternative<Simulator>(value); }
    friend bool operator==(const TransportProfile&, const TransportProfile&) = default;
};

// One polled unit.
struct DeviceProfile {
    std::string name;
    std::string map_file;                     // file name in the engine's maps folder
    std::optional<std::uint32_t> interval_ms;  // absent: the connection's interval
    bool enabled = true;
    std::uint8_t unit = 1;
    friend bool operator==(const DeviceProfile&, const DeviceProfile&) = default;
};

struct ConnectionProfile {
    std::string id;
    std::string name;
    std::string site;
    std::string color;
    TransportProfile transport;
    std::uint32_t timeout_ms = 300;
    std::uint32_t interval_ms = 1000;
    std::optional<std::uint32_t> inter_frame_us;  // absent: derived from the line settings
    bool live_plant = false;
    bool read_only = false;
    bool readback = true;
    bool allow_broadcast = false;
    std::uint16_t max_per_read = 64;
    std::uint8_t retries = 0;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    std::vector<DeviceProfile> devices;

    friend bool operator==(const ConnectionProfile&, const ConnectionProfile&) = default;
};

}  // namespace mb_engine
