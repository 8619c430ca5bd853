// The label and latency timer of a USB serial adapter from its port path, as the traffic views show
// them next to frame timings: a by-id name tells the vendor and product, the sysfs latency timer how
// long the adapter holds back received bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace mb_ui::views {

struct SerialAdapter {
    std::string device;  // the tty device name, e.g. ttyUSB0
    std::optional<std::string> label;  // "FTDI FT232R", "1a86"
    bool latency_known = false;
    std::uint32_t latency_ms = 0;
    bool latency_assumed = false;  // FTDI's default of 16 ms, the timer could not be read
    friend bool operator==(const SerialAdapter&, const SerialAdapter&) = default;
};

// `sysfs` is the root the latency timer is read under ("/sys" on a running system).
SerialAdapter serial_adapter_label(const std::filesystem::path& port, const std::filesystem::path& sysfs = "/sys");

// A page's adapter of its connection's serial port, looked up again only when the port changes: an
// edited connection keeps its open tabs.
struct PortAdapter {
    std::optional<SerialAdapter> adapter;
    std::string port;  // the port `adapter` was looked up for
    void follow(const std::string& now_port) {
        if (adapter && port == now_port) return;
        adapter = serial_adapter_label(now_port);
        port = now_port;
    }
};

// The local wall-clock time now, counted in microseconds since 1970 as if it were UTC, minus `micros`.
std::int64_t local_micros_since(std::int64_t micros);

}  // namespace mb_ui::views
