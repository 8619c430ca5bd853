// The connection status rows and the problems list, condensed from the saved connections and the
// engine's shared state. The explorer, notices, menus, status bar and problems stripe read only
// these, never the engine state itself.
#pragma once

#include <mb_engine/model.hpp>
#include <mb_engine/profile.hpp>
#include <mb_engine/shared.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mb_ui::plugin {

enum class UnitHealth : std::uint8_t { Ok = 0, NoReply = 1, Alarm = 2, Offline = 3 };

struct UnitStatus {
    std::string name;
    std::string map_file;
    std::optional<std::uint32_t> latency_ms;  // the last response time, rounded up; none when unknown
    std::uint64_t registers = 0;              // in the loaded map
    bool enabled = true;
    UnitHealth health = UnitHealth::Offline;
    std::uint8_t unit = 0;

    friend bool operator==(const UnitStatus&, const UnitStatus&) = default;
};

// What a connection talks over, as its row shows it. The kinds are declared outside
// `TransportSummary`: nested structs with member initialisers would leave the variant without a
// default constructor.
struct RtuSummary {
    std::string device;   // the port's label
    std::string framing;  // "8N1"
    std::uint32_t baud = 0;
    std::string adapter;  // "FTDI FT232R", possibly empty
    friend bool operator==(const RtuSummary&, const RtuSummary&) = default;
};
struct RtuOverTcpSummary {
    std::string host;
    std::string framing;
    std::uint32_t baud = 0;
    std::uint16_t port = 0;
    friend bool operator==(const RtuOverTcpSummary&, const RtuOverTcpSummary&) = default;
};
struct TcpSummary {
    std::string host;
    std::uint16_t port = 0;
    friend bool operator==(const TcpSummary&, const TcpSummary&) = default;
};
struct SimulatorSummary {
    friend bool operator==(const SimulatorSummary&, const SimulatorSummary&) = default;
};

struct TransportSummary {
    using Rtu = RtuSummary;
    using RtuOverTcp = RtuOverTcpSummary;
    using Tcp = TcpSummary;
    using Simulator = SimulatorSummary;
    std::variant<Rtu, RtuOverTcp, Tcp, Simulator> value;
    friend bool operator==(const TransportSummary&, const TransportSummary&) = default;
};

struct ConnectionStatus {
    std::string id;
    std::string name;
    std::vector<UnitStatus> units;
    std::optional<std::string> error_class;  // while the link has failed
    TransportSummary transport;
    std::uint64_t faults = 0;  // units not replying, plus one while the link has failed
    std::uint64_t alarms = 0;
    std::uint32_t interval_ms = 0;
    std::optional<std::uint8_t> bus_busy;  // percent, serial lines the engine knows
    bool up = false;                       // connected or serving
    bool live_plant = false;
    bool read_only = false;
    bool serving = false;
    bool failed = false;
    bool connecting = false;

    friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
};

enum class Severity : std::uint8_t { Fault = 0, Alarm = 1, Hint = 2 };

struct Problem {
    std::optional<std::uint64_t> register_index;  // a register of `unit`'s map; none: the connection
    std::string connection_id;
    std::optional<std::uint8_t> unit;  // set for register targets
    std::string owner_id;
    std::string connection_name;
    std::string title;
    std::string subject;
    std::string detail;
    std::uint32_t colour = 0;  // 0xRRGGBBAA, opaque
    Severity severity = Severity::Fault;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// Serial port path -> label; entries are added on first use and kept.
using PortLabels = std::map<std::string, std::string>;

struct StatusLists {
    std::vector<ConnectionStatus> connections;  // in saved order
    std::vector<Problem> problems;              // by severity, in the order found within one severity
};

// Builds both lists. `now_us` is the engine clock (microseconds since the engine's epoch).
StatusLists build_status(const std::vector<mb_engine::ConnectionProfile>& saved, const mb_engine::shared::EngineState& state,
                         std::uint64_t now_us, PortLabels& labels);

// The short class of a failure text ("refused", "port in use", "no permission", "not found",
// "timeout", "unreachable", "failed").
std::string classify_error(std::string_view text);
// The adapter of a "/dev/serial/by-id/usb-…" path: 'FTDI FT232R' for 'usb-FTDI_FT232R_USB_UART_…';
// empty for anything else.
std::string adapter_label(std::string_view path);
// The connection's colour text ("#1a2B3c", trimmed) as 0xRRGGBBFF; grey #6E7380 otherwise.
std::uint32_t connection_colour(std::string_view text);

}  // namespace mb_ui::plugin
