/*
 * Builds the form that the connection dialog edits, either from a saved profile or from the form's
 * defaults. form_for looks the connection up and hands a found one to form_from_profile, which
 * copies the common settings and then lets the stored transport decide which address, line and SSH
 * fields are filled. Ports and the read limit become text because the user types them and the
 * dialog's checks parse them again. No secret is copied, only flags that one is saved.
 */
#include <mb_ui/connection_dialog/form.hpp>
#include <mb_ui/store/connection_store.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <charconv>

namespace mb_ui::connection_dialog {
namespace {


// An id missing from the list is shown as it is, so the site field still says something.
std::string site_name(const std::vector<std::pair<std::string, std::string>>& sites, const std::string& id) {
    auto it = std::find_if(sites.begin(), sites.end(), [&](const auto& s) { return s.first == id; });
    return it == sites.end() ? id : it->second;
}

void take_line(ConnectionForm& form, const mb_core::LineSettings& line) {
    form.baud = line.baud;
    // The saved framing as it stands, preset or not: saving the form unchanged keeps the line.
    form.framing = line.fmt();
}

}  // namespace

// Without a tunnel the result is the default section: disabled, port 22.
SshSection ssh_section_from_profile(const std::optional<mb_engine::SshProfile>& ssh) {
    SshSection out;
    if (!ssh) return out;
    out.enabled = true;
    out.host = ssh->host;
    out.port = std::to_string(ssh->port);
    out.user = ssh->user;
    if (const auto* key = std::get_if<mb_engine::SshAuth::Key>(&ssh->auth.value)) {
        out.key_method = true;
        out.key_path = key->path;
        // Both saved flags follow from the kind of login in the profile; the secret store isn't
        // asked here.
        out.passphrase_saved = true;
    } else {
        out.password_saved = true;
    }
    return out;
}

std::uint32_t form_colour(std::string_view text) {
    constexpr std::uint32_t accent = 0xfff07435;
    text = hvx_core::unicode::trim(text);
    // The exact length also keeps the reads up to the seventh character within the text.
    if (text.size() != 7 || text[0] != '#') return accent;
    std::uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
    // from_chars stops without an error at the first character that isn't a hex digit, so
    // "#12xz56" would pass as 0x12 if the end weren't compared.
    if (error != std::errc{} || end != text.data() + 7) return accent;
    const std::uint32_t r = rgb >> 16 & 0xff, g = rgb >> 8 & 0xff, b = rgb & 0xff;
    // Red and blue change places: "#3574f0" splits into 35, 74 and f0 and becomes 0xfff07435,
    // which is the accent itself.
    return 0xff000000u | b << 16 | g << 8 | r;
}

ConnectionForm form_from_profile(const mb_engine::ConnectionProfile& p,
                                 const std::vector<std::pair<std::string, std::string>>& sites) {
    ConnectionForm f;
    // A set id marks the form as an edit; the unit check, for one, is skipped because of it.
    f.id = p.id;
    f.saved_name = p.name;
    f.name = p.name;
    f.site = site_name(sites, p.site);
    f.colour = form_colour(p.color);
    f.timeout_ms = p.timeout_ms;
    f.interval_ms = p.interval_ms;
    f.inter_frame_us = p.inter_frame_us;
    f.live_plant = p.live_plant;
    f.read_only = p.read_only;
    f.readback = p.readback;
    f.allow_broadcast = p.allow_broadcast;
    f.retries = p.retries;
    f.notation = p.notation;
    f.max_per_read = std::to_string(p.max_per_read);
    f.devices = p.devices;
    f.transport = p.transport;
    // Removes the default "10", which is meant for a new connection's first device.
    f.new_units.clear();
    // Only the fields of the stored transport are filled; the others keep their defaults. The last
    // branch takes whatever the first three don't, so a new transport type would appear as a
    // simulator until it gets its own branch.
    std::visit(
        [&](const auto& t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, mb_engine::RtuTransport>) {
                f.transport_choice = TransportKind::SerialRtu;
                f.serial_path = t.path;
                f.echo = t.echo;
                take_line(f, t.line);
            } else if constexpr (std::is_same_v<T, mb_engine::TcpTransport>) {
                f.transport_choice = TransportKind::ModbusTcp;
                f.host = t.host;
                f.port = std::to_string(t.port);
                f.ssh = ssh_section_from_profile(t.ssh);
            } else if constexpr (std::is_same_v<T, mb_engine::RtuOverTcpTransport>) {
                f.transport_choice = TransportKind::RtuOverTcp;
                f.host = t.host;
                f.port = std::to_string(t.port);
                f.ssh = ssh_section_from_profile(t.ssh);
                take_line(f, t.line);
            } else {
                f.transport_choice = TransportKind::Simulator;
                // A simulator without a line keeps the default 19200 baud, 8E1.
                if (t.line) take_line(f, *t.line);
            }
        },
        p.transport.value);
    return f;
}

ConnectionForm form_for(const store::ConnectionStore& store, const std::vector<std::pair<std::string, std::string>>& sites,
                        std::optional<std::string_view> id, std::optional<std::string_view> site) {
    // Null when no id was given or the store doesn't know it. Both cases go on as a new
    // connection, and `site` counts only then; a saved connection brings its own.
    const auto* saved = id ? store.saved(*id) : nullptr;
    ConnectionForm form;
    if (saved) {
        form = form_from_profile(*saved, sites);
    } else if (site) {
        form.site = site_name(sites, std::string(*site));
    }
    return form;
}

}  // namespace mb_ui::connection_dialog
