// The add-items dialog: its NodeId lines (numbered with blank and comment lines, repeats and nodes
// monitored already left out, "nsu=" read against the connection's namespaces), the interval and
// queue size read after the lines, the toast for lines left out, the editor's keyboard when it
// opens, and a road on the bench simulator: items added through the dialog and monitored.
#include "dialog_fixture.hpp"
#include "dialog_road.hpp"

#include <opc_ui/subscriptions/dialog.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace action = opc_ui::action;
namespace shared = opc_engine::engine::shared;
using opc_core::NodeId;
using opc_ui::subscriptions::AddItemsForm;
using opc_ui_test::DialogFrames;

// Index 2 is where "urn:example:plant" stands in pumps_form's namespace table, so "ns=2;s=Tank"
// and "nsu=urn:example:plant;s=Tank" must both end up as plant_node("Tank").
NodeId plant_node(const char* id) { return NodeId{2, std::string(id)}; }

// A form for subscription 4 on "plant" with two nodes monitored already. queue_size stays at the
// form's own default, so a test that depends on it sets it.
AddItemsForm pumps_form(std::string nodes) {
    AddItemsForm form;
    form.conn_id = "plant";
    form.subscription_name = "Pumps";
    // Order matters: a URI's position is the namespace index it resolves to, and plant_node relies
    // on the plant's URI being third.
    form.namespaces = {"http://opcfoundation.org/UA/", "urn:server", "urn:example:plant"};
    form.nodes = std::move(nodes);
    form.sampling = "-1";
    // Lines naming these two are left out and counted; a text with nothing beyond them is refused.
    form.existing = {plant_node("P101.Speed"), plant_node("P102.Speed")};
    form.sub = opc_engine::SubId{4};
    return form;
}

// A refusal puts "Line N: " in front of this text, so the cases build their expected message from
// both pieces.
constexpr const char* not_a_node_id = "\"ns=2;x=Tag\" is not a NodeId. Write it as ns=2;s=Tag, i=2258 or nsu=urn:example:plant;s=Tag.";
constexpr const char* nothing_typed = "Type the NodeId of a variable, one per line, for example ns=2;s=Storage.T301.Level.";

// One text with its interval and queue size, and the outcome. A set message means refusal, and
// then sent and already are not looked at; without one, both are compared.
struct LinesCase {
    const char* name;
    std::string nodes;
    std::string sampling;
    std::string queue;
    std::optional<std::string> message;  // none: accepted, with these nodes
    action::NodeIds sent{};
    std::size_t already = 0;
};

TEST(DialogAddItems, ReadsTheLinesThenTheIntervalThenTheQueueSize) {
    const LinesCase cases[] = {
        {"a bad fourth line counts the blank and the comment", "i=2258\n\n# tanks\nns=2;x=Tag\n", "-1", "1",
         std::string("Line 4: ") + not_a_node_id},
        {"the first bad line is named, before a bad interval", "ns=2;x=Tag\nzzz", "fast", "0",
         std::string("Line 1: ") + not_a_node_id},
        {"a repeat goes once, in text order", "ns=2;s=Tank\ni=2258\nns=2;s=Tank", "-1", "1", std::nullopt,
         {plant_node("Tank"), NodeId{0, 2258u}}},
        {"everything monitored already", "ns=2;s=P101.Speed\nns=2;s=P102.Speed", "-1", "1",
         "Pumps is monitoring these already."},
        {"two monitored already and a new one", "ns=2;s=P101.Speed\nns=2;s=P102.Speed\nns=2;s=P103.Speed", "-1", "1",
         std::nullopt, {plant_node("P103.Speed")}, 2},
        {"only blanks and comments, before a bad queue size", "\n  \n# none yet\n", "-1", "0", nothing_typed},
        {"nothing at all", "", "-1", "1", nothing_typed},
        {"a namespace URI", "nsu=urn:example:plant;s=Tank", "-1", "1", std::nullopt, {plant_node("Tank")}},
        {"an unknown namespace URI", "nsu=urn:elsewhere;s=Tank", "-1", "1",
         "Line 1: nsu=urn:elsewhere;s=Tank does not resolve on this server: "},
        {"lines ending in CR LF", "ns=2;s=Tank\r\ni=2258\r\n", "-1", "1", std::nullopt, {plant_node("Tank"), NodeId{0, 2258u}}},
        {"sampling 0", "ns=2;s=Tank", "0", "1", std::nullopt, {plant_node("Tank")}},
        {"sampling -2", "ns=2;s=Tank", "-2", "1", "Sampling interval is -1 (the publishing interval), 0 (as fast as the "
                                                "server can) or a number of milliseconds."},
        {"queue 100,000", "ns=2;s=Tank", "-1", "100000", std::nullopt, {plant_node("Tank")}},
        {"queue 100,001", "ns=2;s=Tank", "-1", "100001", "Queue size is a whole number, 1 or more."},
        {"queue 0", "ns=2;s=Tank", "-1", "0", "Queue size is a whole number, 1 or more."},
        {"queue -1", "ns=2;s=Tank", "-1", "-1", "Queue size is a whole number, 1 or more."},
        {"queue 1.5", "ns=2;s=Tank", "-1", "1.5", "Queue size is a whole number, 1 or more."},
    };
    for (const LinesCase& c : cases) {
        // Puts the case's name into a failure message, as the cases share the same assertions. A
        // failed ASSERT still leaves the whole test, so later cases do not run then.
        SCOPED_TRACE(c.name);
        AddItemsForm form = pumps_form(c.nodes);
        form.sampling = c.sampling;
        form.queue_size = c.queue;
        const auto request = opc_ui::subscriptions::add_items_request(form);
        if (c.message) {
            ASSERT_FALSE(request);
            // Compared as a prefix because the unknown-URI message goes on after "on this server:
            // " with a text the case does not fix.
            EXPECT_TRUE(request.error().starts_with(*c.message)) << request.error();
            continue;
        }
        ASSERT_TRUE(request) << request.error();
        EXPECT_EQ(request->action.nodes, c.sent);
        // For P101, P102 and P103 this is 2, with P103 alone in nodes; the dialog's toast reports
        // such a count.
        EXPECT_EQ(request->already, c.already);
        EXPECT_EQ(request->action.sub, opc_engine::SubId{4});
        EXPECT_EQ(request->action.conn, "plant");
    }
}

// The callback keeps references to form and toasts, so both must be declared before the returned
// DialogFrames and outlive it.
DialogFrames add_frames(AddItemsForm& form, std::vector<halvex::PluginRequest>& toasts) {
    return DialogFrames([&form, &toasts](tessel_ui::Context& ctx, std::vector<opc_ui::action::UiAction>& actions) {
        return opc_ui::subscriptions::show_add_items(form, ctx, actions, toasts);
    });
}

TEST(DialogAddItems, TheEditorHasTheKeyboardAndLinesLeftOutAreToldInAToast) {
    // The trailing newline leaves an empty second line, so the typed NodeId becomes a line of its
    // own instead of running on from P101.Speed.
    AddItemsForm form = pumps_form("ns=2;s=P101.Speed\n");
    form.queue_size = "5";
    std::vector<halvex::PluginRequest> toasts;
    DialogFrames d = add_frames(form, toasts);
    // Nothing clicks the editor before the typing, so the text can reach form.nodes only if the
    // dialog gave the editor the keyboard itself during these frames.
    d.frame();
    d.frame();
    EXPECT_TRUE(d.shows("Add items to Pumps"));
    d.harness.type_text("ns=2;s=P103.Speed");
    d.frame();
    EXPECT_EQ(form.nodes, "ns=2;s=P101.Speed\nns=2;s=P103.Speed") << "typed after the given node's line";
    d.click("Add items");
    EXPECT_FALSE(d.open);
    ASSERT_EQ(d.actions.size(), 1u);
    const auto& added = std::get<action::AddItems>(d.actions[0]);
    // Two lines went in and P101.Speed is monitored, so one node is sent and the toast below
    // counts the other.
    EXPECT_EQ(added.nodes, action::NodeIds{plant_node("P103.Speed")});
    EXPECT_EQ(added.queue_size, 5u);
    EXPECT_EQ(added.sampling_ms, -1.0f);
    ASSERT_EQ(toasts.size(), 1u);
    const auto& toast = std::get<halvex::request::ShowToast>(toasts[0]);
    EXPECT_EQ(toast.title, "1 already monitored");
    EXPECT_EQ(toast.body, "Pumps");
}

// The one line given is monitored already, so adding is refused: the dialog stays open with the
// reason in form.error. The same dialog then goes on through an edit to Cancel, and the empty
// lists at the end cover both the refusal and the cancel.
TEST(DialogAddItems, ARefusalKeepsTheDialogUntilTheTextChangesAndCancelSendsNothing) {
    AddItemsForm form = pumps_form("ns=2;s=P101.Speed\n");
    std::vector<halvex::PluginRequest> toasts;
    DialogFrames d = add_frames(form, toasts);
    d.click("Add items");
    EXPECT_TRUE(d.open);
    EXPECT_EQ(form.error, "Pumps is monitoring these already.");
    // The click sets the error; another frame is run before looking for its text in the dialog.
    d.frame();
    EXPECT_TRUE(d.shows("Pumps is monitoring these already."));
    // The keyboard is put back into the editor by its id, as the last click was on the button.
    d.click("add-items-nodes");
    d.harness.type_text("x");
    d.frame();
    EXPECT_FALSE(form.error) << "an edit clears it";
    d.click("Cancel");
    EXPECT_FALSE(d.open);
    EXPECT_TRUE(d.actions.empty());
    EXPECT_TRUE(toasts.empty());
}

// The subscription is created without items, so the two values awaited at the end can come only
// from what the dialog sent.
TEST(DialogAddItems, OnTheBenchItemsAddedThroughTheDialogAreMonitored) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    opc_ui_test::PluginProbe::queue(*run.plugin, action::CreateSubscription{250, -1, "uasim", "Dosing", {}});
    ASSERT_TRUE(run.frames_until([&] { return run.subscription_named("uasim", "Dosing"); }));
    // The wait above ended with the subscription found, which makes this dereference valid. The id
    // is then used both to open the dialog and to look up its items.
    const opc_engine::SubId dosing = run.subscription_named("uasim", "Dosing")->sub_id;

    // The dialog takes the server's namespace table as it stands when it opens.
    ASSERT_TRUE(run.bench_namespaces_known());
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenAddItemsDialog{dosing, "uasim"});
    // The queued action needs a frame before the form is pending; a second one follows before the
    // typing starts.
    opc_ui_test::window_frame(run);
    ASSERT_NE(opc_ui_test::pending<AddItemsForm>(run), nullptr);
    opc_ui_test::window_frame(run);
    // One line is written with the index and the next with the server's URI, so both notations are
    // resolved against the bench's real namespace table.
    opc_ui_test::type_into_dialog(run, "ns=2;s=Dosing.ChlorineResidual");
    opc_ui_test::press_in_dialog(run, tessel_ui::Key::Enter);
    opc_ui_test::type_into_dialog(run, "nsu=urn:halvex:sim:water-plant;s=Storage.T301.Level");
    opc_ui_test::click_in_dialog(run, "Add items");
    const AddItemsForm* left = opc_ui_test::pending<AddItemsForm>(run);
    // A null form means the dialog closed. If it is still open, the form's error is printed, which
    // tells a refused text from a click that did nothing.
    ASSERT_EQ(left, nullptr) << (left && left->error ? *left->error : std::string("closed"));

    // True once the item is in the shared state and carries a value; an item merely listed does
    // not count. Until the engine has the subscription or the item the answer is false, so this
    // can be polled from the first frame on.
    const auto monitored = [&](const NodeId& node) {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) {
            const auto* sub = s.connection(opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->conn)->subs.subscription(dosing);
            if (!sub) return false;
            const auto found = std::ranges::find(sub->items, node, &shared::ItemState::node);
            return found != sub->items.end() && found->value.value.has_value();
        });
    };
    // Looking for Storage.T301.Level under index 2 also checks that its "nsu=" line resolved to
    // that index on the bench.
    EXPECT_TRUE(opc_ui_test::window_frames_until(run, [&] {
        return monitored(plant_node("Dosing.ChlorineResidual")) && monitored(plant_node("Storage.T301.Level"));
    })) << "both items report values";
    run.plugin->shutdown();
}

}  // namespace
