// The connection dialog's transport section: the serial port list with the line and timing of a
// serial bus, the host and port of a TCP device or converter, the simulator's endpoints, and the
// first device of a new connection.
#include <mb_ui/connection_dialog/sections.hpp>
#include <mb_ui/connection_dialog/transport.hpp>
#include <mb_ui/connection_dialog/widgets.hpp>

#include <mb_ui/plugin/view_ctx.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace mb_ui::connection_dialog {
namespace {

namespace icons = tessel_ui::icons;
namespace seg = tessel_ui::widgets::seg;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Sense;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// Shortens "/dev/ttyUSB0" to "ttyUSB0"; a name without the prefix, such as "COM3", comes back
// unchanged. The result is a view into the argument and must not outlive it.
std::string_view without_dev(std::string_view device) {
    while (device.starts_with("/dev/")) device.remove_prefix(5);
    return device;
}

// A name that is safe to paste into a root shell command.
bool plain_name(std::string_view name) {
    // The empty check is needed because `all_of` is true for an empty range. Spaces, quotes,
    // slashes, `$` and `;` all fail the test, as does every non-ASCII byte.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
    });
}

void port_row(Ui& ui, NewConnDialog& dialog, const SerialPortEntry& port, std::size_t index, const mb_engine::ConnectionProfile* user) {
    const auto& c = ui.colours();
    // The row index goes into the id, so rows keep separate ids even when two ports carry the same
    // text.
    const auto r = ui.allocate({ui.available_width(), 50}, Sense::Click, "nc-port" + std::to_string(index));
    const bool selected = dialog.form.serial_path == port.path || dialog.form.serial_path == port.device;
    // The form may hold either the path or the device node, so both count as selected. A click on
    // the selected row changes nothing and keeps the last test result; choosing another port
    // clears it, because it was about the old one.
    if (r.clicked_or_activated() && !selected) {
        dialog.form.serial_path = port.path;
        dialog.test = {};
    }
    // Space and clicks are dealt with above, so a row scrolled out of view still takes its 50
    // units and the list keeps its height.
    if (!r.visible) return;
    const auto painter = ui.painter();
    if (selected) painter.rect_filled(r.rect, 6, c.selection);
    else if (r.hovered) painter.rect_filled(r.rect, 6, c.hover);
    // The pill is drawn before the title because its left edge limits the title's width. With a
    // row from 0 to 400 and a pill 90 wide, the pill spans 300 to 390, `right` becomes 290 and the
    // title gets 290 - 12 = 278. Only one pill is shown, and being in use by another connection
    // comes before a missing permission.
    float right = r.rect.max.x - 10;
    if (user)
        right = status_pill(ui, connection_dot(user->color), fmt::format("in use by {}", user->name), c.text_secondary, std::nullopt, right,
                            r.rect.centre().y) - 10;
    else if (port.no_access)
        right = status_pill(ui, PillMark(std::string_view(icons::lock)), "permission denied", c.bad, c.bad.multiply(0.12f), right,
                            r.rect.centre().y) - 10;
    const float x = r.rect.min.x + 12;
    auto title = TextJob::simple(port.path, FontId::proportional(12), c.text, right - x);
    title.wrap.max_rows = 1;
    painter.galley({x, r.rect.min.y + 8}, *ui.fonts().layout(title), c.text);
    std::string detail = fmt::format("\u2192 {} \u00B7 {}", without_dev(port.device), port.label);
    if (port.usb_id) detail += fmt::format(" \u00B7 {}", *port.usb_id);
    if (port.manufacturer) detail += fmt::format(" \u00B7 {}", *port.manufacturer);
    // A missing serial number is mentioned only for ports with a USB id; for others its absence
    // says nothing.
    if (port.serial_number) detail += fmt::format(" \u00B7 SN {}", *port.serial_number);
    else if (port.usb_id) detail += " \u00B7 no serial number";
    auto line = TextJob::simple(detail, FontId::proportional(11), c.text_muted, r.rect.max.x - 10 - x);
    line.wrap.max_rows = 1;
    painter.galley({x, r.rect.min.y + 27}, *ui.fonts().layout(line), c.text_muted);
}

// Rebuilds the list on each call from the scan results and the form. The rows and the path field
// both write `form.serial_path`, and the hints and notices below them read it afterwards, so they
// already follow an edit made in this call.
void port_list(Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view) {
    const auto& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        field_label(row, "Port");
        row.right_to_left([&](Ui& rtl) {
            tessel_ui::widgets::ButtonSpec spec;
            spec.label = "Rescan";
            spec.icon = icons::refresh_cw;
            spec.small = true;
            spec.kind = tessel_ui::widgets::ButtonKind::Quiet;
            // Disabled while a scan is under way, so the button cannot start a second one on top
            // of it.
            spec.enabled = !dialog.port_scan;
            if (tessel_ui::widgets::button(rtl, spec).clicked_or_activated()) {
                dialog.announce_scan = true;
                start_port_scan(dialog);
            }
        });
    });
    // Empty for a new connection, which `port_user` takes as "skip nobody". For a saved one it
    // stops the connection from being reported as the user of its own port.
    const std::string saved_id = dialog.form.id.value_or("");
    std::vector<SerialPortEntry> rows;
    // A stored path that is not plugged in stays on the list, first.
    const std::string& path = dialog.form.serial_path;
    const bool listed = std::any_of(dialog.ports.begin(), dialog.ports.end(), [&](const auto& p) { return p.path == path || p.device == path; });
    // Needs a form id, so a half-typed path in a new connection adds no row.
    if (!path.empty() && !listed && dialog.form.id) {
        SerialPortEntry added;
        added.path = path;
        added.device = path;
        // Being absent from `ports` proves something only after a finished scan. Before the first
        // one ends, or during a rescan, the row just says "saved".
        added.label = dialog.scanned && !dialog.port_scan ? "not connected now" : "saved";
        rows.push_back(std::move(added));
    }
    rows.insert(rows.end(), dialog.ports.begin(), dialog.ports.end());
    if (rows.empty()) {
        // A running scan hides the error of the previous one, and an error is shown in preference
        // to the plain "none found" text.
        const std::string text = dialog.port_scan ? std::string("Scanning serial ports\u2026")
                                 : dialog.scan_error ? fmt::format("Could not list serial ports: {}", *dialog.scan_error)
                                                     : std::string("No serial ports found. Plug in the adapter and press Rescan.");
        const auto g = ui.fonts().layout(TextJob::simple(text, FontId::proportional(12), c.text_muted));
        const auto r = ui.allocate({ui.available_width(), 40}, Sense::Hover, "nc-ports-empty");
        if (r.visible) ui.painter().galley({r.rect.min.x + 12, r.rect.centre().y - g->size.y / 2}, *g, c.text_muted);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) port_row(ui, dialog, rows[i], i, port_user(view.store().connections, rows[i], saved_id));
    if (text_field(ui, "Port path", dialog.form.serial_path, "/dev/serial/by-id/\u2026", true, std::nullopt)) dialog.test = {};
    hint_line(ui, icons::info,
              "The profile saves the stable `/dev/serial/by-id/\u2026` path, which survives replugging and reboots; `ttyUSB0` can change order.");
    hint_line(ui, icons::circle_dot,
              "On macOS only `/dev/cu.*` is listed (never tty.*, which waits for carrier). On Windows, COM10 and above are opened as "
              "`\\\\.\\COM10` for you.");
    // Points into `dialog.ports`, not `rows`: the row added for an absent port has no USB or
    // permission data, so the hints that need a chosen port stay away for it. The pointer is good
    // only until `ports` changes.
    const SerialPortEntry* chosen = nullptr;
    for (const auto& p : dialog.ports)
        if (p.path == path || p.device == path) chosen = &p;
    if (chosen && chosen->usb_id && !chosen->serial_number)
        hint_line(ui, icons::alert_triangle,
                  fmt::format("This adapter has no serial number: a second {} would get the same by-id name. Use `/dev/serial/by-path/\u2026` if you plug in two.",
                              chosen->label));
    if (chosen)
        if (const auto* user = port_user(view.store().connections, *chosen, saved_id))
            hint_line(ui, icons::plug,
                      fmt::format("Already open by **{}**. This profile shares its bus scheduler, so requests from both never collide on the line.", user->name));
    // Two sources lead to the same notice: the scan's `no_access` flag, and the last test's
    // outcome. The second also covers a path typed by hand that no scan listed, and the title then
    // falls back to that path.
    const auto* done = std::get_if<TestRun::Done>(&dialog.test.state);
    if ((chosen && chosen->no_access) || (done && done->outcome.permission_denied))
        notice(ui, true, icons::x_circle, fmt::format("Permission denied opening {}", chosen ? chosen->device : path),
               "Your user isn't in the group that owns the serial device. Run this once, then log out and back in:",
               {"sudo usermod -aG dialout $USER", "On Arch the group is `uucp`: `sudo usermod -aG uucp $USER`", &view});
    // Unknown and 1 ms both need no notice. The bound also keeps the unsigned `ms - 1` below from
    // wrapping at 0. For a timer of 16 the text says replies are held up to 16 ms and about 15 ms
    // is added.
    if (chosen && chosen->latency_timer_ms && *chosen->latency_timer_ms > 1) {
        const std::string_view name = without_dev(chosen->device);
        const std::uint32_t ms = *chosen->latency_timer_ms;
        // The device name comes from the system: it goes into a root command only when it is plain.
        const bool plain = plain_name(name);
        // The sentence ends in a colon only when a command follows it. For "ttyUSB0" the command
        // is shown; for a name with a space it stays empty, and `notice` then draws the body and
        // footnote without a command box.
        const std::string body =
            fmt::format("The adapter holds each reply up to {} ms before passing it on, adding ~{} ms to every transaction. 1 ms is safe on FTDI{}",
                        ms, ms - 1, plain ? ":" : ".");
        const std::string command = plain ? fmt::format("echo 1 | sudo tee /sys/bus/usb-serial/devices/{}/latency_timer", name) : std::string();
        notice(ui, false, icons::info, fmt::format("FTDI latency timer is {} ms on {}", ms, name), body,
               {command, "Resets on replug; a udev rule keeps it.", &view});
    }
}

void timing_row(Ui& ui, NewConnDialog& dialog, std::span<const std::uint32_t> presets, std::string_view timeout_hint,
                std::optional<std::string_view> gap_hint) {
    // The column lambdas capture by reference, so `two_columns` has to run them before it returns.
    // Without `gap_hint` the second column is an empty `std::function`; both branches name that
    // type because a conditional expression needs a common one.
    two_columns(
        ui, "nc-timing",
        [&](Ui& col) {
            field_label(col, "Response timeout");
            timeout_choice(col, dialog, presets);
            hint_line(col, icons::info, timeout_hint);
        },
        gap_hint ? std::function<void(Ui&)>([&](Ui& col) {
            field_label(col, "Inter-frame delay");
            inter_frame_choice(col, dialog.form);
            hint_line(col, icons::info, *gap_hint);
        })
                 : std::function<void(Ui&)>());
}

// Serves both Modbus TCP and RTU over TCP. The `rtu` flag adds what only a converter has: the
// explanation, the line settings and the inter-frame delay.
void network_layout(Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view) {
    auto& f = dialog.form;
    const bool rtu = f.transport_choice == TransportKind::RtuOverTcp;
    if (rtu)
        notice(ui, false, icons::info, "RTU over TCP",
               "Halvex sends RTU frames, unit ID and CRC included, over a plain TCP socket; the serial-to-Ethernet converter puts them on its "
               "RS-485 line unchanged. Set the converter to raw TCP server mode, not Modbus TCP gateway mode.");
    two_columns(
        ui, "nc-endpoint",
        [&](Ui& col) {
            // An edit makes both the field's messages and the last test result stale. They are
            // cleared after `text_field` returns, since it still draws the message text taken from
            // `dialog.messages`.
            if (text_field(col, "Host", f.host, rtu ? "10.20.4.15" : "192.168.50.10", true, first_message(dialog, FieldId::Host))) {
                drop_messages(dialog, FieldId::Host);
                dialog.test = {};
            }
        },
        [&](Ui& col) {
            if (text_field(col, "Port", f.port, rtu ? "4001" : "502", true, first_message(dialog, FieldId::Port))) {
                drop_messages(dialog, FieldId::Port);
                dialog.test = {};
            }
        },
        140.0f);
    if (rtu) {
        section_heading(ui, "Line behind the converter");
        line_settings(ui, dialog, true);
    }
    static constexpr std::array<std::uint32_t, 6> network = {200, 300, 500, 1000, 2000, 5000};
    timing_row(ui, dialog, network,
               rtu ? "Includes the network hop and the serial reply behind the converter." : "Time to wait for the reply on an open socket.",
               rtu ? std::optional<std::string_view>("Silence the converter keeps between frames on its RS-485 side.") : std::nullopt);
    devices_section(ui, view.store().maps, dialog, false);
}

void serial_layout(Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view) {
    port_list(ui, dialog, view);
    section_heading(ui, "Line settings");
    line_settings(ui, dialog, false);
    // These choices start and end lower than the network ones. A saved timeout that is not among
    // them is still offered, because `timeout_choice` adds it.
    static constexpr std::array<std::uint32_t, 6> serial = {100, 200, 300, 500, 1000, 2000};
    timing_row(ui, dialog, serial, "A silent unit costs this much bus time on every try.",
               "Older controllers sometimes need a longer gap than t3.5.");
    tessel_ui::widgets::switch_::show(ui, dialog.form.echo, "Discard echo",
                                      "For half-duplex adapters that hear their own request: drop the bytes we just sent before reading the reply.");
    devices_section(ui, view.store().maps, dialog, true);
}

// Where the simulator serves while it runs; a new connection, a simulator that is stopped, or a side
// it does not serve shows the default of that side.
void simulator_notice(Ui& ui, const NewConnDialog& dialog, plugin::ViewCtx& view) {
    std::string rtu = "a virtual serial pair", tcp = "localhost";
    // The addresses are copied out inside the callback, so nothing drawn afterwards refers to the
    // live state. RTU and TCP are replaced separately: a simulator serving only TCP still shows
    // the default text for RTU.
    if (dialog.form.id)
        view.read_state([&](const mb_engine::shared::EngineState& live) {
            const auto* c = live.connection(*dialog.form.id);
            const auto* serving = c ? std::get_if<mb_engine::conn::ConnState::Serving>(&c->state.value) : nullptr;
            if (!serving) return;
            if (serving->serial_path) rtu = *serving->serial_path;
            if (serving->tcp_address) tcp = *serving->tcp_address;
        });
    notice(ui, false, icons::flask_conical, "Simulator endpoints",
           fmt::format("RTU on `{}` and TCP on `{}`. Change them in the Simulator tab.", rtu, tcp));
}

}  // namespace

// A profile may have stored the stable path or the device node, so both are compared. Connections
// with any other transport than `RtuTransport` are passed over. The result points into
// `connections` and is valid only while that vector stays unchanged; null means the port is free
// of other profiles.
const mb_engine::ConnectionProfile* port_user(const std::vector<mb_engine::ConnectionProfile>& connections, const SerialPortEntry& port,
                                              std::string_view skip_id) {
    for (const auto& c : connections) {
        if (!skip_id.empty() && c.id == skip_id) continue;
        const auto* rtu = std::get_if<mb_engine::RtuTransport>(&c.transport.value);
        if (rtu && (rtu->path == port.path || rtu->path == port.device)) return &c;
    }
    return nullptr;
}

std::string auto_gap_label(std::uint32_t baud, std::string_view framing) {
    if (baud > 19200) return "t3.5 (auto: 1.75 ms, fixed above 19200)";
    const auto line = mb_core::LineSettings::parse(baud, framing);
    std::uint32_t us = 1750;
    // 3.5 characters of 11 bits, in microseconds, give 3.5 * 11 * 1,000,000 = 38,500,000 divided
    // by the baud rate. At 9600 that is 4010 us, shown as 4.0 ms; at 19200 it is 2005 us, shown as
    // 2.0 ms. The divisor is at least 1, so a baud rate of 0 does not divide by zero. A line that
    // does not parse still gets the calculated value.
    if (!line || line->baud <= 19200) us = std::uint32_t(std::min(4294967295.0, std::round(38'500'000.0 / std::max<std::uint32_t>(baud, 1))));
    return fmt::format("t3.5 (auto: {:.1f} ms at {} {}, 1.75 ms above 19200)", us / 1000.0, baud, framing);
}

std::string fixed_gap_label(std::uint32_t us) {
    // Whole milliseconds lose their decimals, so 5000 gives "5 ms"; anything else gets two places,
    // so 12340 gives "12.34 ms".
    if (us % 1000 == 0) return fmt::format("{} ms", us / 1000);
    return fmt::format("{:.2f} ms", us / 1000.0);
}

// The port and the converter share the same two form fields, `baud` and `framing`; the flag
// changes only the layout id and the extra hint. A change to either field clears the test result.
void line_settings(Ui& ui, NewConnDialog& dialog, bool converter) {
    auto& f = dialog.form;
    two_columns(
        ui, converter ? "nc-line-conv" : "nc-line",
        [&](Ui& col) {
            field_label(col, "Baud rate");
            const std::vector<std::string> bauds = {"9600", "19200", "38400", "57600", "115200"};
            // A saved rate outside the list, such as 4800, matches no option and is left alone
            // until the user picks one. `stoul` only sees texts from the list above, so it cannot
            // throw.
            if (const auto picked = choice_box(col, "nc-baud", std::to_string(f.baud), bauds)) {
                f.baud = std::uint32_t(std::stoul(bauds[*picked]));
                dialog.test = {};
            }
            if (converter) hint_line(col, icons::info, "The converter's RS-485 side; used for timing and the expected reply time.");
        },
        [&](Ui& col) {
            field_label(col, "Framing");
            std::vector<seg::Segment<std::string>> segments;
            for (const auto& [preset, description] : framing_presets)
                segments.push_back({std::string(preset), std::nullopt, std::nullopt, std::string(description), std::string(preset), true});
            // A saved line outside the presets keeps its framing as a segment of its own.
            const bool preset = std::any_of(std::begin(framing_presets), std::end(framing_presets), [&](const auto& p) { return p.first == f.framing; });
            if (!preset) segments.push_back({f.framing, std::nullopt, std::nullopt, std::string("the saved line"), f.framing, true});
            // The control writes into a copy, so comparing it with the form shows whether the user
            // changed the framing.
            std::string chosen = f.framing;
            seg::show<std::string>(col, segments, chosen);
            if (chosen != f.framing) {
                f.framing = chosen;
                dialog.test = {};
            }
            // Stays empty for a framing outside the presets. The line below still takes its 14
            // units, so the layout does not jump between framings.
            std::string_view description;
            for (const auto& [p, d] : framing_presets)
                if (p == f.framing) description = d;
            auto job = TextJob::simple(description, FontId::proportional(11), col.colours().text_muted, col.available_width());
            job.wrap.max_rows = 1;
            const auto g = col.fonts().layout(job);
            const auto r = col.allocate({col.available_width(), 14}, Sense::Hover);
            if (r.visible) col.painter().galley(r.rect.min, *g, col.colours().text_muted);
        });
}

void timeout_choice(Ui& ui, NewConnDialog& dialog, std::span<const std::uint32_t> presets) {
    std::vector<std::uint32_t> values(presets.begin(), presets.end());
    // A saved timeout that is no preset joins the list in order: 750 lands between 500 and 1000.
    // The current value is therefore always among the options, and `texts` is built afterwards so
    // that one index fits both lists.
    if (std::find(values.begin(), values.end(), dialog.form.timeout_ms) == values.end()) {
        values.push_back(dialog.form.timeout_ms);
        std::sort(values.begin(), values.end());
    }
    std::vector<std::string> texts;
    for (auto v : values) texts.push_back(fmt::format("{} ms", v));
    if (const auto picked = choice_box(ui, "nc-timeout", fmt::format("{} ms", dialog.form.timeout_ms), texts)) {
        dialog.form.timeout_ms = values[*picked];
        dialog.test = {};
    }
}

void inter_frame_choice(Ui& ui, ConnectionForm& form) {
    // `nullopt` stands for the automatic gap and comes first. A saved gap outside the fixed values
    // is appended at the end, which guarantees that the search for `at` below finds an entry. The
    // automatic label is worked out from the form's baud rate on each call, so it follows a change
    // of line settings.
    std::vector<std::optional<std::uint32_t>> values = {std::nullopt, 5000u, 10000u, 20000u};
    if (form.inter_frame_us && std::find(values.begin(), values.end(), form.inter_frame_us) == values.end()) values.push_back(form.inter_frame_us);
    std::vector<std::string> texts;
    for (const auto& v : values) texts.push_back(v ? fixed_gap_label(*v) : auto_gap_label(form.baud, form.framing));
    const std::size_t at = std::size_t(std::find(values.begin(), values.end(), form.inter_frame_us) - values.begin());
    if (const auto picked = choice_box(ui, "nc-gap", texts[at], texts)) form.inter_frame_us = values[*picked];
}

void devices_section(Ui& ui, const std::map<std::string, store::MapEntry>& maps, NewConnDialog& dialog, bool serial) {
    auto& f = dialog.form;
    const auto& c = ui.colours();
    // A form with an id is a saved connection: its units are only listed here, and the input
    // fields below are for a new one.
    if (f.id) {
        section_heading(ui, "Devices");
        std::vector<std::string> units;
        for (const auto& d : f.devices) units.push_back(std::to_string(d.unit));
        // Looks at the stored transport, not at the dialog's current choice. Without one, or with
        // any type but `TcpTransport`, the text points to the Bus tab.
        const bool tcp = f.transport && std::holds_alternative<mb_engine::TcpTransport>(f.transport->value);
        const std::string text = fmt::format("{} {} on this connection: `{}`. Add or remove them in the {} tab.", f.devices.size(),
                                             f.devices.size() == 1 ? "unit" : "units", units.empty() ? "none" : fmt::format("{}", fmt::join(units, ", ")),
                                             tcp ? "Devices" : "Bus");
        const auto g = ui.fonts().layout(hint_text(text, 12, c.text_secondary, c.text, ui.available_width()));
        const auto r = ui.allocate(g->size, Sense::Hover, "nc-devices-note");
        if (r.visible) ui.painter().galley(r.rect.min, *g, c.text_secondary);
        return;
    }
    section_heading(ui, serial ? "First device" : "Unit ID", true);
    std::vector<std::string> names;
    for (const auto& [name, _] : maps) names.push_back(name);  // the map is ordered by name
    // Drawing the section already fills in the first map by name, so a new connection has one
    // without the user opening the box. With no map files the field stays empty and the box has
    // nothing to pick.
    if (f.map_file.empty() && !names.empty()) f.map_file = names.front();
    two_columns(
        ui, "nc-device",
        [&](Ui& col) {
            const bool tcp = f.transport_choice == TransportKind::ModbusTcp;
            if (text_field(col, serial ? "Unit ID" : "Default unit ID", f.new_units, tcp ? "1\u2013" "247, or 255" : "1\u2013" "247", true,
                           first_message(dialog, FieldId::Unit))) {
                drop_messages(dialog, FieldId::Unit);
                dialog.test = {};
            }
        },
        [&](Ui& col) {
            field_label(col, "Register map");
            if (const auto picked = choice_box(col, "nc-map", f.map_file.empty() ? "No map files" : f.map_file, names)) f.map_file = names[*picked];
        });
    // The chosen map's title serves as the example name. An entry that holds no map, a null
    // pointer or an empty title keeps the fixed text. It is only a placeholder: `device_name`
    // stays empty until the user types.
    std::string placeholder = "Cold room 1 controller";
    if (auto it = maps.find(f.map_file); it != maps.end())
        if (const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&it->second); map && *map && !(*map)->title.empty())
            placeholder = (*map)->title;
    (void)text_field(ui, "Device name", f.device_name, placeholder, false, std::nullopt);
    const std::string_view hint =
        f.transport_choice == TransportKind::ModbusTcp ? "Goes in the MBAP header. A device on its own IP usually ignores it (1 or 255 are common); a gateway routes by it to the serial device with that address."
        : f.transport_choice == TransportKind::RtuOverTcp ? "Unit IDs are real RS-485 addresses behind the converter: 1\u2013" "247. Test connection opens the socket; the engine probes this unit once connected."
                                  : "Leave it empty to add devices later or find them with Scan.";
    hint_line(ui, icons::info, hint);
}

void transport_section(Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view) {
    switch (dialog.form.transport_choice) {
        case TransportKind::SerialRtu: serial_layout(ui, dialog, view); break;
        case TransportKind::Simulator: simulator_notice(ui, dialog, view); break;
        // Takes both TCP kinds. A newly added transport kind would also land in the network
        // layout, without a compiler warning.
        default: network_layout(ui, dialog, view); break;
    }
}

}  // namespace mb_ui::connection_dialog
