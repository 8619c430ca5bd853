// The call view on the bench simulator through the real plug-in: open F201's StartBackwash, see
// its arguments as the bench declares them, type the inputs into the view's fields, press Call and
// let the frames send it; a duration out of range comes back refused with its input named, a good
// one with the returned BackwashId, and the plant's own BackwashActive turns true. On the same connection marked a live plant for the session, the
// press asks first and a call recorded without that answer is refused before it is sent.
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/call/view.hpp>
#include <opc_ui/value_entry/write_editor.hpp>
#include <opc_ui/value_entry/write_guard.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <tessel_ui/keys.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace operations = opc_ui::operations;
namespace call = opc_ui::call;
namespace shared = opc_engine::engine::shared;
using opc_core::NodeId;

NodeId call_bench_id(const char* id) { return NodeId{2, std::string(id)}; }

struct BenchCall {
    opc_ui_test::PluginRun run;
    call::MethodRef ref;

    explicit BenchCall(const char* filter)
        : ref{"uasim", call_bench_id(filter), call_bench_id((std::string(filter) + ".StartBackwash").c_str()), filter, "StartBackwash"} {}

    operations::OperationState& state() { return opc_ui_test::PluginProbe::operations(*run.plugin); }
    operations::CallForm& form() { return state().call_forms[{ref.connection, ref.method}]; }
    const std::function<void(tessel_ui::Ui&)> body = [this](tessel_ui::Ui& ui) {
        const opc_ui::live::ConnSnapshot* conn = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        ASSERT_TRUE(conn);
        call::show(ui, state(), ref, *conn);
    };
    void draw() { run.harness.frame(body); }
    // Frames of the plug-in, each followed by one of the view, until `done` (30 s at most).
    bool frames_until(const std::function<bool()>& done) {
        return run.frames_until([&] {
            draw();
            return done();
        });
    }
    bool read() {
        return frames_until([&] {
            const auto found = state().method_facts.find({ref.connection, ref.method});
            return found != state().method_facts.end() && !std::holds_alternative<operations::MethodPending>(found->second);
        });
    }
    void press(tessel_ui::Key key) {
        run.harness.press_key(key);
        draw();
        draw();
    }
    // Clicks into input `index`, deletes its `old` text and types `text`, as the user would.
    void type_into(std::size_t index, std::string_view old, std::string_view text) {
        run.harness.click(run.harness.rect(call::input_field_id(ref, index)).centre(), body);
        for (std::size_t i = 0; i < old.size(); ++i) press(tessel_ui::Key::Backspace);
        run.harness.type_text(text);
        draw();
        // The view takes an edit after drawing; the next frame is laid out with the new text (a
        // valid one brings the preview back, which moves the button down).
        draw();
    }
    // A click on Call, then frames until the call ended, and one more of the view.
    void call_and_wait() {
        run.harness.click(run.harness.rect("call-button").centre(), body);
        ASSERT_TRUE(form().busy) << "the press recorded the call";
        ASSERT_TRUE(frames_until([&] { return !form().busy; }));
        draw();
    }
    std::vector<std::string> lines(std::string_view id) const {
        std::vector<std::string> out;
        for (const std::string& line : run.harness.text_lines_in(run.harness.rect(id)))
            out.push_back(opc_ui_test::squeezed(line));
        return out;
    }
};

// The value of `node` as the user's own subscription on the bench reports it, once it has one.
std::optional<opc_core::Value> item_value(opc_ui_test::PluginRun& run, opc_engine::SubId sub, const NodeId& node) {
    const auto* entry = opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim");
    return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) -> std::optional<opc_core::Value> {
        const auto* subs = s.connection(entry->conn)->subs.subscription(sub);
        if (!subs) return std::nullopt;
        const auto found = std::ranges::find(subs->items, node, &shared::ItemState::node);
        if (found == subs->items.end() || !found->value.value) return std::nullopt;
        return *found->value.value;
    });
}

TEST(CallViewBench, StartBackwashTypedCalledAndAnswered) {
    BenchCall b("Filtration.F201");
    b.run.build(b.run.options());
    ASSERT_TRUE(b.run.bench_connected());
    // The bench confirms its changes; the user switched that off for this session.
    opc_ui_test::PluginProbe::live(*b.run.plugin).entry("uasim")->confirm_writes = 0;

    const NodeId active = call_bench_id("Filtration.F201.BackwashActive");
    opc_ui_test::PluginProbe::queue(*b.run.plugin, opc_ui::action::CreateSubscription{250, -1, "uasim", "Backwash", {active}});
    opc_ui_test::PluginProbe::apply(*b.run.plugin);
    const auto& entry = *opc_ui_test::PluginProbe::live(*b.run.plugin).entry("uasim");
    ASSERT_TRUE(b.frames_until([&] {
        return std::ranges::any_of(entry.subscriptions, [&](const auto& s) { return item_value(b.run, s.sub, active).has_value(); });
    }));
    const auto own = std::ranges::find_if(entry.subscriptions, [&](const auto& s) { return item_value(b.run, s.sub, active).has_value(); });
    const opc_engine::SubId sub = own->sub;
    EXPECT_EQ(item_value(b.run, sub, active), opc_core::Value{opc_core::Variant{false}});

    ASSERT_TRUE(b.read());
    ASSERT_TRUE(std::holds_alternative<operations::MethodComplete>(b.state().method_facts.at({b.ref.connection, b.ref.method})));
    b.draw();
    const std::string grid = opc_ui::value_entry::widget_id("call-inputs", "uasim", b.ref.method);
    EXPECT_EQ(b.lines(grid), (std::vector<std::string>{"inputDataTypevaluedescription",
                                                       "DurationSecondsUInt160Waterphase,120-900s",
                                                       "AirScourBooleanfalseRuntheair-scourphasefirst"}));
    EXPECT_TRUE(b.lines("call-header")[0].starts_with("Filtration.F201.StartBackwash:Startsabackwashcycle")) << b.lines("call-header")[0];

    // A water phase under 120 s: the bench refuses it and says which input was wrong.
    b.type_into(0, "0", "30");
    b.type_into(1, "false", "true");
    EXPECT_EQ(b.form().input_texts, (std::vector<std::string>{"30", "true"}));
    b.call_and_wait();
    EXPECT_EQ(b.lines("call-result")[0], "Bad_InvalidArgument0x80AB0000\u00b7InputArgumentResults[Bad_OutOfRange,Good]");

    b.type_into(0, "30", "300");
    b.call_and_wait();
    const std::vector<std::string> result = b.lines("call-result");
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], "Good0x00000000") << "the bench judges the inputs only when it refuses them";
    EXPECT_TRUE(result[1].ends_with("ms"));
    const std::vector<std::string> outputs = b.lines(opc_ui::value_entry::widget_id("call-outputs", "uasim", b.ref.method));
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_TRUE(outputs[1].starts_with("BackwashIdUInt32")) << outputs[1];
    EXPECT_FALSE(outputs[1].starts_with("BackwashIdUInt32\u2014")) << "the returned id is shown";

    ASSERT_TRUE(b.frames_until([&] { return item_value(b.run, sub, active) == opc_core::Value{opc_core::Variant{true}}; }))
        << "the plant runs the backwash";
    b.run.plugin->shutdown();
}

TEST(CallViewBench, OnALivePlantThePressAsksAndAnUnansweredCallIsRefused) {
    BenchCall b("Filtration.F202");
    b.run.build(b.run.options());
    ASSERT_TRUE(b.run.bench_connected());
    auto* entry = opc_ui_test::PluginProbe::live(*b.run.plugin).entry("uasim");
    entry->confirm_writes = 0;
    entry->guard = static_cast<std::uint8_t>(opc_ui::live::Guard::LivePlant);
    ASSERT_TRUE(b.read());
    ASSERT_TRUE(b.frames_until([&] {
        const auto* conn = opc_ui_test::PluginProbe::snapshot(*b.run.plugin).connection("uasim");
        return conn && conn->guard == opc_ui::live::Guard::LivePlant;
    }));
    b.form().input_texts = {"300", "true"};
    b.draw();
    EXPECT_EQ(opc_ui_test::squeezed(b.run.harness.text_in(b.run.harness.rect("call-note"))),
              "OPCUAsimulatorisaliveplant:thecallasksforthemethodnamefirst.");
    b.run.harness.click(b.run.harness.rect("call-button").centre(), b.body);
    ASSERT_TRUE(b.state().call_dialog) << "the press asks for confirmation";
    EXPECT_FALSE(b.form().busy);

    // A call left without the dialog's answer, as a view drawn from a stale snapshot would leave it.
    const auto parsed = call::parse_inputs(std::get<operations::MethodComplete>(b.state().method_facts.at({b.ref.connection, b.ref.method})),
                                           b.form());
    call::record_call(b.form(), b.ref.object, call::input_values(parsed), "StartBackwash", "OPC UA simulator");
    ASSERT_TRUE(b.frames_until([&] { return !b.form().busy; }));
    ASSERT_TRUE(b.form().outcome);
    EXPECT_EQ(b.form().outcome->message, std::string(opc_ui::value_entry::unconfirmed_refusal));
    EXPECT_FALSE(b.form().outcome->status) << "nothing reached the server";
    b.draw();
    EXPECT_EQ(b.lines("call-result")[0], opc_ui_test::squeezed(opc_ui::value_entry::unconfirmed_refusal));
    b.run.plugin->shutdown();
}

}  // namespace
