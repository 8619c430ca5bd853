/*
 * Builds canned certificate lists and draws them as tree rows under section headers.
 * certificate_groups makes the groups for a kind, and show_certificates draws whatever groups it
 * is handed, so the caller joins the two. Nothing is cached: colours are parsed and row ids built
 * on each draw.
 */
#include <halvex/demo/views/certificates.hpp>

#include <halvex/demo/fixture.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/form/swatches.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace halvex::demo {
namespace {

namespace icons = tessel_ui::icons;
namespace tree = tessel_ui::chrome::tree;
namespace hosts = fixture::hosts;

// Returns an owned string, which the row's label keeps; header, trailing and chip are views and
// need text that outlives the groups, as the literals below do.
std::string subject(std::string_view host) { return fmt::format("CN={}", host); }

}  // namespace

// The counts beside "Trusted servers" and "Issuers" are literals, not computed, so adding or
// removing a row there means changing the count too.
std::vector<CertificateGroup> certificate_groups(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return {};
        case ProtocolKind::OpcUa:
            return {
                {"OPC UA \u00b7 Application instance",
                 std::nullopt,
                 {{icons::key_round, "CN=Halvex", "urn:ops-laptop-07:halvex", std::nullopt}}},
                {"Rejected",
                 "waiting for review",
                 {{icons::shield_alert, "CN=edge-gw-l2", "Line 2 edge gateway", "#1E9AA6"}}},
                {"Trusted servers",
                 "4",
                 {{icons::verified, subject(hosts::scada), "23 days left", "#D6453D"},
                  {icons::verified, subject(hosts::historian), "to 2027-01-31", "#C9912C"},
                  {icons::verified, "CN=lab-plc-1", "to 2045-06-05", "#3574F0"},
                  {icons::verified, "CN=Halvex simulator", "to 2027-10-01", "#7B61D1"}}},
                {"Issuers", "1", {{icons::verified, "CN=Water Plant CA", "CRL updated 2 days ago", std::nullopt}}},
            };
        // Leaves the switch for the MQTT lists below, which also give the function a return value
        // on every path.
        case ProtocolKind::Mqtt: break;
    }
    return {
        {"MQTT brokers",
         "TLS server certificates",
         {{icons::verified, subject(hosts::broker), "to 2027-03-02", "#1E9AA6"},
          {icons::verified, subject(hosts::telemetry), "to 2027-09-14", "#3574F0"}}},
        {"MQTT client certificates", "mutual TLS", {{icons::key_round, "CN=halvex-ops07", "12 days left", "#3574F0"}}},
    };
}

void show_certificates(tessel_ui::Ui& ui, std::span<const CertificateGroup> groups) {
    const auto& colours = ui.colours();
    for (const auto& group : groups) {
        tessel_ui::widgets::section_header(ui, group.header, group.trailing, false);
        for (const auto& entry : group.rows) {
            // A row without a colour and a row whose text does not parse both end up with the
            // muted text colour.
            const auto parsed = entry.colour ? tessel_ui::form::hex_colour(*entry.colour) : std::nullopt;
            // The row holds only a span over this chip, so the chip must stay alive until
            // tree::show has returned.
            const tree::TreePart chip{tree::PartKind::Swatch, parsed.value_or(colours.text_muted), entry.chip, {}};
            // The header keeps equal labels in different groups apart, as in
            // "demo-cert/Issuers/CN=Water Plant CA". Within one group the labels must differ, or
            // two rows would share an id.
            const std::string id = fmt::format("demo-cert/{}/{}", group.header, entry.label);
            tree::TreeRow row;
            row.id = id;
            row.icon = entry.icon;
            row.label = entry.label;
            row.parts = std::span(&chip, 1);
            row.depth = 1;
            tree::show(ui, row);
        }
    }
}

}  // namespace halvex::demo
