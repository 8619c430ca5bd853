// A node's write facts belong to the session that read them: the write editor of the real plug-in
// reads them once, shows what they say, and reads them anew once the connection has a new session,
// or once the connection was deleted and another was saved under its id.
#include "ops_method_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/value_entry/write_editor.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

namespace operations = opc_ui::operations;
namespace shared = opc_ui_test::shared;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;
using opc_ui_test::MethodRun;

const NodeId pump_speed{2, std::string("Pump.Speed")};

shared::ReadValue speed_attribute(std::uint8_t id, Value value) {
    opc_core::DataValue read;
    read.value = std::move(value);
    return shared::ReadValue{pump_speed, id, std::move(read)};
}

// A Double that everyone may read and write, or that this user may only read.
shared::Values speed_facts(std::uint8_t user_access) {
    return shared::Values{{speed_attribute(14, Value{Variant{NodeId{0, std::uint32_t{11}}}}),
                           speed_attribute(15, Value{Variant{std::int32_t{-1}}}), speed_attribute(17, Value{Variant{std::uint8_t{3}}}),
                           speed_attribute(18, Value{Variant{user_access}})}};
}


void reconnect_plant(MethodRun& run) {
    const opc_engine::ConnId c = run.conn("plant");
    opc_ui_test::PluginProbe::live(*run.plugin).shared->write([&](shared::State& s, std::uint64_t) { s.connection(c)->state = shared::ConnState::Failed; });
    run.connect("plant");
}

// "plant" deleted, then another connection saved under the same id and connected.
void plant_saved_again(MethodRun& run) {
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::DeleteConnection{"plant"});
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("plant") == nullptr; }));
    opc_ui_test::PluginProbe::live(*run.plugin).store.profiles.push_back(opc_ui_test::profile("plant", "Plant PLC"));
    run.connect("plant");
}

opc_ui::views::ValueRecord speed_record() {
    opc_ui::views::ValueRecord record;
    record.node = pump_speed;
    record.value = Value{Variant{12.5}};
    record.display_name = "Speed";
    return record;
}

void draw_speed_editor(MethodRun& run, const opc_ui::views::ValueRecord& record) {
    run.harness.frame([&](tessel_ui::Ui& ui) {
        const opc_ui::live::ConnSnapshot* conn = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("plant");
        ASSERT_NE(conn, nullptr);
        opc_ui::value_entry::write_editor(ui, run.ops(), *conn, record);
    });
}

// Whether a frame of the editor shows `text`, a wrapped sentence read whole.
bool editor_shows(MethodRun& run, const opc_ui::views::ValueRecord& record, std::string_view text) {
    draw_speed_editor(run, record);
    return opc_ui_test::screen_joined(run.harness).find(opc_ui_test::squeezed(text)) != std::string::npos;
}

TEST(WriteFactsAgain, ANewSessionOrAConnectionSavedAgainReadsTheFactsAnew) {
    struct Case {
        const char* name;
        shared::Outcome read;
        const char* shown;
        std::function<void(MethodRun&)> again;
    };
    const Case cases[] = {
        {"failed_then_reconnected", shared::Failed{{"the connection to the server was lost", std::nullopt}},
         "Cannot tell whether this node is writable. the connection to the server was lost", reconnect_plant},
        {"not_for_this_user_then_reconnected", speed_facts(1), "Not for this user.", reconnect_plant},
        {"not_for_this_user_then_saved_again", speed_facts(1), "Not for this user.", plant_saved_again},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MethodRun run;
        const opc_ui::views::ValueRecord record = speed_record();
        // One frame of the node's page with its write editor: how many times it had the node's
        // write facts read.
        const auto asks = [&] {
            const std::size_t mark = run.recorder->count();
            draw_speed_editor(run, record);
            run.tick();
            const opc_ui_test::Texts sent = run.sent_since(mark, "plant");
            return std::count(sent.begin(), sent.end(), "Read ns=2;s=Pump.Speed @14 @15 @17 @18");
        };
        ASSERT_EQ(asks(), 1);
        const operations::NodeKey key{"plant", pump_speed};
        const auto first = std::get<operations::WriteTargetFacts::Pending>(run.ops().write_targets.at(key).state);
        run.answer(first.read, c.read);
        if (first.browse) run.answer(*first.browse, shared::Failed{{"not looked at", std::nullopt}});
        run.tick();
        EXPECT_EQ(asks(), 0) << "facts that ended are not asked again by themselves";
        EXPECT_TRUE(editor_shows(run, record, c.shown)) << opc_ui_test::screen_text(run.harness);

        c.again(run);
        EXPECT_EQ(asks(), 1) << "asked again";
        EXPECT_TRUE(editor_shows(run, record, "Reading AccessLevel and DataType")) << opc_ui_test::screen_text(run.harness);
    }
}

// The writes listed under the old connection, what was typed for its nodes and its methods' call
// forms are of another server: the connection saved in its place starts with none of them.
TEST(WriteFactsAgain, AConnectionSavedUnderADeletedOnesIdStartsWithoutItsWrites) {
    MethodRun run;
    const opc_ui::views::ValueRecord record = speed_record();
    const operations::NodeKey key{"plant", pump_speed};
    operations::WriteRecord written;
    written.node_label = "Speed";
    written.current_value_text = "12.5";
    written.input = "40";
    written.read_back_text = "40";
    written.status = opc_core::StatusCode{0};
    written.node = pump_speed;
    run.ops().write_history["plant"].push_back(written);
    run.ops().write_history["line"].push_back(written);
    run.ops().write_editors[key].value_text = "41";
    run.ops().call_forms[{"plant", opc_ui_test::method("Pump.Start")}].input_texts = {"7"};
    ASSERT_TRUE(editor_shows(run, record, "Writes this session")) << opc_ui_test::screen_text(run.harness);

    plant_saved_again(run);
    EXPECT_FALSE(editor_shows(run, record, "Writes this session")) << opc_ui_test::screen_text(run.harness);
    EXPECT_FALSE(run.ops().write_history.contains("plant"));
    EXPECT_TRUE(run.ops().write_history.contains("line")) << "another connection's writes stay";
    EXPECT_FALSE(run.ops().call_forms.contains({"plant", opc_ui_test::method("Pump.Start")}));
    EXPECT_NE(run.ops().write_editors[key].value_text, "41");
}

}  // namespace
