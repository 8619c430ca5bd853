// The gateway check's findings on MQTT tags, and MQTT tag address texts.
#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using mqtt_ui_test::PluginProbe;

using namespace mqtt_ui::proto;
using mqtt_ui::plugin::MqttPlugin;
using halvex::project::MqttAddress;

// The address may be of any protocol, which lets the tests mix MQTT and Modbus tags.
halvex::project::ProjectTag tag(std::string label, std::string conn, halvex::project::TagAddress address) {
    halvex::project::ProjectTag t;
    t.label = std::move(label);
    t.connection = std::move(conn);
    t.address = std::move(address);
    return t;
}

// Only the tags and the outcome are filled in; the values that were compared stay at their
// defaults.
halvex::GatewayPairRow pair(std::string label, halvex::project::ProjectTag source, halvex::project::ProjectTag published,
                            halvex::Outcome outcome) {
    halvex::GatewayPairRow r;
    r.label = std::move(label);
    r.source_tag.tag = std::move(source);
    r.published_tag.tag = std::move(published);
    r.comparison.outcome = std::move(outcome);
    return r;
}

TEST(Gateway, MismatchesBecomeFindingsOnTheirMqttSides) {
    std::vector<mqtt_ui::store::Profile> profiles(2);
    profiles[0].id = "a";
    profiles[1].id = "b";
    const auto src = tag("Flow PLC", "a", MqttAddress{"plant/flow", {}, "$.lpm"});
    const auto pub = tag("Flow SCADA", "b", MqttAddress{"spBv1.0/P/DDATA/e/d", "Flow", {}});
    const auto modbus = tag("Holding 40001", "mb", halvex::project::ModbusAddress{1, 0});
    // Flow gives two findings, one for each MQTT side. Order gives one, as its source is a Modbus
    // tag, and Fine gives none because its sides agree. Elsewhere gives one, since "gone" is not
    // among the profiles. Together that makes 4.
    const std::vector<halvex::GatewayPairRow> rows{
        pair("Flow", src, pub, halvex::outcome::Disagree{}),
        pair("Order", modbus, pub, halvex::outcome::Disagree{"word-swapped float"}),
        pair("Fine", src, pub, halvex::outcome::Agree{}),
        pair("Elsewhere", src, tag("x", "gone", MqttAddress{"t", {}, {}}), halvex::outcome::Disagree{}),
    };
    const auto found = gateway_findings(rows, profiles);
    ASSERT_EQ(found.size(), 4u);
    // The published side comes before the source. A finding names its Sparkplug metric in the last
    // field; a plain topic has none there and shows its JSON path in the title.
    EXPECT_EQ(found[0], (GatewayFinding{"b", "spBv1.0/P/DDATA/e/d", "Flow disagrees with Flow PLC.", " The gateway check of Flow says mismatch.", "Flow"}));
    EXPECT_EQ(found[1], (GatewayFinding{"a", "plant/flow", "$.lpm disagrees with Flow SCADA.", " The gateway check of Flow says mismatch.", std::nullopt}));
    // An outcome that names the reading under which the values agree gets a title and an advice of
    // its own.
    EXPECT_EQ(found[2].title, "Flow is published with the wrong word order.");
    EXPECT_EQ(found[2].detail, " It is Holding 40001 decoded as word-swapped float: fix the gateway's tag configuration, not the device (Order).");
    EXPECT_EQ(found[3].conn, "a") << "the side on a connection that is not saved is left out";

    hvx_test::TempDir dir;
    // Without a connections file and with the engine off, the plugin starts with no profiles, so
    // they are put in through the probe. This has to come before the check, which leaves out
    // connections that are not saved.
    MqttPlugin plugin{{std::nullopt, dir / "rec"}, mqtt_ui::plugin::PluginOptions{.start_engine = false}};
    PluginProbe::store(plugin).profiles = profiles;
    plugin.check_gateway_pairs(rows);
    // The address of the list's storage: if it is the same after a second check with equal rows,
    // the list was not replaced.
    const auto* before = PluginProbe::gateway_problems(plugin).data();
    plugin.check_gateway_pairs(rows);
    EXPECT_EQ(PluginProbe::gateway_problems(plugin).data(), before) << "the same findings leave the list untouched";
    EXPECT_EQ(PluginProbe::gateway_problems(plugin).size(), 4u);
}

TEST(Gateway, TagAddressTexts) {
    EXPECT_EQ(tag_address_text(tag("", "", MqttAddress{"plant/flow", {}, {}})), "plant/flow");
    EXPECT_EQ(tag_address_text(tag("", "", MqttAddress{"plant/flow", {}, "$.lpm"})), "plant/flow \u00b7 $.lpm");
    EXPECT_EQ(tag_address_text(tag("", "", MqttAddress{"spBv1.0/P/DDATA/e/d", "Temp", {}})), "spBv1.0/P/DDATA/e/d \u00b7 Temp");
    // An address that is not MQTT gives an empty text, not an error.
    EXPECT_EQ(tag_address_text(tag("", "", halvex::project::ModbusAddress{1, 2})), "");
}

}  // namespace
