/*
 * Draws the body of the connection dialog: the section list on the left and, beside it, the fields
 * of the chosen section, followed by the test broker's CONNACK when there is one. `form` is the
 * entry; it lets section_list update form.section and then dispatches on it. The section functions
 * edit the NewConnForm in place and keep no values of their own, so a field hidden by a switch or
 * by another section keeps its text. Numbers stay typed text here and are read when build_profile
 * runs.
 */
#include <mqtt_ui/connection_dialog/form_view.hpp>

#include <mqtt_ui/connection_dialog/form_widgets.hpp>
#include <mqtt_ui/dialogs/form_widgets.hpp>

#include <mqtt_core/decode.hpp>

#include <tessel_ui/form/columns.hpp>
#include <tessel_ui/form/section_rail.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <imgui.h>

#include <functional>
#include <limits>
#include <optional>

namespace mqtt_ui::connection_dialog {
namespace {

using dialogs::icon_note;
using dialogs::option_picker;
using dialogs::packet_hex;
using dialogs::PickerOption;
using dialogs::text_label;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Sense;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace theme = tessel_ui::theme;

constexpr float nav_width = 178;
constexpr float nav_height = 420;
constexpr float full = std::numeric_limits<float>::infinity();

// A field keeps its widget state under its label, whichever section shows it.
using tessel_ui::IdScope;

void field_label(Ui& ui, std::string_view text) {
    text_label(ui, TextJob::simple(text, theme::medium(12), ui.colours().text));
    ui.add_space(-4);
}

// The label is also the widget's id, so two fields in the same parent scope need different labels.
// An empty label draws no caption but still opens the scope. `text` is edited in place.
void text_field(Ui& ui, std::string_view label, std::string& text, std::string_view hint, bool mono,
                bool password = false) {
    const IdScope scope(label);
    if (!label.empty()) field_label(ui, label);
    tessel_ui::widgets::text_input(ui, text, hint, mono, full, password, false);
}

void hint(Ui& ui, std::string_view text) { hint_line(ui, text, ui.colours().text_muted); }

// Two equal columns with a 16-point gap, as high as the taller one.
void pair(Ui& ui, std::string_view id, const std::function<void(Ui&)>& left, const std::function<void(Ui&)>& right) {
    // `right` may be an empty std::function: broker passes one when the protocol version has no
    // second field, so two_columns has to accept it.
    tessel_ui::form::two_columns(ui, id, left, right, tessel_ui::form::ColumnRule{.gap = 16, .whole_points = false});
}

void switch_row(Ui& ui, bool& on, std::string_view title, std::string_view description) {
    tessel_ui::widgets::switch_::show(ui, on, title, description);
}

TextJob note_text(std::string_view strong, std::string_view rest, const theme::Colours& c) {
    TextJob job;
    job.append(strong, 0, TextFormat::simple(theme::semibold(12), c.text));
    job.append(rest, 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
    return job;
}

void site_field(Ui& ui, NewConnForm& form, SiteList sites) {
    field_label(ui, "Site");
    if (sites.empty()) {
        const IdScope scope("site");
        tessel_ui::widgets::text_input(ui, form.site, "site id", true, full, false, false);
        return;
    }
    // A connection can sit in a site the project does not list (saved before the project had
    // sites): the list shows that site under its id, so it never claims another and any pick moves it.
    std::vector<std::string> ids;
    // `ids` and `names` run in parallel: the index the select works with in `names` is used to
    // look up the id, so every push goes to both.
    std::vector<std::string> names;
    std::optional<std::size_t> selected;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        ids.push_back(sites[i].first);
        names.push_back(sites[i].second);
        if (sites[i].first == form.site) selected = i;
    }
    if (!selected && !form.site.empty()) {
        selected = ids.size();
        ids.push_back(form.site);
        names.push_back(form.site);
    }
    std::size_t shown = selected.value_or(0);
    const IdScope scope("site");
    // `selected` is none here only for a form with no site, and then the first listed site is
    // written even without a pick, so that the form holds what the list shows. The select stands
    // first in the condition because it must be drawn on every frame; behind `!selected`
    // short-circuiting would skip it.
    if (tessel_ui::widgets::select(ui, "", std::span<const std::string>(names), shown, full) || !selected)
        form.site = ids[shown];
}

void general(Ui& ui, NewConnForm& form, SiteList sites) {
    pair(
        ui, "general", [&](Ui& left) { text_field(left, "Name", form.name, "Line B broker", false); },
        [&](Ui& right) { site_field(right, form, sites); });
    field_label(ui, "Color");
    color_palette(ui, form.color);
    hint(ui, "Tints the toolbar, the tab underline and the status bar, so a live plant never looks like the bench.");
}

void broker(Ui& ui, NewConnForm& form) {
    text_field(ui, "Broker URL", form.url, "mqtts://broker.plant.example:8883", true);
    hint(ui, "mqtt:// 1883 · mqtts:// 8883 (TLS); WebSocket brokers are not supported yet");
    field_label(ui, "Protocol");
    // The third value is what lands in form.version: 5 or 4, the protocol level that MQTT itself
    // puts in CONNECT for 5.0 and 3.1.1.
    static constexpr PickerOption versions[] = {{"MQTT 5.0", "", 5}, {"MQTT 3.1.1", "", 4}};
    option_picker(ui, "mq-nc-version", versions, form.version);
    hint(ui, form.version == 5 ? "Reason codes, properties, Session Expiry, Topic Alias, shared subscriptions"
                               : "No properties and no reason codes on acknowledgements");
    pair(
        ui, "ids",
        [&](Ui& left) {
            text_field(left, "Client identifier", form.client_id, "empty: the broker assigns one", true);
            hint(left, "Two sessions with the same id take each other over (0x8E)");
        },
        [&](Ui& right) {
            text_field(right, "Keep alive", form.keep_alive, "60", true);
            hint(right, "seconds; the broker may answer Server Keep Alive");
        });
    const bool v5 = form.version == 5;
    // Both arms of the conditional for the right side must have one type, hence the explicit
    // std::function around the lambda. Under MQTT 3.1.1 that side is empty, because Session Expiry
    // is an MQTT 5 property; the typed interval stays in the form.
    pair(
        ui, "session",
        [&](Ui& left) {
            field_label(left, v5 ? "Clean start" : "Clean session");
            if (form.clean) switch_row(left, form.clean, "New session", "Discard what the broker kept");
            else switch_row(left, form.clean, "Resume", "Keep subscriptions and queued messages");
        },
        v5 ? std::function<void(Ui&)>([&](Ui& right) {
            text_field(right, "Session Expiry Interval", form.session_expiry, "0", true);
            hint(right, "seconds after the connection drops; 0 = ends with it");
        })
           : std::function<void(Ui&)>());
}

void identity(Ui& ui, NewConnForm& form) {
    // Order matters: a card's index is the value stored in form.identity, so the cards have to
    // follow identity_anonymous, identity_username and identity_certificate, 0 to 2.
    static constexpr std::pair<std::string_view, std::string_view> cards[] = {
        {"Anonymous", "No user name. Most plant brokers refuse it."},
        {"User name and password", "Sent in CONNECT; only TLS keeps the password secret."},
        {"Client certificate", "Mutual TLS: the broker maps the certificate to a user."},
    };
    // The loop goes on after a click, so all three cards are drawn. Cards before the clicked one
    // keep the old choice painted for this frame, while the fields below already follow the new
    // one.
    for (std::uint8_t kind = 0; kind < 3; ++kind)
        if (option_card(ui, form.identity == kind, cards[kind].first, cards[kind].second)) form.identity = kind;
    const theme::Colours& c = ui.colours();
    if (form.identity == identity_username) {
        pair(
            ui, "login", [&](Ui& left) { text_field(left, "User name", form.user, "user", false); },
            [&](Ui& right) {
                text_field(right, "Password", form.password, "password", false, true);
                hint(right, "Kept in this session's memory (or the shell's keychain), never in the project file.");
            });
        // Shown for any URL that is_tls_url rejects, including one that does not parse yet. The
        // note only informs; refusing the login is the work of send_guard.
        if (!is_tls_url(form.url))
            icon_note(ui, icons::unlock, note_text("No TLS:", " the password crosses the network in clear text inside CONNECT.", c),
                      true);
    } else if (form.identity == identity_certificate) {
        pair(
            ui, "cert", [&](Ui& left) { text_field(left, "Certificate", form.cert, "~/certs/client.pem", true); },
            [&](Ui& right) { text_field(right, "Private key", form.key, "~/certs/client.key", true); });
    }
}

void tls(Ui& ui, NewConnForm& form) {
    const theme::Colours& c = ui.colours();
    if (!is_tls_url(form.url)) {
        TextJob job;
        job.append("The URL is ", 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
        job.append("mqtt://", 0, TextFormat::simple(FontId::monospace(12), c.text));
        job.append(": no TLS. Use ", 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
        job.append("mqtts://", 0, TextFormat::simple(FontId::monospace(12), c.text));
        job.append(" to configure it.", 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
        icon_note(ui, icons::unlock, job, false);
        return;
    }
    switch_row(ui, form.tls_verify, "Verify the broker certificate", "Chain to a trusted CA and the host name in its SubjectAltName");
    pair(
        ui, "tls", [&](Ui& left) { text_field(left, "CA certificate", form.ca, "system trust store", true); },
        [&](Ui& right) { text_field(right, "Server name (SNI)", form.sni, "the URL's host", true); });
    field_label(ui, "Minimum version");
    static constexpr PickerOption versions[] = {{"TLS 1.2", "", 2}, {"TLS 1.3", "", 3}};
    // The picker works on small integers while the form keeps a text, so the value is mapped both
    // ways: "1.3" gives 3, everything else gives 2. It is written back on each frame, which means
    // that drawing this section turns an empty or unknown text into "1.2" without a click.
    std::uint8_t minimum = form.tls_min == "1.3" ? 3 : 2;
    option_picker(ui, "mq-nc-tls-min", versions, minimum);
    form.tls_min = minimum == 3 ? "1.3" : "1.2";
    hint(ui, "ALPN mqtt is offered; brokers on 443 need it");
    if (!form.tls_verify)
        icon_note(ui, icons::shield_alert,
                  note_text("Verification off:", " any machine that answers on that address gets the password.", c), true);
}

void last_will(Ui& ui, NewConnForm& form) {
    switch_row(ui, form.will_on, "Register a last will", "The broker publishes it if this client disappears without DISCONNECT");
    if (!form.will_on) return;
    text_field(ui, "Will topic", form.will_topic, "plant/clients/me/status", true);
    text_field(ui, "Will payload", form.will_payload, R"({"online": false})", true);
    pair(
        ui, "will",
        [&](Ui& left) {
            field_label(left, "QoS");
            // Here the picker values are the QoS levels themselves and go into will_qos unchanged.
            static constexpr PickerOption levels[] = {{"0", "", 0}, {"1", "", 1}, {"2", "", 2}};
            option_picker(left, "mq-nc-will-qos", levels, form.will_qos);
        },
        [&](Ui& right) {
            field_label(right, "Retain");
            switch_row(right, form.will_retain, "Retained", "Late subscribers see the client as offline");
        });
}

void sparkplug(Ui& ui, NewConnForm& form) {
    const theme::Colours& c = ui.colours();
    switch_row(ui, form.sparkplug_on, "Decode Sparkplug B", "spBv1.0 topics: protobuf payloads, births, deaths, aliases and seq");
    // Leaving early also hides the primary host switch, which may still be on in the form;
    // build_profile requires both switches before it stores a host.
    if (!form.sparkplug_on) return;
    switch_row(ui, form.primary_host, "Act as a primary host application",
               "Publish spBv1.0/STATE/<id> online, retained, and an offline will");
    if (form.primary_host) {
        text_field(ui, "Host id", form.host_id, "scada-host", true);
        icon_note(ui, icons::alert_triangle,
                  TextJob::single("Edge nodes that list this host as primary go offline when it does. On a plant with a "
                                  "SCADA host, stay an observer.",
                                  TextFormat::simple(FontId::proportional(12), c.text_secondary)),
                  true);
    } else {
        icon_note(ui, icons::eye,
                  TextJob::single("Observer: Halvex reads births and data and never publishes STATE, so edge nodes do "
                                  "not wait for it.",
                                  TextFormat::simple(FontId::proportional(12), c.text_secondary)),
                  false);
    }
}

void safety(Ui& ui, NewConnForm& form) {
    // Each card carries its own Safety value, so unlike the identity cards these can be reordered
    // freely.
    static constexpr struct {
        std::string_view title;
        std::string_view caption;
        store::Safety value;
    } cards[] = {
        {"Live plant", "Every publish asks for the topic's last level; the colour tints toolbar and status bar", store::Safety::Live},
        {"Read-only", "Publishing, commands and Rebirth are hidden for this connection", store::Safety::ReadOnly},
        {"Bench", "A local or test broker: publish asks nothing", store::Safety::Bench},
    };
    for (const auto& card : cards)
        if (option_card(ui, form.safety == card.value, card.title, card.caption)) form.safety = card.value;
}

void advanced(Ui& ui, NewConnForm& form) {
    // The hint texts "65535", "no limit" and, further down, "0" name what MQTT 5 assumes when the
    // property is absent. Clearing a field therefore means that value, whereas a typed 0 for
    // Receive Maximum or Maximum Packet Size is refused by form_problem.
    pair(
        ui, "limits",
        [&](Ui& left) {
            text_field(left, "Receive Maximum", form.receive_maximum, "65535", true);
            hint(left, "QoS 1 and 2 the broker may have unacknowledged to us");
        },
        [&](Ui& right) {
            text_field(right, "Maximum Packet Size", form.maximum_packet_size, "no limit", true);
            hint(right, "bytes; larger packets are dropped by the broker");
        });
    pair(
        ui, "aliases",
        [&](Ui& left) {
            text_field(left, "Topic Alias Maximum", form.topic_alias_maximum, "0", true);
            hint(left, "aliases the broker may use toward us");
        },
        [&](Ui& right) {
            // Information only: the delays are a fixed text, and no form field stands behind them.
            field_label(right, "Reconnect");
            text_label(right, TextJob::simple("1, 2, 4 … 30 s", FontId::monospace(12), right.colours().text_secondary));
            hint(right, "after a session that was up; resubscribes unless the session was present");
        });
    switch_row(ui, form.request_problem_info, "Request Problem Information", "Reason strings and user properties on failures");
    if (form.version == 5)
        switch_row(ui, form.send_topic_aliases, "Send Topic Aliases",
                   "Repeated topics go by alias, within the broker's Topic Alias Maximum");
}

// The section list through the toolkit's section rail, as bare rows over the dialog's own surface:
// the current one in the soft selection fill, glyphs 18 points in, their ink not following the row.
void section_list(Ui& ui, const std::array<SectionRow, 8>& table, FormSection& section) {
    std::array<tessel_ui::form::RailRow, 8> rows;
    // One past the last row stands for no selection. The rail wants an index while the form stores
    // a FormSection, so the loop looks the index up; rows keep the table's order so that a chosen
    // index can be mapped back.
    std::size_t current = table.size();  // none
    for (std::size_t i = 0; i < table.size(); ++i) {
        rows[i] = {table[i].label, table[i].glyph, table[i].caption, false};
        if (table[i].id == section) current = i;
    }
    const tessel_ui::Response area = ui.allocate({nav_width, nav_height}, Sense::Hover, "mq-nc-sections");
    const tessel_ui::form::SectionRailLook look{
        .glyph_x = 18, .current_fill = &theme::Colours::selection_soft, .state_ink = false, .column = false};
    // Writes straight into form.section. The section drawn after this list changes in the same
    // frame, while the highlighted row, computed above, follows in the next.
    if (const auto chosen = tessel_ui::form::section_rail(ui, area.rect, rows, current, "mq-nc-nav-focus", look))
        section = table[*chosen].id;
}

void connack_block(Ui& ui, const TestAnswered& answer) {
    const theme::Colours& c = ui.colours();
    TextJob header;
    header.append("CONNACK", 0, TextFormat::simple(theme::semibold(12), c.text));
    header.append(fmt::format("  {} bytes · from the test connection", answer.connack.size()), 0,
                  TextFormat::simple(FontId::proportional(12), c.text_muted));
    text_label(ui, header);
    // Stays empty when the bytes do not decode; the hex view is drawn either way, only without
    // named fields. The answer does not record its protocol version, hence the decoder that takes
    // any.
    std::vector<mqtt_core::WireField> fields;
    if (auto decoded = mqtt_core::decode_packet_any_version(answer.connack)) fields = std::move(decoded->fields);
    packet_hex(ui, "mq-nc-connack", answer.connack, fields, c.border);
    for (const auto& [caption, value] : answer.rows) {
        ui.horizontal([&](Ui& row) {
            row.set_spacing({0, 0});
            // The fixed cell width lines the values up in a second column. The cell takes its
            // space even when it is not visible; only the painting of the caption is skipped.
            const tessel_ui::Response cell = row.allocate({150, 23}, Sense::Hover);
            const auto galley = row.fonts().layout(TextJob::simple(caption, FontId::proportional(12), c.text_muted));
            // Centres the caption vertically: in a 23-point cell starting at y 100 the centre is
            // 111.5, so a galley 15 points high starts at 104.
            if (cell.visible) row.painter().galley({cell.rect.min.x, cell.rect.centre().y - galley->size.y / 2}, *galley, c.text_muted);
            // The value gets the remaining width less 24 points, but at least 60: 300 available
            // gives 276, and 70 gives 60 rather than 46.
            text_label(row, TextJob::simple(value, FontId::monospace(12), c.text, std::max(row.available_width() - 24, 60.0f)));
        });
    }
}

}  // namespace

// `table` comes in ready-made, so its captions do not reflect edits made while this frame is
// drawn. `protocol_request` is only handed on to protocol_switch and not read here.
void form(Ui& ui, const std::array<SectionRow, 8>& table, NewConnForm& form, std::uint8_t& protocol_request, SiteList sites) {
    ui.horizontal(
        [&](Ui& row) {
            row.set_spacing({20, 0});
            section_list(row, table, form.section);
            row.vertical([&](Ui& column) {
                column.set_spacing({8, 10});
                protocol_switch(column, form.editing.has_value(), protocol_request);
                switch (form.section) {
                case FormSection::General: general(column, form, sites); break;
                case FormSection::Broker: broker(column, form); break;
                case FormSection::Identity: identity(column, form); break;
                case FormSection::Tls: tls(column, form); break;
                case FormSection::LastWill: last_will(column, form); break;
                case FormSection::Sparkplug: sparkplug(column, form); break;
                case FormSection::Safety: safety(column, form); break;
                case FormSection::Advanced: advanced(column, form); break;
                }
                // Drawn under whichever section is open, for as long as form.test holds an answer;
                // the other test states show nothing here.
                if (const auto* answer = std::get_if<TestAnswered>(&form.test)) connack_block(column, *answer);
            });
        },
        tessel_ui::CrossAlign::Start);
}

}  // namespace mqtt_ui::connection_dialog
