// The probes of the Modbus connection dialog, each the body of a short-lived worker thread that sends
// one reply and ends: the list of the machine's serial ports ("mb-port-scan"), opening a serial port
// once with a connection's line settings ("mb-test-serial"), and reaching a TCP endpoint
// ("mb-test-tcp"). None of them sends anything over the port or the socket.
#pragma once

#include <mb_core/line_settings.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/result.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::connection_dialog {

// One serial port as the scan reports it.
struct SerialPortEntry {
    std::string path;    // what a connection stores: the shortest /dev/serial/by-id link to it, else `device`
    std::string device;  // the device node ("/dev/ttyUSB0")
    std::string label;   // the USB product, "USB serial", "PCI serial port", "Bluetooth" or "Built-in UART"
    std::optional<std::string> usb_id;  // "0403:6001"
    std::optional<std::string> manufacturer;
    std::optional<std::string> serial_number;
    std::optional<std::uint32_t> latency_timer_ms;
    bool no_access = false;  // this process may not both read and write the node

    friend bool operator==(const SerialPortEntry&, const SerialPortEntry&) = default;
};

// The sorted list (USB adapters first, then by path), or why there is none.
using PortScanReply = hvx_core::Result<std::vector<SerialPortEntry>>;

// A bastion key seen for the first time by an SSH test: nothing is trusted until the user accepts it.
struct NewHostKey {
    std::string bastion_id;
    std::string fingerprint;  // "SHA256:…"
    friend bool operator==(const NewHostKey&, const NewHostKey&) = default;
};

// The reply of a connection test.
struct TestOutcome {
    std::string summary;
    std::string detail;
    bool ok = false;
    bool permission_denied = false;  // opening a serial port failed for lack of permission
    std::optional<NewHostKey> new_key = std::nullopt;  // an SSH test stopped at an unknown bastion key

    friend bool operator==(const TestOutcome&, const TestOutcome&) = default;
};

// Where the scan looks: the root of the sysfs and /dev trees (tests hand in a fake one).
struct PortScanRoots {
    std::filesystem::path sys = "/sys";
    std::filesystem::path dev = "/dev";
};

// The serial ports: the tty class terminals on a USB, PCI or on-board UART bus (amba, pnp,
// serial-base) and Bluetooth RFCOMM terminals whose node exists, each with its by-id path, kind,
// USB details, latency timer and access; a terminal that reports type 0 (no UART behind it) is left
// out. Access is asked of the kernel (faccessat with the effective ids), so ACLs and root count.
PortScanReply list_serial_ports(const PortScanRoots& roots = {});

// Opens `path` exclusively as a serial port with the line settings, and closes it at once. Only a
// character device that is a terminal is opened for writing.
TestOutcome serial_test_outcome(const std::string& path, const mb_core::LineSettings& line);

// Resolves `host` and connects to its addresses in order, each within `attempt` (1 s in the
// dialog); "Connected" with the whole time in ms, or the last failure.
TestOutcome tcp_test_outcome(const std::string& host, std::uint16_t port,
                             std::chrono::milliseconds attempt = std::chrono::seconds(1));

// The thread bodies: one reply each; a reply nobody waits for any more is dropped.
void scan_serial_ports(hvx_core::Sender<PortScanReply> reply);
void test_serial_port(hvx_core::Sender<TestOutcome> reply, std::string path, mb_core::LineSettings line);
void test_tcp_endpoint(hvx_core::Sender<TestOutcome> reply, std::string host, std::uint16_t port);

}  // namespace mb_ui::connection_dialog
