// The MQTT part of the certificates page, drawn from the engine's sessions and the connections'
// client certificates. A click on a row opens that connection's session tab.
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/proto/certificates.hpp>
#include <mqtt_ui/views/labels.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace mqtt_ui::plugin {
namespace {

namespace tree = tessel_ui::chrome::tree;

// Draws one certificate row and, on a click or keyboard activation, queues the opening of the
// session tab without carrying it out.
void cert_row(tessel_ui::Ui& ui, const proto::CertRow& r, std::vector<MqttAction>& actions) {
    // Packs three 8-bit channels into one number: red 0x12, green 0x34 and blue 0x56 give
    // 0x123456.
    const tessel_ui::Colour accent = tessel_ui::Colour::rgb(std::uint32_t(r.colour.r) << 16 | std::uint32_t(r.colour.g) << 8 | r.colour.b);
    // The row only refers to this array, so it has to stay alive until `tree::show` has run.
    const tree::TreePart parts[] = {{tree::PartKind::Swatch, accent, r.validity, {}}};
    // The "client" or "broker" part keeps the ids apart when one connection has a row in both
    // sections.
    const std::string id = fmt::format("mq-cert/{}/{}", r.client ? "client" : "broker", r.conn);
    tree::TreeRow row;
    row.icon = r.client ? tessel_ui::icons::key_round : tessel_ui::icons::shield_check;
    row.label = r.title;
    row.parts = parts;
    row.depth = 1;
    row.id = id;
    if (tree::show(ui, row).row.clicked_or_activated()) actions.push_back(action::Open{std::nullopt, r.conn, WorkspaceTab::Session});
}

}  // namespace

void MqttPlugin::certificates_section(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) {
    const auto now = std::int64_t(ctx.now_ms);
    std::vector<proto::CertRow> brokers;
    // Without an engine there are no sessions to read, so the list stays empty and the note below
    // is shown.
    if (link_.engine)
        brokers = link_.engine->shared()->read([&](const mqtt_engine::shared::State& s) { return proto::broker_cert_rows(store_.profiles, s, now); });
    // Client certificates come from the saved profiles and the certificate cache, so they are
    // listed without an engine too.
    const std::vector<proto::CertRow> clients = proto::client_cert_rows(store_.profiles, views_.certificates, now);

    std::vector<MqttAction> actions;
    tessel_ui::widgets::section_header(ui, "MQTT brokers", "TLS server certificates", false);
    if (brokers.empty())
        views::icon_note(ui, tessel_ui::icons::shield,
                         tessel_ui::TextJob::simple("No TLS session is up.", tessel_ui::FontId::proportional(12), ui.colours().text_secondary),
                         false);
    for (const proto::CertRow& r : brokers) cert_row(ui, r, actions);
    // Unlike the broker section, this one disappears completely when it has no rows.
    if (!clients.empty()) {
        tessel_ui::widgets::section_header(ui, "MQTT client certificates", "mutual TLS", false);
        for (const proto::CertRow& r : clients) cert_row(ui, r, actions);
    }
    // Runs after both loops, so the rows are not affected by actions while they are drawn. Opening
    // a session tab also connects a connection that is not connected, so a click on a client
    // certificate can start a session.
    actions_.apply(ctx, actions);
}

}  // namespace mqtt_ui::plugin
