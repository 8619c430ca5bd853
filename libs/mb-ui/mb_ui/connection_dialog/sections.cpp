// The connection dialog's page frame (the protocol row and the save error on top of every page) and the pages that are
// plain lists of fields: General, SSH tunnel, Safety and Advanced.
#include <mb_ui/connection_dialog/sections.hpp>
#include <mb_ui/connection_dialog/widgets.hpp>

#include <mb_ui/plugin/view_ctx.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/detail/edit_text.hpp>
#include <tessel_ui/widgets/field_frame.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace mb_ui::connection_dialog {
namespace {

namespace icons = tessel_ui::icons;
namespace seg = tessel_ui::widgets::seg;
using tessel_ui::Ui;
using hvx_core::unicode::trim;

// Draws the dialog's pages and applies each edit straight to `dialog.form` while drawing.
// `section_page` lays out the frame, picks the page for `dialog.section` and reports its height.
// An edit also drops the messages of the field it touched, and a change of the tunnel or the
// transport clears the last test result, so neither outlives the values it described. When the
// form is checked, `apply_checks` fills the messages again and opens the page of the first one.
// The texts below are indexed by the transport's enum value, so their order must follow that enum.
constexpr std::array<std::string_view, 3> transport_blurbs = {
    "A USB or built-in RS-485 adapter on this computer. One master per bus; every device on it shares the line and answers in turn.",
    "MBAP header, no CRC, port 502. The TCP/IP stack does the framing; there is no shared bus timing.",
    "RTU frames, CRC included, sent raw over a TCP socket to a serial-to-Ethernet converter. Not Modbus TCP: no MBAP header.",
};

// `switch_transport` recognises an untouched timeout by comparing it with these same three values,
// so a change here must be made there as well.
std::uint32_t default_timeout(TransportKind kind) {
    return kind == TransportKind::ModbusTcp ? 1000 : kind == TransportKind::RtuOverTcp ? 500 : 300;
}

// The site values of the saved connections and of the connections the engine has loaded.
std::vector<std::string> connection_sites(const plugin::ViewCtx& view) {
    std::vector<std::string> values;
    for (const auto& p : view.store().connections) values.push_back(p.site);
    // The site names are copied inside the callback, so nothing refers to the engine's state after
    // it returns. A connection that is both saved and loaded adds its site twice; `site_choices`
    // removes the repeats.
    view.read_state([&](const mb_engine::shared::EngineState& live) {
        for (const auto& c : live.connections) values.push_back(c.profile.site);
    });
    return values;
}

// A free text field with a chevron at its right end that opens the list of known sites.
void site_field(Ui& ui, std::string& site, std::span<const std::string> choices) {
    const auto& c = ui.colours();
    const tessel_ui::IdScope scope("Site");
    field_label(ui, "Site");
    const auto outer = ui.allocate({ui.available_width(), 32}, tessel_ui::Sense::Hover, "nc-site");
    // The whole field was allocated first, and the text editor and the chevron lie on top of it.
    // Without this call the field's own area would keep the pointer from them.
    tessel_ui::let_later_items_take_pointer();
    // Holds the frame's place in the drawing order. The frame is drawn into it after the editor
    // has run, because its look depends on whether the editor has the focus.
    tessel_ui::widgets::ShapeSlot slot(ui);
    const tessel_ui::widgets::detail::EditStyle style{tessel_ui::FontId::proportional(13), c.text, c.text_muted};
    // The right 30 units are left out of the text area and belong to the chevron, so a click there
    // opens the list and does not place the caret.
    const tessel_ui::Rect area({outer.rect.min.x + 10, outer.rect.min.y + 1}, {outer.rect.max.x - 30, outer.rect.max.y - 1});
    const auto r = tessel_ui::widgets::detail::edit_text(ui, ui.make_id("nc-site-edit"), area, site, "Bench", style);
    const tessel_ui::Rect zone({outer.rect.max.x - 30, outer.rect.min.y}, outer.rect.max);
    const auto chevron = ui.interact(zone, "nc-site-chevron", tessel_ui::Sense::Click);
    tessel_ui::widgets::field_frame(ui, slot, outer.rect, c, r.has_focus, false);
    ui.painter().glyph(zone.centre(), 16, icons::chevron_down, c.text_muted);
    const ImGuiID list = ui.make_id("nc-site-list");
    (void)tessel_ui::popup::toggle(ui, chevron, list);
    tessel_ui::popup::show_at(ui, list, {outer.rect.min.x, outer.rect.max.y + tessel_ui::popup::menu_gap}, tessel_ui::popup::frame(c),
                              [&](Ui& menu) {
                                  tessel_ui::widgets::caption(menu, "Sites");
                                  for (std::size_t i = 0; i < choices.size(); ++i) {
                                      // Rows are identified by their index, because two choices
                                      // can have the same text and would otherwise share an id.
                                      const tessel_ui::IdScope row(std::to_string(i));
                                      const auto item = tessel_ui::widgets::menu_item(menu, icons::folder, choices[i], std::nullopt, false, true, 2);
                                      // Puts the displayed text, not a site id, into the form.
                                      // `site_key` turns a known name into its id when the form is
                                      // saved.
                                      if (tessel_ui::popup::chosen(item)) site = choices[i];
                                  }
                              });
}

// The row on top of every page that hands a new connection to another protocol's dialog.
void protocol_frame(Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view, bool& keep_open) {
    // 0 stands for this dialog's own protocol, so any other value after the row was drawn means
    // the user picked another one.
    std::uint8_t protocol = 0;
    protocol_row(ui, protocol, dialog.form.id.has_value());
    // Leaving is blocked while a save is pending, because this dialog is what polls for its
    // answers.
    if (protocol != 0 && !dialog.saving) {
        view.sink.request(halvex::request::NewConnection{halvex::ProtocolKind(protocol)});
        // Closing is signalled by setting the flag to false. It is left alone otherwise, so a
        // caller's own false is not overwritten.
        keep_open = false;
    }
    ui.add_space(4);
    const auto rule = ui.allocate({ui.available_width(), 1}, tessel_ui::Sense::Hover);
    if (rule.visible) ui.painter().rect_filled(rule.rect, 0, ui.colours().divider);
}

}  // namespace

void switch_transport(NewConnDialog& dialog, TransportKind kind) {
    auto& f = dialog.form;
    // The General page calls this on each frame with the current choice. Without the early return
    // the test result and the messages would be wiped on each frame.
    if (kind == f.transport_choice) return;
    // A timeout equal to one of the defaults is taken as untouched and follows the transport: 300
    // becomes 1000 when switching from serial to Modbus TCP, while 750 stays. A 500 the user typed
    // counts as a default too.
    if (f.timeout_ms == 300 || f.timeout_ms == 500 || f.timeout_ms == 1000) f.timeout_ms = default_timeout(kind);
    // The unit text follows the transport just for a new connection, and just while it still holds
    // one of the two defaults. An edited connection has its device list, which a switch must not
    // touch.
    if (!f.id) {
        const std::string_view unit = trim(f.new_units);
        if (unit == "10" || unit == "1") f.new_units = kind == TransportKind::SerialRtu ? "10" : "1";
    }
    const std::string_view port = trim(f.port);
    // The port works the same way: "502" becomes "4001" for RTU over TCP and empty for serial, and
    // a port the user chose, such as "5020", survives the switch.
    if (port.empty() || port == "502" || port == "4001") f.port = kind == TransportKind::ModbusTcp ? "502" : kind == TransportKind::RtuOverTcp ? "4001" : "";
    f.transport_choice = kind;
    // A test result and the field messages describe the transport that was just left, so they go
    // together.
    dialog.test = {};
    dialog.messages.clear();
}

std::vector<std::string> site_choices(const std::vector<std::pair<std::string, std::string>>& sites, std::vector<std::string> values) {
    // A value that is a site's id is that site, listed by its name; any other value is listed as it
    // stands, a site's name too (the connection holds the name, not the id).
    std::erase_if(values, [&](const std::string& v) {
        // With the site ("p1", "Plant") and the values "p1", "Plant", "Yard" and an empty one,
        // "p1" and the empty value are dropped here and the list becomes "Plant", "Plant", "Yard".
        return v.empty() || std::any_of(sites.begin(), sites.end(), [&](const auto& s) { return s.first == v; });
    });
    // `std::unique` removes neighbouring repeats only, so the values must be sorted first.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::vector<std::string> choices;
    choices.reserve(sites.size() + values.size());
    // The listed sites come first in their given order, and the remaining values follow
    // alphabetically by byte.
    for (const auto& [id, name] : sites) choices.push_back(name);
    choices.insert(choices.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    return choices;
}

void general_page(Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view) {
    auto& f = dialog.form;
    const auto name_field = [&](Ui& col) {
        const tessel_ui::IdScope scope("Name");
        field_label(col, "Name");
        const auto& c = col.colours();
        // The message is read before drawing and dropped after it, so the red frame and the hint
        // below it agree within one frame and vanish together on the next.
        const auto message = first_message(dialog, FieldId::Name);
        const auto outer = col.allocate({col.available_width(), 32}, tessel_ui::Sense::Hover, "nc-name");
        tessel_ui::widgets::ShapeSlot slot(col);
        tessel_ui::widgets::detail::EditStyle style{tessel_ui::FontId::proportional(13), c.text, c.text_muted};
        // A new connection starts typing its name at once.
        style.take_focus = std::exchange(dialog.focus_name, false);
        const tessel_ui::Rect area({outer.rect.min.x + 10, outer.rect.min.y + 1}, {outer.rect.max.x - 10, outer.rect.max.y - 1});
        const auto r = tessel_ui::widgets::detail::edit_text(col, col.make_id("nc-name-edit"), area, f.name, "Cold rooms, line B", style);
        tessel_ui::widgets::field_frame(col, slot, outer.rect, c, r.has_focus, message.has_value());
        if (message) hint_line(col, icons::alert_circle, *message, c.bad);
        if (r.changed) drop_messages(dialog, FieldId::Name);
    };
    two_columns(ui, "nc-general", name_field,
                [&](Ui& col) { site_field(col, f.site, site_choices(view.known_sites(), connection_sites(view))); });
    field_label(ui, "Color");
    colour_swatches(ui, f.colour);
    hint_line(ui, icons::info, "Tints the toolbar, the tab underline and the status bar, so a live plant never looks like the bench.");
    ui.add_space(6);
    // A simulator has no transport to choose. Returning here also keeps `switch_transport` from
    // running, so its timeout, port and unit texts stay as they are.
    if (f.transport_choice == TransportKind::Simulator) {
        hint_line(ui, icons::flask_conical,
                  "Simulator: serves RTU on a virtual serial pair and TCP on localhost. Its endpoints are set in the Simulator tab.");
        return;
    }
    field_label(ui, "Transport");
    std::array<seg::Segment<TransportKind>, 3> kinds;
    const std::array<std::string_view, 3> labels = {"Serial RTU", "Modbus TCP", "RTU over TCP"};
    const std::array<std::string_view, 3> glyphs = {icons::usb, icons::ethernet_port, icons::ethernet_port};
    // The index becomes the enum value, so labels, glyphs and the blurbs must list the first three
    // transports in the enum's order.
    for (std::uint8_t k = 0; k < 3; ++k) {
        kinds[k].label = std::string(labels[k]);
        kinds[k].icon = std::string(glyphs[k]);
        kinds[k].value = TransportKind(k);
    }
    // The buttons change a copy. Were they to write into the form directly, `switch_transport`
    // would see no difference and skip the new defaults.
    TransportKind chosen = f.transport_choice;
    const Ui track = ui.horizontal([&](Ui& row) { seg::show<TransportKind>(row, kinds, chosen); });
    (void)ui.interact(track.min_rect(), "nc-transport", tessel_ui::Sense::Hover);
    switch_transport(dialog, chosen);
    // The index is capped at the last text, so an enum value beyond the three cannot read past the
    // array.
    hint_line(ui, icons::info, transport_blurbs[std::min<std::size_t>(std::size_t(f.transport_choice), 2)]);
}

void ssh_page(Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view) {
    auto& ssh = dialog.form.ssh;
    if (tessel_ui::widgets::switch_::show(ui, ssh.enabled, "Connect through an SSH tunnel", "For servers only reachable from a bastion host.").changed) {
        dialog.test = {};
        // The comparison treats the SSH fields as one unbroken range, so a new SSH field has to be
        // declared between these two enum values to be cleared along with them.
        std::erase_if(dialog.messages, [](const FieldMessage& m) { return m.field >= FieldId::SshHost && m.field <= FieldId::SshKeyPath; });
    }
    ui.add_space(4);
    const bool enabled = ui.enabled();
    // The fields are drawn even when the tunnel is off, but disabled, so their texts stay visible.
    // The caller's state is combined here and put back at the end of the page.
    ui.set_enabled(enabled && ssh.enabled);
    // Edited fields are collected while drawing and handled at the end, so the messages do not
    // change halfway through a frame. A change of the passphrase is entered under the private key
    // field.
    std::vector<FieldId> edited;
    const auto field = [&](Ui& col, std::string_view label, std::string& text, std::string_view placeholder, bool mono, FieldId id) {
        if (text_field(col, label, text, placeholder, mono, first_message(dialog, id))) edited.push_back(id);
    };
    two_columns(
        ui, "nc-ssh-endpoint", [&](Ui& col) { field(col, "SSH host", ssh.host, "bastion.example.com", true, FieldId::SshHost); },
        [&](Ui& col) { field(col, "Port", ssh.port, "22", true, FieldId::SshPort); }, 140.0f);
    two_columns(
        ui, "nc-ssh-user",
        [&](Ui& col) { field(col, "Username", ssh.user, "", false, FieldId::SshUser); },
        [&](Ui& col) {
            field_label(col, "Authenticate with");
            std::array<seg::Segment<bool>, 2> methods;
            methods[0].label = "Password";
            methods[0].value = false;
            methods[1].label = "Private key";
            methods[1].value = true;
            // Works on a copy so that a change of method can be told from a redraw.
            bool by_key = ssh.key_method;
            seg::show<bool>(col, methods, by_key);
            if (by_key != ssh.key_method) {
                ssh.key_method = by_key;
                // Both fields are marked, because the switch hides one of them and a message on
                // either belonged to the method chosen before.
                edited.push_back(FieldId::SshPassword);
                edited.push_back(FieldId::SshKeyPath);
            }
        });
    const bool keychain = [&] {
        const auto store = view.store().secrets ? view.store().secrets->get() : std::nullopt;
        // Only the encrypted file is described as such. With no secret store at hand the texts
        // speak of the system keychain.
        return !store || (*store)->backend_kind() != hvx_core::encrypted_file_backend;
    }();
    // The click is only noted here; the file dialog is opened once the page is drawn and the
    // enabled state is restored.
    bool browse = false;
    if (ssh.key_method) {
        field(ui, "Private key", ssh.key_path, "e.g. ~/.ssh/id_ed25519", true, FieldId::SshKeyPath);
        tessel_ui::widgets::ButtonSpec spec;
        spec.label = "Browse\u2026";
        spec.small = true;
        // The button stays disabled while a file dialog is pending, so a second one cannot replace
        // it.
        spec.enabled = !dialog.key_file_dialog;
        browse = tessel_ui::widgets::button(ui, spec).clicked_or_activated();
        if (!first_message(dialog, FieldId::SshKeyPath))
            hint_line(ui, icons::lock, keychain ? "Passphrases go to the system keychain." : "Passphrases are saved encrypted.");
        const tessel_ui::IdScope scope("Key passphrase");
        field_label(ui, "Key passphrase");
        // A saved passphrase is never read back into the field: blank keeps it.
        if (tessel_ui::widgets::text_input(ui, ssh.passphrase, ssh.passphrase_saved ? "Saved - leave blank to keep" : "Only if the key is encrypted",
                                           false, full_width, true, false).changed)
            edited.push_back(FieldId::SshKeyPath);
    } else {
        const auto message = first_message(dialog, FieldId::SshPassword);
        if (text_field(ui, "SSH password", ssh.password, ssh.password_saved ? "Saved - leave blank to keep" : "", false, message, true))
            edited.push_back(FieldId::SshPassword);
        if (!message)
            hint_line(ui, icons::lock,
                      keychain ? "Saved in the system keychain, never in the connection file" : "Saved encrypted, never in the connection file");
    }
    // Present when the last test met a host key that is not pinned yet. Any edit on this page
    // clears the test, so the notice cannot outlive the settings it was obtained with.
    if (const auto* done = std::get_if<TestRun::Done>(&dialog.test.state); done && done->outcome.new_key)
        notice(ui, true, icons::shield, fmt::format("New host key for {}", done->outcome.new_key->bastion_id),
               fmt::format("Fingerprint `{}`. Compare it with the one the bastion's administrator gives you; only **Trust this key** pins it.",
                           done->outcome.new_key->fingerprint));
    hint_line(ui, icons::shield,
              "The bastion's host key is pinned once you accept its fingerprint; if it ever changes, the connection is refused.");
    // Without this, whatever is drawn after the page would stay disabled along with the tunnel.
    ui.set_enabled(enabled);
    if (browse) {
        // Only the path of the chosen file is taken; the engine reads the key when it connects.
        dialog.key_file_dialog = plugin::files::spawn_open_dialog(view.file_host(), "SSH private key",
                                                                  plugin::files::FileFilter{"All files", {}});
    }
    if (edited.empty()) return;
    for (FieldId id : edited) drop_messages(dialog, id);
    // A result obtained with other SSH settings says nothing about the edited ones, so a single
    // edit discards it.
    dialog.test = {};
}

void safety_page(Ui& ui, NewConnDialog& dialog) {
    // The switches write into the form directly. They have no messages to drop and no test to
    // clear, and `profile_from_form` copies all four when the form is saved.
    auto& f = dialog.form;
    section_heading(ui, "Guards for this connection");
    using tessel_ui::widgets::switch_::show;
    show(ui, f.live_plant, "Live plant", "Writes ask you to type the register name, show the raw value that goes on the wire, and read back.");
    show(ui, f.read_only, "Read-only", "Hide every write: no write buttons, no FC05, FC06, FC15 or FC16 from this profile.");
    show(ui, f.readback, "Read back after every write",
         "Read the register again and show what the device kept; devices may clamp or ignore a write and still answer OK.");
    show(ui, f.allow_broadcast, "Allow broadcast (unit 0)",
         "Broadcast never gets a reply, so nothing confirms it arrived. Even when allowed, a missing unit field never becomes unit 0; you type 0 on purpose.");
}

void advanced_page(Ui& ui, NewConnDialog& dialog) {
    auto& f = dialog.form;
    two_columns(
        ui, "nc-adv-1",
        [&](Ui& col) {
            const auto message = first_message(dialog, FieldId::MaxPerRead);
            // The field keeps the text as typed, so a half-typed number is not corrected under the
            // user's hands. `max_per_read_of` brings it into range when the form is saved.
            if (text_field(col, "Max registers per read", f.max_per_read, "64", true, message)) drop_messages(dialog, FieldId::MaxPerRead);
            if (!message)
                hint_line(col, icons::info,
                          "Protocol max is 125 for FC03/FC04 (2000 bits for coils). Longer reads are split into blocks; some devices need fewer.");
        },
        [&](Ui& col) {
            field_label(col, "Polling interval");
            // The two lists run in parallel: the index picked from the texts is used to read the
            // values, so they must be extended together.
            std::vector<std::uint32_t> values = {500, 1000, 2000, 5000, 10000};
            std::vector<std::string> texts = {"500 ms", "1 s", "2 s", "5 s", "10 s"};
            // A stored interval that is not among the presets is added at the end, so opening the
            // page neither hides nor changes it: 750 becomes a sixth entry, "750 ms".
            if (std::find(values.begin(), values.end(), f.interval_ms) == values.end()) {
                values.push_back(f.interval_ms);
                texts.push_back(fmt::format("{} ms", f.interval_ms));
            }
            // The search cannot fail, since a missing value was appended just above; for 750 it
            // gives index 5.
            const std::size_t at = std::size_t(std::find(values.begin(), values.end(), f.interval_ms) - values.begin());
            if (const auto picked = choice_box(col, "nc-interval", texts[at], texts)) f.interval_ms = values[*picked];
            hint_line(col, icons::info, "One cycle reads every device on the connection once.");
        });
    two_columns(
        ui, "nc-adv-2",
        [&](Ui& col) {
            field_label(col, "Address notation");
            const std::vector<std::string> texts = {"Protocol (0-based)", "1-based", "4xxxx"};
            // The texts follow the order of the notation enum, because the picked index is cast
            // straight back to it. The cap keeps an unexpected value within the list.
            const auto index = std::min<std::size_t>(std::size_t(f.notation), 2);
            if (const auto picked = choice_box(col, "nc-notation", texts[index], texts)) f.notation = mb_core::Notation(*picked);
            hint_line(col, icons::info, "Default for new tabs. On the wire every address is 0-based.");
        },
        [&](Ui& col) {
            field_label(col, "Retries");
            const std::vector<std::string> texts = {"None", "1", "2", "3"};
            // The index in the list is the number of retries, "None" being 0. A stored count above
            // 3 is shown as its plain number, for example "5", and stays until the user picks
            // another.
            const std::string shown = f.retries < 4 ? texts[f.retries] : std::to_string(f.retries);
            if (const auto picked = choice_box(col, "nc-retries", shown, texts)) f.retries = std::uint8_t(*picked);
            hint_line(col, icons::info, "Each retry on a silent unit costs another full timeout of bus time.");
        });
}

void section_page(Ui& ui, NewConnDialog& dialog, plugin::ViewCtx& view, bool& keep_open) {
    const ImVec2 at = ui.cursor();
    float height = 0;
    const float width = std::max(200.0f, ui.available_width() - 44);
    // The page is inset by 22 on both sides: 700 available units leave 656, and it is not made
    // narrower than 200. The 8192 is just room to lay out in; the height really used is measured
    // below.
    ui.child(tessel_ui::Rect::from_min_size({at.x + 22, at.y + 18}, {width, 8192}), ui.make_id("nc-page"), [&](Ui& page) {
        page.set_spacing({8, 8});
        protocol_frame(page, dialog, view, keep_open);
        // Drawn before the page is chosen, so a failed save is visible whichever section is open.
        if (dialog.save_error) notice(page, true, icons::alert_circle, "Not saved", *dialog.save_error);
        switch (dialog.section) {
            case Section::General: general_page(page, dialog, view); break;
            case Section::Endpoint: transport_section(page, dialog, view); break;
            case Section::SshTunnel:
                // A transport without a tunnel shows its connection page instead.
                if (dialog.form.transport_choice == TransportKind::ModbusTcp || dialog.form.transport_choice == TransportKind::RtuOverTcp) ssh_page(page, dialog, view);
                else transport_section(page, dialog, view);
                break;
            case Section::Safety: safety_page(page, dialog); break;
            // Catches the Advanced section and any value without a case of its own, so some page
            // is drawn in each case.
            default: advanced_page(page, dialog); break;
        }
        // Measured from the cursor's position before the inset, so it already contains the 18
        // units above the page; the same margin is added below it when the cursor advances.
        height = page.min_rect().max.y - at.y;
    });
    ui.advance({ui.available_width(), height + 18});
}

bool apply_checks(NewConnDialog& dialog) {
    // Replaces all earlier messages, so one whose cause has been fixed disappears even if its
    // field was not edited.
    dialog.messages = check_form(dialog.form);
    if (dialog.messages.empty()) return true;
    // The order in which `check_form` reports decides which page opens: the user is taken to the
    // first message, and the others wait on their own pages.
    dialog.section = section_of(dialog.messages.front().field);
    return false;
}

}  // namespace mb_ui::connection_dialog
