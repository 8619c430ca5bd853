// The subscription actions against the real plug-in whose connections hand every command to a
// recorder instead of a server: the tests set what the engine's records say, and read back exactly
// which commands went out. "Nothing sent" is seen by a marker command sent after the action: the
// recorder gets a connection's commands in order, so the marker arriving next proves none came.
#include "recorded_run.hpp"

#include <opc_ui/address_space/explorer_rows.hpp>
#include <opc_ui/proto/tab_key.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace shared = opc_engine::engine::shared;
namespace action = opc_ui::action;
using opc_engine::SubId;
using opc_ui::state::ViewKey;
using opc_ui_test::SubActionRun;
using opc_ui_test::Texts;

const opc_core::NodeId actions_pump{2, std::string("Pump")};
// Differs from the text id "5" only in the kind of identifier. Both are needed to show that
// "ns=2;i=5" is found in Tank while "ns=2;s=5" is not.
const opc_core::NodeId five_numeric{2, std::uint32_t{5}};
const opc_core::NodeId five_text{2, std::string("5")};

// The actions of one case are queued together for one frame. The expected lists are complete, so
// an extra toast or command fails the case just as a missing one does.
struct SubActionCase {
    std::string_view what;
    std::vector<opc_ui::action::UiAction> actions;
    Texts told;
    Texts sent;
};

// The cases run one after another on the same plug-in, so what one leaves behind is there for the
// next. ns=2;s=5 is sent by the first two and still counts as new later, because a sent command
// does not change the engine's record here.
TEST(SubscriptionActions, RefusalsAndToastsOfTheItemActions) {
    SubActionRun run({opc_ui_test::profile("plant", "Plant"), opc_ui_test::profile("idle", "Idle")});
    const SubId tank = run.plant_with_tank({actions_pump, five_numeric});
    const SubId empty = run.create("Empty", {});
    // An empty record, so that the last case meets a subscription that is known and simply has no
    // items.
    run.engine_has("plant", empty, 1000, {});
    // In the order of the nodes given to plant_with_tank: first Pump, then the numeric 5.
    const auto items = run.handles("plant", tank);
    const std::string t = std::to_string(tank.value);
    const std::string first = std::to_string(items[0].value);
    const SubId gone{99};

    // Keep the two read cases next to each other: the second relies on the unanswered request left
    // by the first. The doubled read also shows that a request counts as pending within the frame
    // that made it.
    SubActionCase cases[] = {
        {"items added", {action::AddItems{tank, 1, 250, "plant", {five_text}}},
         {"1 item added to Tank: CreateMonitoredItems · sampling 250 ms · queue 1"},
         {"AddItems " + t + ": ns=2;s=5 sampling 250 queue 1"}},
        {"two items", {action::AddItems{tank, 3, -1, "plant", {five_text, actions_pump}}},
         {"2 items added to Tank: CreateMonitoredItems · sampling -1 ms · queue 3"},
         {"AddItems " + t + ": ns=2;s=5 sampling -1 queue 3 ns=2;s=Pump sampling -1 queue 3"}},
        {"no nodes", {action::AddItems{tank, 1, 250, "plant", {}}}, {"Cannot add items: There are no nodes to add."}, {}},
        {"unknown subscription", {action::AddItems{gone, 1, 250, "plant", {actions_pump}}}, {}, {}},
        {"never connected", {action::AddItems{tank, 1, 250, "idle", {actions_pump}}}, {}, {}},
        {"node already in", {action::AddNodeToSubscription{tank, "plant", "ns=2;s=Pump", "Pump"}},
         {"Pump is already in Tank: ns=2;s=Pump"}, {}},
        {"same number, other kind", {action::AddNodeToSubscription{tank, "plant", "ns=2;s=5", "Five"}},
         {"Five added to Tank: ns=2;s=5"}, {"AddItems " + t + ": ns=2;s=5 (Five) sampling 250 queue 2"}},
        {"numeric node already in", {action::AddNodeToSubscription{tank, "plant", "ns=2;i=5", "Five"}},
         {"Five is already in Tank: ns=2;i=5"}, {}},
        {"not a node", {action::AddNodeToSubscription{tank, "plant", "ns=2;q=5", "Odd"}}, {}, {}},
        {"node to a gone subscription", {action::AddNodeToSubscription{gone, "plant", "ns=2;s=5", "Five"}}, {}, {}},
        {"queue size", {action::ModifyItemQueueSize{tank, items[0], 4, "plant"}},
         {"Queue size 4 sent: ModifyMonitoredItems · item " + first + " of subscription " + t},
         {"ModifyItems " + t + ": item " + first + " queue 4"}},
        {"queue size of a gone subscription", {action::ModifyItemQueueSize{gone, items[0], 4, "plant"}},
         {"Queue size 4 not sent: Subscription 99 is gone from this connection."}, {}},
        {"queue size without a session", {action::ModifyItemQueueSize{tank, items[0], 4, "idle"}},
         {"Queue size 4 not sent: That server has no connection."}, {}},
        {"read twice in one frame",
         {action::ReadSubscriptionItems{tank, "plant"}, action::ReadSubscriptionItems{tank, "plant"}},
         {},
         {"Read ns=2;s=Pump ns=2;i=5 @13"}},
        {"read while one is pending", {action::ReadSubscriptionItems{tank, "plant"}}, {}, {}},
        {"read of no items", {action::ReadSubscriptionItems{empty, "plant"}},
         {"Nothing to read: The subscription has no items."}, {}},
    };
    for (SubActionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Moving the actions empties the case, so each can be performed only once.
        const auto [told, sent] = run.perform(std::move(c.actions));
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(sent, c.sent);
    }
    // Of three reads asked for Tank only one is pending, and the refused read of the empty
    // subscription added none. Handles and nodes are matched by position, so their order is part
    // of the check.
    const auto& reads = opc_ui_test::PluginProbe::subscriptions(*run.plugin).state().pending_reads;
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].handles, items) << "the handles in the order of the read's nodes";
    EXPECT_EQ(reads[0].sub, tank);
}

// Each action has to name the stopped engine as its reason, and none may show the text it uses for
// success.
TEST(SubscriptionActions, WithTheEngineStoppedNothingIsToldAsSent) {
    SubActionRun run({opc_ui_test::profile("plant", "Plant")});
    const SubId tank = run.plant_with_tank({actions_pump});
    const auto item = run.handles("plant", tank)[0];
    // Comes after the set-up, which needs the running engine for the subscription and its item.
    run.plugin->shutdown();

    SubActionCase cases[] = {
        {"queue size", {action::ModifyItemQueueSize{tank, item, 4, "plant"}},
         {"Queue size 4 not sent: The engine is not running."}, {}},
        {"one node", {action::AddNodeToSubscription{tank, "plant", "ns=2;s=5", "Five"}},
         {"Cannot add items: The engine is not running."}, {}},
        {"items", {action::AddItems{tank, 1, 250, "plant", {five_text}}},
         {"Cannot add items: The engine is not running."}, {}},
        {"read", {action::ReadSubscriptionItems{tank, "plant"}}, {"Cannot read: The engine is not running."}, {}},
        {"create", {action::CreateSubscription{1000, -1, "plant", "More", {actions_pump}}},
         {"Cannot create the subscription: The engine is not running."}, {}},
    };
    for (SubActionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the first list, the texts, is looked at: the question is what the user is told.
        EXPECT_EQ(run.perform(std::move(c.actions)).first, c.told);
    }
}

// Tells "no dialog" and "another dialog" apart from nothing else: both give null. The result
// points into the plug-in's own dialog and must be fetched anew once a later frame has replaced
// it.
const opc_ui::subscriptions::SubscriptionForm* subscription_form(const opc_ui::plugin::OpcPlugin& plugin) {
    return opc_ui_test::PluginProbe::dialog(plugin) ? std::get_if<opc_ui::subscriptions::SubscriptionForm>(&*opc_ui_test::PluginProbe::dialog(plugin)) : nullptr;
}

// The choice is followed from no connection at all, through the first connected row, to the page
// shown and the connection named. Only Plant has an interval of 250, which later proves whose
// settings the form took.
TEST(SubscriptionActions, TheNewSubscriptionFormChoosesItsConnectionAndName) {
    SubActionRun run({opc_ui_test::profile("plant", "Plant", 250), opc_ui_test::profile("lab", "Lab bench"), opc_ui_test::profile("pond", "Pond")});
    run.tick();
    EXPECT_EQ(run.perform({action::OpenNewSubscriptionDialog{"plant", {}}}).first,
              Texts{"No session to subscribe on: Connect to an OPC UA server first."});
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*run.plugin));

    run.connect("plant");
    // Held at Connecting, so that naming it has to fall through to another connection.
    run.connect("lab", shared::ConnState::Connecting);
    run.connect("pond");
    // Opens the form anew with each call and returns the id of the connection it chose, or
    // "(none)" when no form is open, so a refusal shows up as a plain text difference.
    const auto chosen = [&](std::optional<std::string> conn) {
        opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenNewSubscriptionDialog{std::move(conn), {actions_pump}});
        run.frames();
        const auto* form = subscription_form(*run.plugin);
        return form ? form->conn_id : std::string("(none)");
    };
    EXPECT_EQ(chosen("lab"), "plant") << "not connected, no page shown: the first connected row";
    EXPECT_EQ(chosen(std::nullopt), "plant");
    // Kept in a variable because the host stores only its address.
    const halvex::TabKey pond_page = opc_ui::proto::tab_key(ViewKey::Server{"pond"});
    run.host.ctx.active_tab = &pond_page;
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenView{ViewKey::Server{"pond"}});
    run.frames();
    EXPECT_EQ(chosen("lab"), "pond") << "the connection of the page shown";
    // An unknown id falls back in the same way as a known one that is not connected.
    EXPECT_EQ(chosen("nowhere"), "pond");
    EXPECT_EQ(chosen("plant"), "plant") << "a connected one named wins";

    // Belongs to the form from the last call above, the one for Plant. The next call of chosen
    // replaces that form, so the pointer is not used after it.
    const auto* form = subscription_form(*run.plugin);
    EXPECT_EQ(form->connection_name, "Plant");
    EXPECT_EQ(form->interval, "250") << "the saved connection's publishing interval";
    EXPECT_EQ(form->sampling, "-1");
    EXPECT_EQ(form->name, "Subscription 1");
    EXPECT_EQ(form->mode, opc_ui::subscriptions::FormMode::New);
    ASSERT_EQ(form->items.size(), 1u);
    EXPECT_EQ(form->items[0].node, actions_pump);

    // The counter-check to the 250 above: Pond was saved without an interval of its own and gets
    // the default of profile.
    EXPECT_EQ(chosen("pond"), "pond");
    EXPECT_EQ(subscription_form(*run.plugin)->interval, "500");

    // Takes the numbers 1 and 3 and leaves a gap. The next form has to suggest 2, where the number
    // of rows plus one would give 3 and the highest plus one 4.
    const auto [told, sent] = run.perform({action::CreateSubscription{250, -1, "plant", "Subscription 1", {actions_pump}},
                                           action::CreateSubscription{250, -1, "plant", "Subscription 3", {}}});
    EXPECT_EQ(told, (Texts{"Subscription 1 created: CreateSubscription · 250 ms requested",
                           "Subscription 3 created: CreateSubscription · 250 ms requested"}));
    ASSERT_EQ(sent.size(), 2u);
    // Leaves out the id, which the test does not know beforehand, and checks the interval and the
    // number of items around it.
    EXPECT_TRUE(sent[0].starts_with("CreateSubscription ") && sent[0].ends_with(" every 250 with 1")) << sent[0];
    // New rows are added at the end, so this is the id of "Subscription 3", whose page was opened
    // last.
    const SubId third = opc_ui_test::PluginProbe::live(*run.plugin).entry("plant")->subscriptions.back().sub;
    ASSERT_FALSE(run.tabs.empty());
    EXPECT_EQ(run.tabs.back(), opc_ui::proto::tab_key(ViewKey::Items{"plant", third}))
        << "the new subscription's page is shown";
    EXPECT_EQ(chosen("plant"), "plant");
    EXPECT_EQ(subscription_form(*run.plugin)->name, "Subscription 2") << "the smallest free number";
}

// The steps build on each other: the rename in the middle decides the texts of the delete dialog
// and of the toast at the end.
TEST(SubscriptionActions, EditUpdateAndDeleteASubscription) {
    SubActionRun run({opc_ui_test::profile("plant", "Plant")});
    const SubId tank = run.plant_with_tank({actions_pump});
    const std::string t = std::to_string(tank.value);

    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenEditSubscriptionDialog{tank, "plant"});
    run.frames();
    const auto* form = subscription_form(*run.plugin);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->mode, opc_ui::subscriptions::FormMode::Edit);
    EXPECT_EQ(form->sub, tank);
    EXPECT_EQ(form->name, "Tank");
    EXPECT_EQ(form->connection_name, "Plant");
    EXPECT_EQ(form->interval, "1000") << "the interval the engine asks for";
    EXPECT_EQ(form->sampling, "250") << "the live entry's record";

    // 1000 is already the interval, so only the row changes: its name becomes Level and its
    // sampling goes from 250 to 100, without a command or a toast.
    auto [told, sent] = run.perform({action::UpdateSubscription{tank, 1000, 100, "plant", "Level"}});
    EXPECT_EQ(told, Texts{});
    EXPECT_EQ(sent, Texts{}) << "the interval it has";
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).entry("plant")->subscriptions[0].name, "Level");
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).entry("plant")->subscriptions[0].sampling_ms, 100);
    // Now the interval differs, 2000 against 1000, and the change has to reach the server.
    std::tie(told, sent) = run.perform({action::SetPublishingInterval{tank, 2000, "plant"}});
    EXPECT_EQ(sent, Texts{"ModifySubscription " + t + " every 2000"});

    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenSubscription{tank, "chart", "plant"});
    run.frames();
    // Views are kept per connection and subscription together, so the same subscription id on
    // another connection would have its own pane.
    const auto& views = opc_ui_test::PluginProbe::subscriptions(*run.plugin).items().views;
    ASSERT_TRUE(views.contains({"plant", tank}));
    EXPECT_EQ(views.at({"plant", tank}).pane, opc_ui::items::ItemsPane::Chart);

    opc_ui_test::PluginProbe::queue(*run.plugin, action::AskDeleteSubscription{tank, "plant"});
    run.frames();
    const auto* confirm = std::get_if<opc_ui::dialogs::Confirmation>(&*opc_ui_test::PluginProbe::dialog(*run.plugin));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->title, "Delete Level?") << "named as its row lists it";
    EXPECT_EQ(confirm->body, "DeleteSubscriptions removes Level and its monitored items from the server. A watch list "
                             "file it was saved to stays.");
    EXPECT_EQ(confirm->button, "Delete subscription");
    // What the button will queue. The title and body could be right while this pointed to another
    // subscription.
    const auto* queued = std::get_if<action::DeleteSubscription>(&confirm->on_confirm);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->sub, tank);
    EXPECT_EQ(queued->conn, "plant");

    // Two presses of the button in one frame. The list takes copies of the action before any frame
    // runs, so the dialog may close in between.
    std::tie(told, sent) = run.perform({confirm->on_confirm, confirm->on_confirm});
    EXPECT_EQ(told, Texts{"Level deleted: DeleteSubscriptions · subscription " + t})
        << "the second finds nothing to delete and says nothing";
    EXPECT_EQ(sent, Texts{"DeleteSubscription " + t});
    // The deletion is remembered by connection and subscription, apart from the engine's own
    // records.
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).deleted_subscriptions.contains({"plant", tank}));
}

// The name is shown in two places that are filled separately, so both are read before and after
// the change.
TEST(SubscriptionActions, ARenameReachesTheTabAndTheExplorer) {
    SubActionRun run({opc_ui_test::profile("plant", "Plant")});
    const SubId tank = run.plant_with_tank({actions_pump});
    const ViewKey page = ViewKey::Items{"plant", tank};
    // Gives the tab's title first and then the label of each explorer row that leads to the same
    // page. Comparing with a list of two texts therefore also proves that exactly one such row
    // exists.
    const auto shown = [&] {
        const auto title = run.plugin->tab_title(opc_ui::proto::tab_key(page));
        std::vector<std::string> out{title ? title->title : "(no tab)"};
        const auto* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("plant");
        // Without the connection the list keeps one entry, which fails the comparison instead of
        // reading through a null pointer.
        if (!row) return out;
        for (const auto& r : opc_ui::address_space::rows(*row, "", tessel_ui::Colour{}))
            if (r.view == page) out.push_back(r.label);
        return out;
    };
    // An ASSERT, because the check after the rename says nothing unless the old name was shown in
    // both places first.
    ASSERT_EQ(shown(), (Texts{"Tank", "Tank"}));

    // Interval and sampling are the ones Tank already has, so the name is the only difference.
    run.perform({action::UpdateSubscription{tank, 1000, 250, "plant", "Level"}});
    EXPECT_EQ(shown(), (Texts{"Level", "Level"})) << "the tab title, then the explorer row";
}

// Two dialogs are requested before a single frame runs, and the one asked for last is left open.
TEST(SubscriptionActions, TheAddItemsFormReplacesThePendingDialog) {
    SubActionRun run({opc_ui_test::profile("plant", "Plant")});
    const SubId tank = run.plant_with_tank({actions_pump});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AskDeleteSubscription{tank, "plant"});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenAddItemsDialogForNode{tank, "plant", "ns=2;s=Valve"});
    run.frames();
    const auto* form = std::get_if<opc_ui::subscriptions::AddItemsForm>(&*opc_ui_test::PluginProbe::dialog(*run.plugin));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->conn_id, "plant");
    EXPECT_EQ(form->subscription_name, "Tank");
    EXPECT_EQ(form->nodes, "ns=2;s=Valve\n");
    EXPECT_EQ(form->sampling, "250");
    EXPECT_EQ(form->queue_size, "1");
    // The nodes already monitored, taken along so the form can tell them from new ones.
    EXPECT_EQ(form->existing, std::set<opc_core::NodeId>{actions_pump});
    EXPECT_FALSE(form->error);
    EXPECT_TRUE(form->fresh);
    EXPECT_EQ(form->sub, tank);

    // The form opened above doubles as the probe: it must still be open after the refused request.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenAddItemsDialog{SubId{99}, "plant"});
    run.frames();
    EXPECT_TRUE(std::holds_alternative<opc_ui::subscriptions::AddItemsForm>(*opc_ui_test::PluginProbe::dialog(*run.plugin)))
        << "a subscription no row lists opens nothing";
    // For a subscription that exists the form is built afresh, so the Valve line of the earlier
    // one is gone.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenAddItemsDialog{tank, "plant"});
    run.frames();
    EXPECT_EQ(std::get<opc_ui::subscriptions::AddItemsForm>(*opc_ui_test::PluginProbe::dialog(*run.plugin)).nodes, "");
}

}  // namespace
