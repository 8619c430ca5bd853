// The connection dialog's checks: typed text only, never the network, the store or the secrets.
// Every message is a fixed literal, so a check run allocates nothing for its texts.
#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/connection_dialog/endpoint_check.hpp>

#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <cstdint>
#include <limits>

namespace mb_ui::connection_dialog {
namespace {

// The result views point at literals like this one, so a message stays valid after the form's
// texts change.
constexpr std::string_view no_spaces = "No spaces in a host name.";
constexpr std::string_view port_range = "Port is 1\u2013" "65535.";

bool blank(std::string_view text) { return hvx_core::unicode::trim(text).empty(); }

// Trimming comes first, so only white space inside the text counts: " plc1 " passes and "plc 1" is
// refused. Bytes that aren't valid UTF-8 are stepped over; the loop relies on scalar_at giving a
// length above zero for them too.
bool has_space(std::string_view text) {
    const std::string_view t = hvx_core::unicode::trim(text);
    for (std::size_t at = 0; at < t.size();) {
        const auto s = hvx_core::utf8::scalar_at(t, at);
        if (s.valid && hvx_core::unicode::is_white_space(s.value)) return true;
        at += s.length;
    }
    return false;
}

// An optional "+" and ASCII digits (leading zeros allowed) whose value fits 32 bits.
std::optional<std::uint32_t> whole_number(std::string_view text) {
    std::string_view t = hvx_core::unicode::trim(text);
    // Just one sign is dropped: "+5" reads as 5, while the second sign of "++5" fails the digit
    // test below and a lone "+" leaves nothing to read.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char ch : t) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(ch - '0');
        // Checked after each digit, so the value is below 2^32 before the next multiplication and
        // the 64-bit sum can't overflow, however long the text is. 4294967295 is accepted,
        // 4294967296 is not.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return std::uint32_t(value);
}

// Both bounds are included. Blank, non-numeric and too large texts all give false, so a caller
// can't tell them apart.
bool in_range(std::string_view text, std::uint32_t low, std::uint32_t high) {
    const auto n = whole_number(text);
    return n && *n >= low && *n <= high;
}

// Puts the endpoint check's answers under the fields the caller names, so the device's own address
// and the SSH server share one rule. The list keeps only a view of `empty_host`, so pass a
// literal.
void check_host_and_port(std::vector<FieldMessage>& out, FieldId host_field, std::string_view host, FieldId port_field,
                         std::string_view port, std::string_view empty_host) {
    const EndpointMessages messages = check_endpoint(host, port, empty_host);
    if (messages.host) out.push_back({host_field, *messages.host});
    if (messages.port) out.push_back({port_field, *messages.port});
}

void check_ssh(std::vector<FieldMessage>& out, const SshSection& ssh) {
    check_host_and_port(out, FieldId::SshHost, ssh.host, FieldId::SshPort, ssh.port, "Enter the SSH server's address.");
    if (blank(ssh.user)) out.push_back({FieldId::SshUser, "Enter the SSH user name."});
    // Only the chosen method's field is checked; text left in the other one doesn't block a save.
    // An empty password passes when the store already holds one.
    if (ssh.key_method) {
        if (blank(ssh.key_path)) out.push_back({FieldId::SshKeyPath, "Enter the path of the private key file."});
    } else if (ssh.password.empty() && !ssh.password_saved) {
        // Not trimmed: a password of spaces is a password.
        out.push_back({FieldId::SshPassword, "Enter the SSH password."});
    }
}

void check_unit(std::vector<FieldMessage>& out, const ConnectionForm& form) {
    // A saved connection has an id and its devices already, so its unit text is ignored. For a new
    // one a blank unit is allowed too.
    if (form.id || blank(form.new_units)) return;
    const auto unit = whole_number(form.new_units);
    // The order matters: the later branches read the number, which exists only once this one has
    // failed. "10,11" stops here, 0 at the next branch, and 1 to 247 pass. 255 passes for Modbus
    // TCP alone; with RTU over TCP or a serial line it reaches the last message.
    if (!unit) out.push_back({FieldId::Unit, "A unit ID is a whole number, 1\u2013" "247."});
    else if (*unit == 0) out.push_back({FieldId::Unit, "0 is broadcast: it never replies, so it can't be polled as a device."});
    else if (*unit <= 247) return;
    // A device on its own IP address ignores the unit id, and 255 is the id such devices expect.
    else if (*unit == 255 && form.transport_choice == TransportKind::ModbusTcp) return;
    else out.push_back({FieldId::Unit, "248\u2013" "255 are reserved; device addresses are 1\u2013" "247."});
}

}  // namespace

EndpointMessages check_endpoint(std::string_view host, std::string_view port, std::string_view empty_host) {
    EndpointMessages out;
    // Blank is asked first because a host of nothing but spaces trims to empty, and has_space
    // would find no space in it.
    if (blank(host)) out.host = empty_host;
    else if (has_space(host)) out.host = no_spaces;
    // Judged apart from the host, so one call can report both. A blank port gets the range message
    // as well.
    if (!in_range(port, 1, 65535)) out.port = port_range;
    return out;
}

Section section_of(FieldId field) {
    switch (field) {
        case FieldId::Name: return Section::General;
        case FieldId::Host: case FieldId::Port: case FieldId::Unit: return Section::Endpoint;
        case FieldId::MaxPerRead: return Section::Advanced;
        // Takes the five SSH fields. A new FieldId without a case of its own would also show up
        // under the tunnel.
        default: return Section::SshTunnel;
    }
}

std::vector<FieldMessage> check_form(const ConnectionForm& form) {
    std::vector<FieldMessage> out;
    if (blank(form.name)) out.push_back({FieldId::Name, "Give the connection a name."});
    // Serial and simulator connections skip the network fields, even with stale text in them.
    if (form.transport_choice == TransportKind::ModbusTcp || form.transport_choice == TransportKind::RtuOverTcp) {
        check_host_and_port(out, FieldId::Host, form.host, FieldId::Port, form.port, "Enter the device's or converter's address.");
        if (form.ssh.enabled) check_ssh(out, form.ssh);
    }
    check_unit(out, form);
    // Runs for every transport, the simulator included.
    if (!in_range(form.max_per_read, 1, 125))
        out.push_back({FieldId::MaxPerRead, "1\u2013" "125: a single FC03/FC04 read can't return more than 125 registers."});
    return out;
}

}  // namespace mb_ui::connection_dialog
