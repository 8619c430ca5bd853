/*
 * Runs the demo's connection dialog one frame at a time and applies its outcome to the connection
 * list. dialog_for fills the texts, draw_connection_dialog edits them in place and reports what
 * was pressed, and apply_presses must then act on those presses in the same frame. The list and
 * the counter of added connections belong to the caller and are reached through the references in
 * DialogTarget. An id in `editing` is what separates renaming from adding, from the title down to
 * the save.
 */
#include <halvex/demo/dialog.hpp>

#include <halvex/demo/demo_protocol.hpp>
#include <halvex/demo/views/plugin_path.hpp>
#include <halvex/protocol_segments.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/initials.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/dialog_frame.hpp>
#include <tessel_ui/form/field_rows.hpp>
#include <tessel_ui/form/line_text.hpp>
#include <tessel_ui/form/protocol_row.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace halvex::demo {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::Ui;

constexpr float dialog_width = 560;
constexpr float note_size = 12;
constexpr float address_size = 12.5f;  // the monospace size of the text fields

// The colours of added connections, taken in turn by the count of added ones.
constexpr std::array<std::string_view, 6> added_colours{"#4FA25A", "#3574F0", "#C9912C",
                                                        "#B4448F", "#1E9AA6", "#7B61D1"};

// MQTT leaves the switch and shares the last return, so a value outside the enum also gets the
// broker hint instead of running off the end.
std::string_view address_hint(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return "/dev/ttyUSB1 or plc-2.plant:502";
        case ProtocolKind::OpcUa: return "opc.tcp://scada-02.plant:4840";
        case ProtocolKind::Mqtt: break;
    }
    return "mqtts://broker-2.plant:8883";
}

// The first candidate that no connection of the same colour shows already, else the best one.
std::string free_initials(std::string_view name, std::string_view colour,
                          const std::vector<fixture::DemoConnection>& connections) {
    // The order of the candidates decides: the first free one wins, and the front one is the
    // fallback.
    const auto candidates = hvx_core::initials::candidates(name);
    for (const auto& candidate : candidates) {
        // Only a clash of both colour and initials counts. The colour ignores case, so "#4fa25a"
        // matches "#4FA25A", while the initials must be identical.
        const bool taken = std::any_of(connections.begin(), connections.end(), [&](const fixture::DemoConnection& c) {
            return hvx_core::ascii::iequal(c.colour, colour) && c.initials == candidate;
        });
        if (!taken) return candidate;
    }
    // With all candidates taken, duplicate initials are accepted. front() needs a list that is not
    // empty.
    return candidates.front();
}

// The list is built afresh for this call, so moving its first entry out leaves the fixture as it
// was. For Modbus that entry is "bench", for OPC UA "wtp", for MQTT "broker".
fixture::DemoConnection template_of(ProtocolKind kind) {
    auto list = fixture::connections_of(kind);
    if (list.empty()) return {};
    return std::move(list.front());
}

// The row works on the enum's number, which is turned back into a kind afterwards. It starts from
// `kind` in each frame, so another choice is seen for one frame only and has to be acted on at
// once.
void protocol_choice(Ui& ui, ProtocolKind kind, ProtocolKind& choice) {
    const auto segments = protocol_segments(SegmentGlyph::Hidden, [](ProtocolKind) { return true; });
    auto picked = std::to_underlying(kind);
    tessel_ui::form::protocol_row(ui, segments, picked, false);
    choice = ProtocolKind(picked);
}

void text_row(Ui& ui, std::string_view label, std::string& text, std::string_view hint, bool mono) {
    ui.vertical([&](Ui& column) {
        column.set_spacing({0, 6});
        tessel_ui::form::field_label(column, label);
        tessel_ui::form::input_with_problem(column, text, hint, mono, std::nullopt);
    });
}

// Editing changes only the name, so the address is shown as it stands rather than offered for edits
// that would be dropped.
void fixed_row(Ui& ui, std::string_view label, std::string_view text) {
    ui.vertical([&](Ui& column) {
        column.set_spacing({0, 6});
        tessel_ui::form::field_label(column, label);
        tessel_ui::form::line_text(column, text, tessel_ui::FontId::monospace(address_size),
                                   column.colours().text_secondary);
    });
}

}  // namespace

// Null gives a dialog without an id in `editing`, which makes it one for a new connection. The
// test for no endpoints is needed because front() on an empty vector is undefined.
DemoDialog dialog_for(const fixture::DemoConnection* connection) {
    if (!connection) return {};
    const std::string address = connection->endpoints.empty() ? std::string() : connection->endpoints.front().text;
    return DemoDialog{connection->name, address, connection->id};
}

std::string dialog_id(ProtocolKind kind) { return fmt::format("demo-connection-{}", std::to_underlying(kind)); }

// Trims just as apply_presses does, so the button and the save agree on which names are blank.
bool can_save(const DemoDialog& dialog) { return !hvx_core::unicode::trim(dialog.name).empty(); }

DialogPresses draw_connection_dialog(Ui& ui, ProtocolKind kind, DemoDialog& dialog) {
    namespace widgets = tessel_ui::widgets;
    DialogPresses presses;
    // The field defaults to Modbus. Without this line, an OPC UA dialog whose body was not drawn
    // would look to apply_presses like a switch to Modbus.
    presses.protocol = kind;
    const std::string id = dialog_id(kind);
    const std::string title = fmt::format("{} {} connection", dialog.editing ? "Edit" : "New", protocol_name(kind));
    const tessel_ui::chrome::DialogFrame frame{
        .id = id, .title = title, .icon = dialog.editing ? icons::pencil : icons::plus, .width = dialog_width};
    // Taken before the body edits the name, so the button follows a typed letter one frame later.
    // apply_presses tests the name again for that reason.
    const bool enabled = can_save(dialog);
    presses.close = tessel_ui::chrome::show_dialog(
        ui.ctx(), frame,
        [&](Ui& body) {
            protocol_choice(body, kind, presses.protocol);
            text_row(body, "Name", dialog.name, "Cold rooms, line B", false);
            if (dialog.editing)
                fixed_row(body, "Address", dialog.address);
            else
                text_row(body, "Address", dialog.address, address_hint(kind), true);
            widgets::paragraph(body,
                               fmt::format("Demo protocol: the full dialog (transport, security, guard) comes with {}.",
                                           plugin_path(kind)),
                               tessel_ui::FontId::proportional(note_size), body.colours().text_muted);
        },
        [&](Ui& footer) {
            const widgets::ButtonSpec primary{.label = dialog.editing ? "Save" : "Add connection",
                                              .kind = widgets::ButtonKind::Primary,
                                              .enabled = enabled};
            presses.primary = widgets::button(footer, primary).clicked_or_activated();
            presses.cancel = widgets::button(footer, {.label = "Cancel"}).clicked_or_activated();
        });
    return presses;
}

// The presses are tested in order: protocol, primary button, then Cancel or close. If the primary
// button and close arrive in one frame, the save wins.
std::optional<DemoDialog> apply_presses(const DialogPresses& presses, DemoDialog dialog, DialogTarget target,
                                        std::vector<PluginRequest>& requests) {
    if (presses.protocol != target.kind) {
        // The request carries only the kind, so a name and address already typed are dropped with
        // this dialog.
        requests.push_back(request::NewConnection{presses.protocol});
        return std::nullopt;
    }
    if (presses.primary) {
        const std::string_view name = hvx_core::unicode::trim(dialog.name);
        if (name.empty()) return std::nullopt;
        if (!dialog.editing) {
            requests.push_back(request::RevealConnection{add_connection(target, name, dialog.address)});
            return std::nullopt;
        }
        // A connection deleted while its dialog was open stays deleted; the address is not edited here.
        auto& all = target.connections;
        // Looked up by id in the frame of the save, since a pointer kept from when the dialog
        // opened could dangle after the vector grew or lost an entry.
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.id == *dialog.editing; });
        if (found != all.end()) {
            // Initials, colour and id stay as they were, even if the new name would give other
            // initials.
            found->name = std::string(name);
            requests.push_back(request::RevealConnection{found->id});
        }
        return std::nullopt;
    }
    if (presses.cancel || presses.close) return std::nullopt;
    return dialog;
}

std::string add_connection(DialogTarget target, std::string_view name, std::string_view address) {
    // Counted up before use, so the first connection gets 1 and the second colour, "#3574F0". The
    // sixth gives 6 % 6 = 0 and so the first colour.
    const std::uint64_t n = ++target.added;
    const std::string_view prefix = protocol_code(target.kind);
    // Fields not set below, such as the rows and the palette, keep the values of the canned
    // connection.
    fixture::DemoConnection added = template_of(target.kind);
    added.id = fmt::format("{}-new{}", hvx_core::ascii::lower(prefix), n);
    added.name = std::string(hvx_core::unicode::trim(name));
    added.colour = std::string(added_colours[n % added_colours.size()]);
    // Needs the final name and colour, and has to run before the push, or the new connection would
    // be compared with itself.
    added.initials = free_initials(added.name, added.colour, target.connections);
    added.site = "bench";
    // The typed address is kept as the status text. The endpoints are cleared so that the canned
    // connection's own address does not show.
    added.status = std::string(hvx_core::unicode::trim(address));
    added.endpoints.clear();
    added.live_plant = false;
    added.read_only = false;
    added.state = LinkState::NotConnected;
    // Copied first because the push moves `added` away, id included.
    std::string id = added.id;
    target.connections.push_back(std::move(added));
    return id;
}

}  // namespace halvex::demo
