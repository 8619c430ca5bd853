// The node page on the bench simulator through the real plug-in: a node view opened as the explorer
// opens it, the page drawn at every frame with the actions it queues handed to the plug-in. A
// variable is read and shown in its Attributes section; F201's StartBackwash opens on Call, finds
// its filter among its references, and its call panel calls it with the bench answering Good.
#include "plugin_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/node_page/page.hpp>
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace operations = opc_ui::operations;
using opc_core::NodeId;

struct BenchPage {
    opc_ui_test::PluginRun run;
    std::string text;
    std::vector<opc_ui::action::UiAction> queue;

    opc_ui::state::ViewKey key() const { return opc_ui::state::ViewKey{opc_ui::state::ViewKey::Node{"uasim", text}}; }
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            opc_ui::node_page::node_page(ui, {&opc_ui_test::PluginProbe::snapshot(*run.plugin), &queue, &opc_ui_test::PluginProbe::operations(*run.plugin), &opc_ui_test::PluginProbe::live(*run.plugin),
                                  opc_ui_test::PluginProbe::pages(*run.plugin).notation},
                             key(), "uasim", text);
        };
    }
    // One frame of the page, its actions handed to the plug-in as the page's frame does.
    void draw() {
        run.harness.frame(body());
        for (auto& a : queue) opc_ui_test::PluginProbe::queue(*run.plugin, std::move(a));
        queue.clear();
    }
    bool frames_until(const std::function<bool()>& done) {
        return run.frames_until([&] {
            draw();
            return done();
        });
    }
    opc_ui::node_page::NodePageState state() const { return opc_ui::node_page::check_node_page(opc_ui_test::PluginProbe::snapshot(*run.plugin), "uasim", text).state; }
    std::string screen() const { return opc_ui_test::screen_text(run.harness); }
};

TEST(NodePageBenchRoad, AVariableReadThenAMethodCalledFromItsPage) {
    BenchPage p;
    p.run.build(p.run.options());
    ASSERT_TRUE(p.run.bench_connected());
    opc_ui_test::PluginProbe::live(*p.run.plugin).entry("uasim")->confirm_writes = 0;  // the session's own switch, as the user sets it

    // A node nobody opened yet: the page's own read request brings it.
    p.text = "ns=2;s=Dosing.ChlorineResidual";
    ASSERT_TRUE(p.frames_until([&] { return p.state() == opc_ui::node_page::NodePageState::Read; })) << p.screen();
    p.draw();
    EXPECT_NE(p.screen().find("StatusCodeGood0x00000000"), std::string::npos) << p.screen();
    EXPECT_NE(p.screen().find("AttributesReferences"), std::string::npos) << p.screen();

    p.text = "ns=2;s=Filtration.F201.StartBackwash";
    opc_ui_test::PluginProbe::queue(*p.run.plugin, opc_ui::action::OpenView{p.key()});
    const operations::NodeKey method{"uasim", NodeId{2, std::string("Filtration.F201.StartBackwash")}};
    operations::OperationState& o = opc_ui_test::PluginProbe::operations(*p.run.plugin);
    ASSERT_TRUE(p.frames_until([&] {
        const auto found = o.method_facts.find(method);
        return found != o.method_facts.end() && std::holds_alternative<operations::MethodComplete>(found->second) &&
               p.run.harness.item("call-button");
    })) << p.screen();
    EXPECT_NE(p.screen().find("AttributesReferencesCall"), std::string::npos) << "a method opens on Call\n" << p.screen();
    EXPECT_NE(p.screen().find("F201.StartBackwash"), std::string::npos) << p.screen();

    o.call_forms[method].input_texts = {"300", "true"};
    p.draw();
    p.run.harness.click(p.run.harness.rect("call-button").centre(), p.body());
    ASSERT_TRUE(o.call_forms[method].busy) << "the press left the call for the operations\n" << p.screen();
    ASSERT_TRUE(p.frames_until([&] { return !o.call_forms[method].busy; }));
    ASSERT_TRUE(o.call_forms[method].outcome);
    ASSERT_TRUE(o.call_forms[method].outcome->status);
    EXPECT_EQ(o.call_forms[method].outcome->status->code, 0u) << "Good";
    ASSERT_EQ(o.call_forms[method].outcome->outputs.size(), 1u) << "the BackwashId";
    p.draw();
    const auto lines = p.run.harness.text_lines_in(p.run.harness.rect("call-result"));
    ASSERT_FALSE(lines.empty());
    const std::string result = opc_ui_test::squeezed(lines[0]);
    EXPECT_TRUE(result.starts_with("Good0x00000000")) << result;
    p.run.plugin->shutdown();
}

}  // namespace
