// The node page's road on the bench simulator, through the plug-in: open the chlorine residual in the
// attributes pane and read its value and status, follow its inverse reference in the references
// pane (the click's action applied by the plug-in) to the Dosing folder and read its attributes,
// then write the dosing setpoint through the write editor of its pane, read the node again and see
// the new value.
#include "plugin_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/node_page/page.hpp>
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace nodes = opc_ui::nodes;
using opc_core::NodeId;
using tessel_ui::Rect;

NodeId node_bench_id(const char* id) { return NodeId{2, std::string(id)}; }

// What the page hands the panes for one node: its published facts, its value and its browse.
struct NodeOnPage {
    opc_ui_test::PluginRun& run;
    NodeId node;
    std::string text;  // the NodeId text the page was opened with
    opc_ui::node_page::NodeViewState state{};
    std::vector<opc_ui::action::UiAction> queue{};
    opc_ui::views::ValueRecord record{};
    opc_ui::views::ValueReading reading{};

    const opc_ui::live::ConnSnapshot* conn() const { return opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim"); }
    const nodes::NodeSummary* summary() const {
        const auto* c = conn();
        if (!c || !c->live_share) return nullptr;
        const auto found = c->live_share->nodes.find(node);
        return found == c->live_share->nodes.end() ? nullptr : std::get_if<nodes::NodeSummary>(&found->second.body);
    }
    const nodes::ReferencesState* references() const {
        const auto& metas = opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->info.nodes;
        const auto found = metas.find(node);
        return found == metas.end() ? nullptr : &found->second.references;
    }
    bool listed() const { return references() && std::holds_alternative<nodes::ReferencesList>(*references()); }
    // The value as the page keeps it for the editor and the DataValue block.
    void take_value(const nodes::NodeSummary& s) {
        const opc_ui::items::ItemRow& v = s.value_row;
        record.node = node;
        record.value = v.value;
        record.display_text = v.value_text;
        record.unit = v.units;
        record.display_name = s.name;
        reading.status = v.status;
        reading.source_ms = v.time_ms;
        reading.server_ms = v.server_time_ms;
    }
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            const nodes::NodeSummary& s = *summary();
            take_value(s);
            const bool has_value = s.node_class == opc_ui::nodes::EngineClass::Variable;
            const opc_ui::node_page::NodePanes in{
                {conn(), &s, has_value ? opc_ui::node_page::NodeValue{&record, &reading} : opc_ui::node_page::NodeValue{}, text,
                 opc_ui_test::PluginProbe::pages(*run.plugin).notation},
                &opc_ui_test::PluginProbe::snapshot(*run.plugin),
                references(),
            };
            opc_ui::node_page::node_panes(ui, queue, in, opc_ui_test::PluginProbe::operations(*run.plugin), state, [](tessel_ui::Ui&, const opc_ui::call::MethodTarget&) {});
        };
    }
    void draw() { run.harness.frame(body()); }
    std::vector<std::string> lines() const { return opc_ui_test::screen_lines(run.harness); }
    bool reads(std::string_view part) const { return opc_ui_test::screen_reads(run.harness, part); }
    // The side panel's "Value" row, read under its "DataValue" header (the grid beside it has a
    // Value attribute row of its own).
    std::string data_value_row() const {
        const auto header = run.harness.item("DataValue");
        if (!header) return "";
        for (const auto& l : run.harness.text_lines_in(Rect({header->rect.min.x, header->rect.max.y}, {1280, 800})))
            if (const std::string line = opc_ui_test::squeezed(l); line.starts_with("Value")) return line;
        return "";
    }
    std::string screen() const { return opc_ui_test::screen_text(run.harness); }
    // Hands what the pane queued to the plug-in, as the page's frame does.
    void hand_on() {
        for (auto& action : queue) opc_ui_test::PluginProbe::queue(*run.plugin, std::move(action));
        queue.clear();
        opc_ui_test::PluginProbe::apply(*run.plugin);
    }
};

// Opens `node` as a click in the explorer would and waits until its facts and references are read.
bool open_node(opc_ui_test::PluginRun& run, NodeOnPage& page) {
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::OpenView{opc_ui::state::ViewKey{opc_ui::state::ViewKey::Node{"uasim", page.text}}});
    opc_ui_test::PluginProbe::apply(*run.plugin);
    return run.frames_until([&] { return page.summary() && page.listed(); });
}

TEST(NodeBenchRoad, ValueReferenceToItsFolderAndAWriteReadBack) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());

    NodeOnPage chlorine{run, node_bench_id("Dosing.ChlorineResidual"), "ns=2;s=Dosing.ChlorineResidual"};
    ASSERT_TRUE(open_node(run, chlorine));
    chlorine.draw();
    EXPECT_TRUE(chlorine.reads("StatusCodeGood0x00000000")) << chlorine.screen();
    EXPECT_TRUE(chlorine.reads("Variant0B")) << "a Double's encoding\n" << chlorine.screen();
    EXPECT_TRUE(chlorine.data_value_row().starts_with("Value0.")) << "the residual moves around 0.84\n"
                                                                   << chlorine.screen();

    // The references pane lists the browse; its inverse reference leads to the folder.
    chlorine.state.pane = opc_ui::node_page::references_pane_shown;
    chlorine.draw();
    const auto& rows = std::get<nodes::ReferencesList>(*chlorine.references()).rows;
    const auto parent = std::ranges::find_if(rows, [](const auto& r) { return !r.is_forward; });
    ASSERT_NE(parent, rows.end());
    EXPECT_EQ(parent->node, node_bench_id("Dosing"));
    const std::size_t at = static_cast<std::size_t>(parent - rows.begin());
    const float top = run.harness.rect("count-header").max.y + 30 + 24 * static_cast<float>(at);
    const Rect row({0, top + 1}, {1280, top + 23});
    EXPECT_EQ(opc_ui_test::squeezed(run.harness.text_in(row)), "OrganizesinverseDosingns=2;s=DosingObject")
        << chlorine.screen();
    run.harness.click(row.centre(), chlorine.body());
    ASSERT_EQ(chlorine.queue.size(), 1u);
    chlorine.hand_on();
    const opc_ui::state::ViewKey* shown = opc_ui::state::active_key(opc_ui_test::PluginProbe::pages(*run.plugin).views);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, (opc_ui::state::ViewKey{opc_ui::state::ViewKey::Node{"uasim", "ns=2;s=Dosing"}})) << "the target's page is shown";

    NodeOnPage dosing{run, node_bench_id("Dosing"), "ns=2;s=Dosing"};
    ASSERT_TRUE(run.frames_until([&] { return dosing.summary() && dosing.listed(); })) << "and read";
    dosing.draw();
    EXPECT_TRUE(dosing.reads("attributesoneRead")) << dosing.screen();
    EXPECT_TRUE(dosing.reads("NodeClassObject")) << dosing.screen();
    EXPECT_TRUE(dosing.reads("DisplayName\"Dosing\"")) << dosing.screen();
    EXPECT_FALSE(dosing.reads("DataValue")) << "a folder has no value";

    // The setpoint written through its pane's editor, then read again.
    NodeOnPage setpoint{run, node_bench_id("Dosing.DosingSetpoint"), "ns=2;s=Dosing.DosingSetpoint"};
    ASSERT_TRUE(open_node(run, setpoint));
    opc_ui::operations::OperationState& ops = opc_ui_test::PluginProbe::operations(*run.plugin);
    const auto button_enabled = [&] {
        const auto button = run.harness.item("write-button");
        return button && button->sense == tessel_ui::Sense::Click;
    };
    ASSERT_TRUE(run.frames_until([&] {
        setpoint.draw();
        return button_enabled();
    })) << "the setpoint's facts say it is writable\n" << setpoint.screen();
    ops.write_prefill_request = opc_ui::operations::WritePrefill{{"uasim", setpoint.node}, "1.75"};
    setpoint.draw();
    run.harness.click(run.harness.rect("write-button").centre(), setpoint.body());
    ASSERT_TRUE(ops.write_dialog);
    // The bench confirms its writes: the dialog's approval is what moves the write on.
    if (ops.write_dialog->phase == opc_ui::operations::WritePhase::Editing) ops.write_dialog->phase = opc_ui::operations::WritePhase::Requested;
    ASSERT_TRUE(run.frames_until([&] { return ops.write_dialog && ops.write_dialog->phase == opc_ui::operations::WritePhase::Finished; }));
    ASSERT_EQ(ops.write_dialog->result_lines.size(), 2u);
    std::string read_back;
    for (const auto& span : ops.write_dialog->result_lines[1].spans) read_back += span.text;
    EXPECT_EQ(read_back, "Read back 1.75 mg/L \u00b7 matches");

    setpoint.draw();
    run.harness.click(run.harness.rect("Read again").centre(), setpoint.body());
    ASSERT_EQ(setpoint.queue.size(), 1u);
    setpoint.hand_on();
    ASSERT_TRUE(run.frames_until([&] {
        const auto* s = setpoint.summary();
        return s && s->value_row.value == opc_core::Value{opc_core::Variant{1.75}};
    })) << "the node read again holds the written value";
    setpoint.draw();
    EXPECT_TRUE(setpoint.data_value_row().starts_with("Value1.75")) << setpoint.screen();
    EXPECT_TRUE(setpoint.reads("Variant0B")) << setpoint.screen();
    run.plugin->shutdown();
}

}  // namespace
