// Project tags on the bench simulator through the real plug-in and a real session on loopback: an
// address typed in the tag editor is stored by namespace URI, the project tags subscription
// monitors it, and the tag reads the bench's value; a node the server lacks reads as the
// server's refusal, and a closed session as the connection's state. Writing a tag opens its node
// page, whose write editor starts from the value the application hands in.
#include "plugin_run.hpp"

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/state/views.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

namespace {

namespace project = halvex::project;

project::ProjectTag typed_tag(opc_ui_test::PluginRun& run, std::string id, std::string_view text) {
    auto tag = run.plugin->parse_address(run.host.ctx, "uasim", text);
    EXPECT_TRUE(tag) << text << ": " << (tag ? "" : tag.error());
    if (!tag) return {};
    tag->id = tag->label = std::move(id);
    return *tag;
}

halvex::Quality quality_of(opc_ui_test::PluginRun& run, const project::ProjectTag& tag) {
    const auto reading = run.plugin->read_tag(tag);
    return reading ? reading->quality : halvex::Quality::Idle;
}

TEST(TagAddressBench, ATypedTagReadsTheBenchValueAndAMissingNodeTheRefusal) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    ASSERT_TRUE(run.bench_namespaces_known());
    const std::vector<std::string> namespaces = *opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim")->namespaces;

    // The tank's volume: none of the bench's preset subscriptions monitors it, so it reads
    // "Subscribing…" until the tags' own subscription does, however far the session's setup got.
    const project::ProjectTag volume = typed_tag(run, "volume", " ns=2;s=Storage.T301.Volume ");
    EXPECT_EQ(std::get<project::OpcUaAddress>(volume.address).node, "nsu=" + namespaces[2] + ";s=Storage.T301.Volume");
    EXPECT_EQ(run.plugin->address_text(volume), "ns=2;s=Storage.T301.Volume") << "shown in the index notation";
    const project::ProjectTag missing = typed_tag(run, "missing", "ns=2;s=No.Such.Node");
    const auto refused = run.plugin->parse_address(run.host.ctx, "uasim", "ns=40;s=X");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "OPC UA simulator has not said the URI of namespace 40: write the node as nsu=<URI>;…");

    const auto before = run.plugin->read_tag(volume);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->quality, halvex::Quality::Idle);
    EXPECT_EQ(before->detail, "Subscribing…") << "no subscription monitors it yet";

    const std::vector<project::ProjectTag> tags{volume, missing};
    run.host.ctx.tags = tags;
    ASSERT_TRUE(run.frames_until([&] { return quality_of(run, volume) == halvex::Quality::Good; }));
    const auto reading = run.plugin->read_tag(volume);
    ASSERT_TRUE(reading);
    EXPECT_TRUE(std::holds_alternative<double>(reading->value)) << "the tank volume is a Double";
    EXPECT_FALSE(reading->detail);
    ASSERT_TRUE(reading->raw);
    EXPECT_TRUE(reading->raw->starts_with("0B ")) << "a Variant of type Double: " << *reading->raw;
    EXPECT_EQ(reading->raw->size(), 9u * 3 - 1);
    EXPECT_TRUE(reading->value_text && !reading->value_text->empty());
    EXPECT_GT(reading->read_at, 0);

    ASSERT_TRUE(run.frames_until([&] { return quality_of(run, missing) == halvex::Quality::Bad; }));
    EXPECT_EQ(run.plugin->read_tag(missing)->detail, "Bad_NodeIdUnknown: the server has no such node");

    // The monitored tag is offered among the connection's candidates, by its URI form.
    const auto candidates = run.plugin->address_candidates("uasim");
    EXPECT_TRUE(std::ranges::any_of(candidates, [&](const project::ProjectTag& c) { return c.address == volume.address; }));

    opc_ui_test::PluginProbe::disconnect(*run.plugin, "uasim");
    ASSERT_TRUE(run.frames_until([&] { return !opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim")->is_connected; }));
    const auto offline = run.plugin->read_tag(volume);
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->quality, halvex::Quality::Idle);
    EXPECT_EQ(offline->detail, opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim")->state_text);

    const project::ProjectTag modbus{.id = "m", .label = "m", .connection = "uasim", .eu = {}, .address = project::ModbusAddress{1, 1}};
    EXPECT_FALSE(run.plugin->read_tag(modbus)) << "another protocol's tag has no reading here";
    EXPECT_EQ(run.plugin->read_tag(modbus).error(), "");
}

// The tags page's "Write…" on a tag of the bench: the node page opens as the application's tab, and
// once the page shows the node its write editor holds the handed value and takes the focus.
TEST(TagAddressBench, WritingATagOpensItsNodePageWithTheEditorReady) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    ASSERT_TRUE(run.bench_namespaces_known());
    const project::ProjectTag setpoint = typed_tag(run, "setpoint", "ns=2;s=Dosing.DosingSetpoint");
    const opc_ui::state::ViewKey node_page{opc_ui::state::ViewKey::Node{"uasim", "ns=2;s=Dosing.DosingSetpoint"}};
    const halvex::TabKey tab = opc_ui::proto::tab_key(node_page);
    const auto source = run.plugin->describe_address(setpoint);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->tab, tab) << "the tag's source is its node page";

    run.host.requests.clear();
    const auto written = run.plugin->write_tag(run.host.ctx, setpoint, halvex::TagValue{1.5});
    ASSERT_TRUE(written) << written.error();
    const auto opened = std::ranges::find_if(run.host.requests, [&](const halvex::PluginRequest& r) {
        const auto* open = std::get_if<halvex::OpenTab>(&r);
        return open && open->key == tab;
    });
    EXPECT_NE(opened, run.host.requests.end()) << "the application opens the node page's tab";
    const opc_ui::state::ViewKey* shown = opc_ui::state::active_key(opc_ui_test::PluginProbe::pages(*run.plugin).views);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, node_page);

    // The page as the application draws its tab, frame after frame, until the editor has taken
    // what the write asked for.
    opc_ui::operations::OperationState& ops = opc_ui_test::PluginProbe::operations(*run.plugin);
    const opc_ui::operations::NodeKey key{"uasim", opc_core::NodeId{2, std::string("Dosing.DosingSetpoint")}};
    const auto draw = [&] { run.harness.frame([&](tessel_ui::Ui& ui) { run.plugin->show_tab(run.host.ctx, tab, ui); }); };
    ASSERT_TRUE(run.frames_until([&] {
        draw();
        return !ops.write_prefill_request && !ops.write_focus_request;
    })) << "the node page shows the node's write editor";
    ASSERT_TRUE(ops.write_editors.contains(key));
    EXPECT_EQ(ops.write_editors.at(key).value_text, "1.5");
    EXPECT_FALSE(ops.write_dialog) << "nothing is written before the user presses Write";

    // Without a session the tag cannot be written, and nothing opens.
    opc_ui_test::PluginProbe::disconnect(*run.plugin, "uasim");
    ASSERT_TRUE(run.frames_until([&] { return !opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim")->is_connected; }));
    run.host.requests.clear();
    const auto refused = run.plugin->write_tag(run.host.ctx, setpoint, halvex::TagValue{2.0});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Connect " + opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim")->name + " first");
    EXPECT_TRUE(run.host.requests.empty());
    EXPECT_EQ(run.plugin->describe_address(setpoint)->tab, opc_ui::proto::tab_key(opc_ui::state::ViewKey::Server{"uasim"}))
        << "the server page while the session is down";
    run.plugin->shutdown();
}

}  // namespace
