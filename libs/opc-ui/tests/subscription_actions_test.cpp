// The subscription actions against the real plug-in whose connections hand every command to a
// recorder instead of a server: the tests set what the engine's records say, and read back exactly
// which commands went out. "Nothing sent" is seen by a marker command sent after the action: the
// recorder gets a connection's commands in order, so the marker arriving next proves none came.
#include "live_fixture.hpp"
#include "plugin_run.hpp"

#include <opc_ui/plugin/opc_plugin.hpp>
#include <opc_ui/proto/view_key.hpp>
#include <opc_ui/store.hpp>

#include <opc_core/nodeid/text.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/overloaded.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;
namespace action = opc_ui::action;
using namespace std::chrono_literals;
using opc_engine::SubId;
using opc_ui::ViewKey;
using Texts = std::vector<std::string>;

// The kind of identifier is part of the text: {2, "Pump"} becomes "ns=2;s=Pump" and the number 5
// becomes "ns=2;i=5".
std::string text(const opc_core::NodeId& node) { return opc_core::nodeid::text::node_id_text(node); }

// Turns a command into one line that tests compare as text. The cast to the CommandData base gives
// std::visit the variant itself. The generic last lambda is chosen only where no exact one fits,
// and its "other" keeps an unexpected command visible in the comparison instead of dropping it.
std::string describe(const engine::Command& command) {
    return std::visit(
        hvx_core::overloaded{
            [](const engine::AddItems& c) {
                // For one named item this gives, say, "AddItems 7: ns=2;s=5 (Five) sampling 250
                // queue 2". The sampling goes through int because std::to_string of a floating
                // value would print 250.000000.
                std::string out = "AddItems " + std::to_string(c.sub.value) + ":";
                for (const auto& i : c.items)
                    out += " " + text(i.node) + (i.display_name ? " (" + *i.display_name + ")" : "") + " sampling " +
                           std::to_string(int(i.sampling_ms)) + " queue " + std::to_string(i.queue_size);
                return out;
            },
            [](const engine::ModifyItems& c) {
                // An item without a queue size prints as queue 0. A sampling change is shown only
                // as the word "sampling", without its value, so a command meant to change the
                // queue alone must not have that word.
                std::string out = "ModifyItems " + std::to_string(c.sub.value) + ":";
                for (const auto& i : c.items)
                    out += " item " + std::to_string(i.handle.value) + " queue " + std::to_string(i.queue_size.value_or(0)) +
                           (i.sampling_ms ? " sampling" : "");
                return out;
            },
            [](const engine::Read& c) {
                // Nodes come first, in the order of the request, then each attribute as @ and its
                // number. Tests rely on that order to match the nodes with the item handles.
                std::string out = "Read";
                for (const auto& n : c.nodes) out += " " + text(n);
                for (const auto a : c.attributes) out += " @" + std::to_string(a);
                return out;
            },
            [](const engine::CreateSubscription& c) {
                // Only the number of items is given, not which ones. A missing publishing interval
                // prints as 0.
                return "CreateSubscription " + std::to_string(c.sub.value) + " every " +
                       std::to_string(int(c.publishing_ms.value_or(0))) + " with " + std::to_string(c.items.size());
            },
            [](const engine::ModifySubscription& c) {
                return "ModifySubscription " + std::to_string(c.sub.value) + " every " + std::to_string(int(c.publishing_ms));
            },
            [](const engine::DeleteSubscription& c) { return "DeleteSubscription " + std::to_string(c.sub.value); },
            [](const auto&) { return std::string("other"); },
        },
        static_cast<const engine::CommandData&>(command));
}

// Every command the connections received, in arrival order, with the connection that got it.
struct Recorder {
    // Guards the list, as connections add to it while the test thread may be blocked in wait_for
    // or asking for the count.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<opc_engine::ConnId, engine::Command>> commands;

    // Wakes the waiter after each command. The waiter looks at the size itself, so a wake for a
    // command that is not yet enough only makes it wait on.
    void add(opc_engine::ConnId conn, engine::Command c) {
        std::lock_guard lock(mutex);
        commands.emplace_back(conn, std::move(c));
        arrived.notify_all();
    }
    // Waits (at most 30 s) until `n` commands came; all of them.
    std::vector<std::pair<opc_engine::ConnId, engine::Command>> wait_for(std::size_t n) {
        // Returns a copy made under the lock, so the caller can read it while more commands
        // arrive. After a timeout the copy is shorter than n, and the caller has to check for
        // that.
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, 30s, [&] { return commands.size() >= n; });
        return commands;
    }
    // Taken before an action as the mark from which its commands are read.
    std::size_t count() {
        std::lock_guard lock(mutex);
        return commands.size();
    }
};

// Stands in for a connection's task: it takes commands from the queue and answers none. Both
// parameters are taken by value, so the coroutine's frame owns them for as long as it runs, after
// the function that started it has returned.
asio::awaitable<void> recording_connection(engine::ConnectionStart start, std::shared_ptr<Recorder> recorder) {
    for (;;) {
        // The queue is emptied before waiting, so commands that came in a burst are recorded one
        // after the other and in order.
        auto got = start.commands.try_recv();
        if (got.status == hvx_core::RecvStatus::Value) {
            recorder->add(start.conn, std::move(*got.value));
            continue;
        }
        // The sending side is gone and the queue is empty: nothing can come any more, so the task
        // ends.
        if (got.status == hvx_core::RecvStatus::Disconnected) co_return;
        // Waits without a time limit until there is something to take. Cancellation is the other
        // way out, and without it a stop of the engine would leave this loop waiting.
        const auto wake = co_await hvx_core::async::wait_ready(start.commands, std::nullopt);
        if (wake == hvx_core::async::Wake::Cancelled) co_return;
    }
}

// A saved connection without security, at site "Lab". Its endpoint has to differ per id only,
// since the recording task takes the place of a real connection. The publishing interval of 500 is
// what a new subscription form offers unless a test passes another.
opc_ui::Profile profile(const std::string& id, std::string name, std::uint32_t publishing_ms = 500) {
    opc_ui::Profile p = opc_ui_test::saved(id, "Lab", "opc.tcp://127.0.0.1:4/" + id);
    p.name = std::move(name);
    p.policy = "None";
    p.mode = opc_ui::SecurityMode::None;
    p.advanced.publishing_ms = publishing_ms;
    return p;
}

// Marks the end of an action's commands. It has to be an id that no test uses for a subscription
// of its own, as sent_since stops at the first SetPublishing that carries it. The value still fits
// 32 unsigned bits.
constexpr SubId marker_sub{4'000'000'000u};

// Runs the plug-in frame by frame with the real engine behind it. A test connects first, then
// creates a subscription, then writes the engine's record of it by hand, because no server answers
// to do so. After that it performs actions and compares what was told and sent.
struct SubActionRun : opc_ui_test::PluginRun {
    // Shared with the connection tasks, so the recorder stays alive for as long as one of them can
    // still add to it.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // Grows over the whole run and is not cleared by frames, so a test looks at its last entry.
    std::vector<halvex::TabKey> tabs;  // the tabs the shell was asked to open or focus

    // The workspace file has to be there before build, since the plug-in gets its saved
    // connections from it.
    explicit SubActionRun(const std::vector<opc_ui::Profile>& saved) {
        hvx_test::write_text(dir / "opcua" / "workspace.json", opc_ui::store::workspace_text({"Lab"}, saved));
        opc_ui::OpcPlugin::Options o = options();
        // Only the connection task is replaced. The engine itself is started as usual, so commands
        // take their real way up to the connection's queue.
        o.starters.engine = [r = recorder](engine::StartInputs inputs) {
            inputs.tasks.connection = [r](engine::ConnectionStart s) { return recording_connection(std::move(s), r); };
            return engine::EngineHandle::start(std::move(inputs));
        };
        build(std::move(o));
    }
    // Runs before the members and the base are destroyed, so the engine is stopped while the
    // recorder and the host still exist. A test may already have shut the plug-in down itself.
    ~SubActionRun() { plugin->shutdown(); }

    // The entry is not checked: the connection must have been connected before, or there is
    // nothing to point to.
    opc_engine::ConnId conn(std::string_view id) { return plugin->live().entry(id)->conn; }
    // Connects `id` and makes the engine report it `state`.
    void connect(std::string_view id, shared::ConnState state = shared::ConnState::Connected) {
        // Leaves only this helper if it fails, and the caller goes on.
        ASSERT_TRUE(plugin->connect(id));
        const auto c = conn(id);
        // The engine makes its record some time after the request, so frames are run until it
        // appears. Writing the state earlier would go through a null pointer.
        ASSERT_TRUE(frames_until([&] { return plugin->live().shared->read([&](const shared::State& s) {
            return s.connection(c) != nullptr;
        }); }));
        // The recording task reports no progress, so the state is set here by hand. The tick
        // afterwards lets the plug-in take it in before the test acts on it.
        plugin->live().shared->write([&](shared::State& s, std::uint64_t) { s.connection(c)->state = state; });
        tick();
    }
    // The engine's record of a subscription with these items, as the server would have taken it.
    void engine_has(std::string_view id, SubId sub, double publishing_ms, const std::vector<opc_core::NodeId>& nodes) {
        const auto c = conn(id);
        plugin->live().shared->write([&](shared::State& s, std::uint64_t version) {
            shared::SubState record;
            record.sub = sub;
            record.publishing_ms = publishing_ms;
            record.state = shared::RecordState::Active;
            for (const auto& node : nodes) {
                engine::ItemRequest r{plugin->live().engine->next_item_handle(), node, std::nullopt, -1, 2};
                record.items.push_back(shared::ItemState::make(r, text(node), version));
            }
            // The index is built from the items, so this comes after the last of them and before
            // the record is moved into the shared state.
            record.rebuild_index();
            s.connection(c)->subs.subscriptions.push_back(std::move(record));
        });
        tick();
    }
    // Handles in the order the nodes were given to engine_has. The record has to exist, as the
    // lookup is not checked. The list is copied out because the state may only be looked at inside
    // read.
    std::vector<opc_engine::ItemHandle> handles(std::string_view id, SubId sub) {
        const auto c = conn(id);
        return plugin->live().shared->read([&](const shared::State& s) {
            std::vector<opc_engine::ItemHandle> out;
            for (const auto& item : s.connection(c)->subs.subscription(sub)->items) out.push_back(item.handle);
            return out;
        });
    }
    // Two frames (the second routes the notices the first left), then what the shell was handed.
    Texts frames() {
        tick();
        tick();
        Texts out;
        // The exchange empties the host's list, so each call returns only what came since the one
        // before. A toast turns into "title: body", tabs are gathered on the side, and requests of
        // other kinds are dropped.
        for (const halvex::PluginRequest& r : std::exchange(host.requests, {})) {
            if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) out.push_back(t->title + ": " + t->body);
            if (const auto* t = std::get_if<halvex::OpenTab>(&r)) tabs.push_back(t->key);
        }
        return out;
    }
    // The commands sent on `id` by the actions of the last frames: those before the marker. Other
    // connections' commands may arrive in between and are left out.
    Texts sent_since(std::size_t mark, std::string_view id) {
        const opc_engine::ConnId to = conn(id);
        // Sent on the same connection as the action's commands, so it queues up behind them. On
        // another connection nothing could be said about which arrives first.
        plugin->live().engine->send(engine::SetPublishing{to, marker_sub, true});
        Texts out;
        for (std::size_t n = mark + 1;; ++n) {
            const auto all = recorder->wait_for(n);
            // The wait ran out. The text returned matches no expected list, so the test fails with
            // a readable reason instead of hanging.
            if (all.size() < n) return {"(the marker never came)"};
            const auto& [on, command] = all[n - 1];
            // A command for another connection still uses up one place in the list, so n moves on
            // past it.
            if (on != to) continue;
            const auto* p = std::get_if<engine::SetPublishing>(&command);
            if (p && p->sub == marker_sub) return out;
            out.push_back(describe(command));
        }
    }
    // Performs `actions` in one frame: the toasts and notices, and the commands that went out. Every
    // command sent before must have reached the recorder, as `perform` itself waits for its own.
    std::pair<Texts, Texts> perform(std::vector<opc_ui::UiAction> actions, std::string_view sent_on = "plant") {
        // Has to be read before the actions are queued, or a fast command could be counted as an
        // earlier one.
        const std::size_t mark = recorder->count();
        for (auto& a : actions) plugin->queue(std::move(a));
        Texts told = frames();
        // Without an engine or a live entry the marker cannot be sent. The second list is then
        // empty by construction and proves nothing about what went out.
        const bool sendable = plugin->live().engine && plugin->live().entry(sent_on);
        return {told, sendable ? sent_since(mark, sent_on) : Texts{}};
    }
    // Through `perform`, so that its CreateSubscription is among the commands already counted.
    // "plant" connected with the subscription "Tank" (sampling 250) of `nodes`, which the engine has.
    SubId plant_with_tank(const std::vector<opc_core::NodeId>& nodes) {
        tick();
        connect("plant");
        const SubId tank = create("Tank", nodes, 250);
        engine_has("plant", tank, 1000, nodes);
        return tank;
    }
    // Creating adds a row at the end of the connection's list, which is where the new id is read.
    // Going through perform also takes the creation's toast away, so the next action's texts are
    // its own.
    SubId create(std::string name, std::vector<opc_core::NodeId> nodes, float sampling = -1) {
        perform({action::CreateSubscription{1000, sampling, "plant", std::move(name), std::move(nodes)}});
        return plugin->live().entry("plant")->subscriptions.back().sub;
    }
};

const opc_core::NodeId pump{2, std::string("Pump")};
// The same digits as the text id below but another kind of identifier: "ns=2;i=5" against
// "ns=2;s=5". Comparing the digits alone would wrongly take one for the other.
const opc_core::NodeId five_numeric{2, std::uint32_t{5}};
const opc_core::NodeId five_text{2, std::string("5")};

// One action or several in a single frame, with the exact toasts and commands expected. Empty
// lists mean that nothing is told or nothing is sent.
struct Case {
    std::string_view what;
    std::vector<opc_ui::UiAction> actions;
    Texts told;
    Texts sent;
};

// All cases share one run, in order. Added items never enter the engine's record, as nothing
// answers the command. That is why ns=2;s=5 still counts as new in a later case although two
// earlier ones sent it.
TEST(SubscriptionActions, RefusalsAndToastsOfTheItemActions) {
    SubActionRun run({profile("plant", "Plant"), profile("idle", "Idle")});
    const SubId tank = run.plant_with_tank({pump, five_numeric});
    const SubId empty = run.create("Empty", {});
    // Gives the empty subscription a record too, so the read is refused for having no items and
    // not for want of a record.
    run.engine_has("plant", empty, 1000, {});
    // Index 0 is the handle of Pump and index 1 that of the numeric 5, as the record lists them.
    const auto items = run.handles("plant", tank);
    const std::string t = std::to_string(tank.value);
    const std::string first = std::to_string(items[0].value);
    // An id that neither a row nor a record has.
    const SubId gone{99};

    // The order of the read cases matters: the doubled read leaves one request without an answer,
    // and the case after it expects to be held back by that same request. The read of the empty
    // subscription is refused for another reason and leaves nothing pending.
    Case cases[] = {
        {"items added", {action::AddItems{tank, 1, 250, "plant", {five_text}}},
         {"1 item added to Tank: CreateMonitoredItems · sampling 250 ms · queue 1"},
         {"AddItems " + t + ": ns=2;s=5 sampling 250 queue 1"}},
        {"two items", {action::AddItems{tank, 3, -1, "plant", {five_text, pump}}},
         {"2 items added to Tank: CreateMonitoredItems · sampling -1 ms · queue 3"},
         {"AddItems " + t + ": ns=2;s=5 sampling -1 queue 3 ns=2;s=Pump sampling -1 queue 3"}},
        {"no nodes", {action::AddItems{tank, 1, 250, "plant", {}}}, {"Cannot add items: There are no nodes to add."}, {}},
        {"unknown subscription", {action::AddItems{gone, 1, 250, "plant", {pump}}}, {}, {}},
        {"never connected", {action::AddItems{tank, 1, 250, "idle", {pump}}}, {}, {}},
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
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The actions are moved out, which is why the cases are not const and can be run only
        // once.
        const auto [told, sent] = run.perform(std::move(c.actions));
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(sent, c.sent);
    }
    // Three read actions were made for Tank, two in one frame and one later, and a single request
    // remains. The handles are kept beside it because the command carries nodes only.
    const auto& reads = run.plugin->subscriptions().subs.pending_reads;
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].handles, items) << "the handles in the order of the read's nodes";
    EXPECT_EQ(reads[0].sub, tank);
}

TEST(SubscriptionActions, WithTheEngineStoppedNothingIsToldAsSent) {
    SubActionRun run({profile("plant", "Plant")});
    const SubId tank = run.plant_with_tank({pump});
    const auto item = run.handles("plant", tank)[0];
    // Stopped only now: the subscription id, the record and the item handle all need a running
    // engine.
    run.plugin->shutdown();

    Case cases[] = {
        {"queue size", {action::ModifyItemQueueSize{tank, item, 4, "plant"}},
         {"Queue size 4 not sent: The engine is not running."}, {}},
        {"one node", {action::AddNodeToSubscription{tank, "plant", "ns=2;s=5", "Five"}},
         {"Cannot add items: The engine is not running."}, {}},
        {"items", {action::AddItems{tank, 1, 250, "plant", {five_text}}},
         {"Cannot add items: The engine is not running."}, {}},
        {"read", {action::ReadSubscriptionItems{tank, "plant"}}, {"Cannot read: The engine is not running."}, {}},
        {"create", {action::CreateSubscription{1000, -1, "plant", "More", {pump}}},
         {"Cannot create the subscription: The engine is not running."}, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the texts are compared. With no engine to carry the marker, perform has no commands
        // to return.
        EXPECT_EQ(run.perform(std::move(c.actions)).first, c.told);
    }
}

// Null when no dialog is open or another kind is. The pointer leads into the plug-in's dialog, so
// it has to be fetched again after a frame that opens another one.
const opc_ui::subs::SubscriptionForm* subscription_form(const opc_ui::OpcPlugin& plugin) {
    return plugin.dialog() ? std::get_if<opc_ui::subs::SubscriptionForm>(&*plugin.dialog()) : nullptr;
}

// Plant is saved with an interval of 250 and the other two with 500, so the form's interval tells
// which connection it was filled from.
TEST(SubscriptionActions, TheNewSubscriptionFormChoosesItsConnectionAndName) {
    SubActionRun run({profile("plant", "Plant", 250), profile("lab", "Lab bench"), profile("pond", "Pond")});
    run.tick();
    // Plant is saved but not connected, so naming it does not help and no form opens.
    EXPECT_EQ(run.perform({action::OpenNewSubscriptionDialog{"plant", {}}}).first,
              Texts{"No session to subscribe on: Connect to an OPC UA server first."});
    EXPECT_FALSE(run.plugin->dialog());

    run.connect("plant");
    // Lab has a connection that is not ready yet, which separates "has an entry" from "is
    // connected" in the choices below.
    run.connect("lab", shared::ConnState::Connecting);
    run.connect("pond");
    // Asks for the form with a given connection, or none, and returns the id the form settled on.
    // An earlier form may still be open: the new one replaces it.
    const auto chosen = [&](std::optional<std::string> conn) {
        run.plugin->queue(action::OpenNewSubscriptionDialog{std::move(conn), {pump}});
        run.frames();
        const auto* form = subscription_form(*run.plugin);
        return form ? form->conn_id : std::string("(none)");
    };
    EXPECT_EQ(chosen("lab"), "plant") << "not connected, no page shown: the first connected row";
    EXPECT_EQ(chosen(std::nullopt), "plant");
    // The host is given the address of this key, so it has to be a named variable that lasts
    // beyond the statement.
    const halvex::TabKey pond_page = opc_ui::proto::view_key(ViewKey::Server{"pond"});
    run.host.ctx.active_tab = &pond_page;
    run.plugin->queue(action::OpenView{ViewKey::Server{"pond"}});
    run.frames();
    EXPECT_EQ(chosen("lab"), "pond") << "the connection of the page shown";
    // An id that belongs to no connection is treated like one that is not connected: the page
    // shown decides.
    EXPECT_EQ(chosen("nowhere"), "pond");
    EXPECT_EQ(chosen("plant"), "plant") << "a connected one named wins";

    // Fetched after the last call of chosen, so these values are those of the form opened for
    // Plant.
    const auto* form = subscription_form(*run.plugin);
    EXPECT_EQ(form->connection_name, "Plant");
    EXPECT_EQ(form->interval, "250") << "the saved connection's publishing interval";
    EXPECT_EQ(form->sampling, "-1");
    EXPECT_EQ(form->name, "Subscription 1");
    EXPECT_EQ(form->mode, opc_ui::subs::FormMode::New);
    ASSERT_EQ(form->items.size(), 1u);
    EXPECT_EQ(form->items[0].node, pump);

    EXPECT_EQ(chosen("pond"), "pond");
    EXPECT_EQ(subscription_form(*run.plugin)->interval, "500");

    // Number 2 is left out on purpose. Counting the rows would suggest 3 and the highest number
    // plus one would suggest 4, so only a search for the first gap gives 2 below.
    const auto [told, sent] = run.perform({action::CreateSubscription{250, -1, "plant", "Subscription 1", {pump}},
                                           action::CreateSubscription{250, -1, "plant", "Subscription 3", {}}});
    EXPECT_EQ(told, (Texts{"Subscription 1 created: CreateSubscription · 250 ms requested",
                           "Subscription 3 created: CreateSubscription · 250 ms requested"}));
    ASSERT_EQ(sent.size(), 2u);
    // The id in the middle is chosen by the plug-in, so only the parts around it are compared. The
    // 1 at the end is the Pump item.
    EXPECT_TRUE(sent[0].starts_with("CreateSubscription ") && sent[0].ends_with(" every 250 with 1")) << sent[0];
    // The last row is the one made by the second action, so the tab opened last has to be its
    // page.
    const SubId third = run.plugin->live().entry("plant")->subscriptions.back().sub;
    ASSERT_FALSE(run.tabs.empty());
    EXPECT_EQ(run.tabs.back(), opc_ui::proto::view_key(ViewKey::Items{"plant", third}))
        << "the new subscription's page is shown";
    EXPECT_EQ(chosen("plant"), "plant");
    EXPECT_EQ(subscription_form(*run.plugin)->name, "Subscription 2") << "the smallest free number";
}

// One subscription is taken through its whole life in a single run, so each step starts from what
// the one before left.
TEST(SubscriptionActions, EditUpdateAndDeleteASubscription) {
    SubActionRun run({profile("plant", "Plant")});
    const SubId tank = run.plant_with_tank({pump});
    const std::string t = std::to_string(tank.value);

    run.plugin->queue(action::OpenEditSubscriptionDialog{tank, "plant"});
    run.frames();
    const auto* form = subscription_form(*run.plugin);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->mode, opc_ui::subs::FormMode::Edit);
    EXPECT_EQ(form->sub, tank);
    EXPECT_EQ(form->name, "Tank");
    EXPECT_EQ(form->connection_name, "Plant");
    EXPECT_EQ(form->interval, "1000") << "the interval the engine asks for";
    EXPECT_EQ(form->sampling, "250") << "the live entry's record";

    // The interval equals the 1000 in the engine's record, so no command is needed. The name and
    // the sampling change in the connection's row alone.
    auto [told, sent] = run.perform({action::UpdateSubscription{tank, 1000, 100, "plant", "Level"}});
    EXPECT_EQ(told, Texts{});
    EXPECT_EQ(sent, Texts{}) << "the interval it has";
    EXPECT_EQ(run.plugin->live().entry("plant")->subscriptions[0].name, "Level");
    EXPECT_EQ(run.plugin->live().entry("plant")->subscriptions[0].sampling_ms, 100);
    // Reuses the two names bound above. 2000 differs from the record's 1000, so this time a
    // command goes out.
    std::tie(told, sent) = run.perform({action::SetPublishingInterval{tank, 2000, "plant"}});
    EXPECT_EQ(sent, Texts{"ModifySubscription " + t + " every 2000"});

    // The pane is named by text in the action and kept as a value per pair of connection and
    // subscription.
    run.plugin->queue(action::OpenSubscription{tank, "chart", "plant"});
    run.frames();
    const auto& views = run.plugin->subscriptions().items.views;
    ASSERT_TRUE(views.contains({"plant", tank}));
    EXPECT_EQ(views.at({"plant", tank}).pane, opc_ui::state::ItemsPane::Chart);

    run.plugin->queue(action::AskDeleteSubscription{tank, "plant"});
    run.frames();
    const auto* confirm = std::get_if<opc_ui::plugin::Confirmation>(&*run.plugin->dialog());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->title, "Delete Subscription " + t + "?") << "no row lists it yet: named by its id";
    EXPECT_EQ(confirm->body, "DeleteSubscriptions removes Subscription " + t +
                                 " and its monitored items from the server. A watch list file it was saved to stays.");
    EXPECT_EQ(confirm->button, "Delete subscription");
    // The dialog holds the action itself, and pressing the button means queueing it. Its target is
    // checked here because the user only sees the texts.
    const auto* queued = std::get_if<action::DeleteSubscription>(&confirm->on_confirm);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->sub, tank);
    EXPECT_EQ(queued->conn, "plant");

    // The same action twice in one frame, as from a double press. Both are copied into the list
    // before the frame runs, so it does not matter if the dialog that confirm points into goes
    // away.
    std::tie(told, sent) = run.perform({confirm->on_confirm, confirm->on_confirm});
    EXPECT_EQ(told, Texts{"Subscription " + t + " deleted: DeleteSubscriptions · subscription " + t})
        << "the second finds nothing to delete and says nothing";
    EXPECT_EQ(sent, Texts{"DeleteSubscription " + t});
    // The engine's record is still there, as nothing answered the command. This set is what
    // remembers that the subscription was deleted.
    EXPECT_TRUE(run.plugin->live().deleted_subscriptions.contains({"plant", tank}));
}

// Both dialogs are asked for in one frame and the later request wins, so one dialog at a time is
// open.
TEST(SubscriptionActions, TheAddItemsFormReplacesThePendingDialog) {
    SubActionRun run({profile("plant", "Plant")});
    const SubId tank = run.plant_with_tank({pump});
    run.plugin->queue(action::AskDeleteSubscription{tank, "plant"});
    run.plugin->queue(action::OpenAddItemsDialogForNode{tank, "plant", "ns=2;s=Valve"});
    run.frames();
    // get_if looks into the open dialog, so a dialog must be open here. It gives null if the
    // delete question were still the one shown.
    const auto* form = std::get_if<opc_ui::subs::AddItemsForm>(&*run.plugin->dialog());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->conn_id, "plant");
    EXPECT_EQ(form->subscription_name, "Tank");
    EXPECT_EQ(form->nodes, "ns=2;s=Valve\n");
    EXPECT_EQ(form->sampling, "250");
    EXPECT_EQ(form->queue_size, "1");
    // Comes from the record written by engine_has, so the form knows which nodes are already in.
    EXPECT_EQ(form->existing, std::set<opc_core::NodeId>{pump});
    EXPECT_FALSE(form->error);
    EXPECT_TRUE(form->fresh);
    EXPECT_EQ(form->sub, tank);

    // The earlier form has to survive a request that cannot be met, neither closed nor replaced.
    run.plugin->queue(action::OpenAddItemsDialog{SubId{99}, "plant"});
    run.frames();
    EXPECT_TRUE(std::holds_alternative<opc_ui::subs::AddItemsForm>(*run.plugin->dialog()))
        << "a subscription no row lists opens nothing";
    run.plugin->queue(action::OpenAddItemsDialog{tank, "plant"});
    run.frames();
    // The node text of the earlier form is not carried over. std::get would throw if another kind
    // of dialog were open.
    EXPECT_EQ(std::get<opc_ui::subs::AddItemsForm>(*run.plugin->dialog()).nodes, "");
}

}  // namespace
