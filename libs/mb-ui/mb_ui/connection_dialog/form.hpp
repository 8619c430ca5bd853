// The form of the connection dialog: the texts and choices the user edits, filled from a saved
// connection for editing or starting from the blank form of a new one. The dialog itself (its fields,
// tests and save step) comes with the dialog; this is what opening it hands over.
#pragma once

#include <mb_engine/profile.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mb_ui::store {
struct ConnectionStore;
}  // namespace mb_ui::store

namespace mb_ui::connection_dialog {

// The transport a connection form edits; the simulator's endpoints are set in its own tab.
enum class TransportKind : std::uint8_t { SerialRtu, ModbusTcp, RtuOverTcp, Simulator };

struct SshSection {
    bool enabled = false;
    std::string host;
    std::string port = "22";
    std::string user;
    bool key_method = false;  // false: password
    std::string key_path;
    // Typed in the dialog, never filled from the saved connection: the secrets stay in the store.
    std::string password;
    std::string passphrase;
    bool password_saved = false;    // the store holds a password for this connection
    bool passphrase_saved = false;  // the store holds a key passphrase for this connection
    friend bool operator==(const SshSection&, const SshSection&) = default;
};

struct ConnectionForm {
    std::optional<std::string> id;  // kept so that saving replaces this connection
    std::string saved_name;         // the name it was saved under: the title names it while Name is edited
    std::string name;
    std::string site = "Bench";  // shown by name
    std::uint32_t colour = 0xfff07435;  // 0xAABBGGRR, the theme's accent
    std::uint32_t timeout_ms = 300;
    std::uint32_t interval_ms = 1000;
    std::optional<std::uint32_t> inter_frame_us;
    bool live_plant = false;
    bool read_only = false;
    bool readback = true;
    bool allow_broadcast = false;
    std::uint8_t retries = 1;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    std::string max_per_read = "64";
    std::vector<mb_engine::DeviceProfile> devices;
    std::optional<mb_engine::TransportProfile> transport;  // the saved transport, kept
    TransportKind transport_choice = TransportKind::SerialRtu;
    std::string serial_path;
    bool echo = false;
    std::uint32_t baud = 19200;
    std::string framing = "8E1";  // a preset, or the saved line's own framing ("7E1")
    std::string host;
    std::string port;
    SshSection ssh;
    std::string new_units = "10";  // read by the dialog for a new connection only
    std::string map_file;          // the first device's register map (new connection only)
    std::string device_name;       // the first device's name (new connection only)
    bool scan_ports = false;       // the dialog starts a serial-port scan when it opens
    friend bool operator==(const ConnectionForm&, const ConnectionForm&) = default;
};

// The four framing presets and their descriptions, in the order the dialog offers them.
inline constexpr std::pair<std::string_view, std::string_view> framing_presets[] = {
    {"8N1", "8 data bits, no parity, 1 stop bit"},
    {"8E1", "8 data bits, even parity, 1 stop bit (Modbus default)"},
    {"8O1", "8 data bits, odd parity, 1 stop bit"},
    {"8N2", "8 data bits, no parity, 2 stop bits"},
};

// The form of the saved connection `id`, or a new one's (in `site`, shown by name, when given), for
// the connection dialog; `sites` are (id, name) pairs.
ConnectionForm form_for(const store::ConnectionStore& store, const std::vector<std::pair<std::string, std::string>>& sites,
                        std::optional<std::string_view> id, std::optional<std::string_view> site);
SshSection ssh_section_from_profile(const std::optional<mb_engine::SshProfile>& ssh);
// "#rrggbb", white space around it ignored, read with full opacity as 0xAABBGGRR; anything else
// gives the accent.
std::uint32_t form_colour(std::string_view text);
// The form of a saved connection; `sites` are (id, name) pairs.
ConnectionForm form_from_profile(const mb_engine::ConnectionProfile& profile,
                                 const std::vector<std::pair<std::string, std::string>>& sites);
}  // namespace mb_ui::connection_dialog
