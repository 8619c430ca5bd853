// Alarm actions against the real plug-in: its engine's connections record the commands they get.
// The refusals (no engine, a connection never started, a read-only one, a live plant not
// confirmed), the question before a live plant's acknowledge, what an acknowledge and a confirm
// send and keep, the refresh, and the order in which one frame's notices reach the application.
// Last, a road on the bench simulator: a condition acknowledged through the action.
#include "live_fixture.hpp"
#include "plugin_run.hpp"
#include "toast_texts.hpp"

#include <opc_ui/alarms/condition_method.hpp>
#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/store/store.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/engine.hpp>

#include <hvx_core/overloaded.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace engine = opc_engine::engine;
namespace action = opc_ui::action;
using namespace std::chrono_literals;
using Method = action::AlarmRequest::Method;
using Texts = std::vector<std::string>;

// What the engine handed the connections, in order.
struct Sent {
    // Guards `commands`, which the connection coroutines fill while the test's thread reads it.
    std::mutex lock;
    std::condition_variable arrived;
    // One list for the connections of a run. It holds commands of every kind, so readers filter
    // out the ones they are after.
    std::vector<engine::Command> commands;
};

// A connection that never reaches a server and records every command the engine forwards to it,
// until the engine shuts down.
asio::awaitable<void> recording_connection(engine::ConnectionStart start, std::shared_ptr<Sent> sent) {
    // Both parameters are taken by value, so they live in the coroutine's frame and stay valid
    // across each co_await, after the caller that started the coroutine has returned.
    asio::steady_timer pause(co_await asio::this_coro::executor);
    // Shutdown is looked at once per round, between two drains of the queue. This loop is the
    // coroutine's only way to finish normally.
    while (!start.shutdown.borrow()) {
        // Empties the queue before pausing, so commands sent in a burst are recorded together and
        // in the order they were received.
        for (auto got = start.commands.try_recv(); got; got = start.commands.try_recv()) {
            // The lock is held for one command at a time and is released before the co_await
            // below. Holding it across the suspension would block the test's thread, and the
            // coroutine might resume on a different thread from the one that locked the mutex.
            std::lock_guard guard(sent->lock);
            sent->commands.push_back(std::move(*got.value));
            sent->arrived.notify_all();
        }
        // A short pause between polls. Suspending on the timer gives the thread back to the
        // executor instead of spinning.
        pause.expires_after(5ms);
        co_await pause.async_wait(asio::use_awaitable);
    }
}

// The two flags are passed by position, live plant first and read-only second, so
// alarm_profile("locked", "Locked", true, true) sets both. The name differs from the id in its
// capital letter, which lets a test tell which of the two a text was made from.
opc_ui::store::Profile alarm_profile(std::string id, std::string name, bool live_plant = false, bool read_only = false) {
    opc_ui::store::Profile p = opc_ui_test::saved(std::move(id), "Lab", "opc.tcp://127.0.0.1:4/alarms");
    p.name = std::move(name);
    p.policy = "None";
    p.mode = opc_ui::store::SecurityMode::None;
    p.safety.live_plant = live_plant;
    p.safety.read_only = read_only;
    return p;
}

// The subject, condition and event id are fixed, and later tests compare the sent commands with
// these same values. A change here has to be repeated there.
action::AlarmRequest alarm_request(std::string conn, Method method, std::string comment = "seen") {
    return action::AlarmRequest{
        .conn = std::move(conn),
        .subject = "Tank T-301",
        .condition = opc_core::NodeId{2, std::string("Storage.T301.LevelHigh")},
        .event_id = {0xE1, 0x07, 0x42},
        .comment = std::move(comment),
        .method = method,
    };
}

// The plug-in with four saved connections, three started: "plain" with no guard, "plant" a live
// plant, "locked" read-only (and a live plant too, which read-only overrides); "idle" is never
// started. Without `engine` the engine does not start, and nothing is connected.
struct AlarmRun : opc_ui_test::PluginRun {
    // Shared with the engine starter and with each recording coroutine. The record therefore stays
    // alive for as long as one of them may still write to it.
    std::shared_ptr<Sent> sent = std::make_shared<Sent>();

    // The order matters: the profiles are written before build, so the plug-in finds them, and the
    // starter is put into the options before they are moved into build.
    explicit AlarmRun(bool engine = true) {
        hvx_test::write_text(dir / "opcua" / "workspace.json",
                             opc_ui::store::workspace_text({"Lab"}, {alarm_profile("plain", "Plain"),
                                                                     alarm_profile("plant", "Plant", true),
                                                                     alarm_profile("locked", "Locked", true, true),
                                                                     alarm_profile("idle", "Idle")}));
        opc_ui::plugin::PluginOptions o = options();
        if (engine)
            o.starters.engine = [sent = sent](engine::StartInputs inputs) {
                // Only the connection task is replaced, and it must be replaced before the inputs
                // are moved into start. The engine itself is the real one, so a command still
                // travels through its own routing before it is recorded.
                inputs.tasks.connection = [sent](engine::ConnectionStart start) {
                    return recording_connection(std::move(start), sent);
                };
                return engine::EngineHandle::start(std::move(inputs));
            };
        else
            o.starters.engine = [](engine::StartInputs) -> hvx_core::Result<engine::EngineHandle> {
                // The starter returns an error instead of an engine. This is the state behind the
                // "The engine is not running" refusals.
                return hvx_core::fail("no threads here");
            };
        build(std::move(o));
        if (!engine) return;
        // A failed connect throws because GoogleTest's fatal assertions return from the function
        // and cannot be used in a constructor. The exception makes the test fail before it runs on
        // a half-made setup.
        for (std::string id : {"plain", "plant", "locked"})
            if (!opc_ui_test::PluginProbe::connect(*plugin, id)) throw std::runtime_error("could not connect " + id);
        // One frame lets the connects take effect, then whatever they asked of the application is
        // dropped. The first act() of a test therefore returns only the notices of its own frame.
        tick();
        host.requests.clear();
    }
    // A destructor's body runs before the members and the base are destroyed, so the plug-in shuts
    // down while the record and the rest of the run still exist.
    ~AlarmRun() { plugin->shutdown(); }

    // Queues the action and runs one frame; the toasts the application got, as "title: detail".
    Texts act(action::AlarmAction a) {
        // Queuing alone sends nothing; the action is carried out in the frame that tick() runs.
        opc_ui_test::PluginProbe::queue(*plugin, std::move(a));
        tick();
        return toasts();
    }
    // The exchange leaves the host's list empty, so each notice is returned once and a second call
    // without a new frame gives nothing.
    Texts toasts() { return opc_ui_test::toast_texts(std::exchange(host.requests, {})); }
    // The condition methods and refreshes the connections got, once there are `count` (30 s at most).
    std::vector<engine::Command> alarm_commands(std::size_t count) {
        // A unique_lock, because wait_for has to release the mutex while it sleeps; otherwise the
        // coroutines could never add the commands it waits for.
        std::unique_lock guard(sent->lock);
        // Reads the shared list without locking it, so it may only be called with the guard held.
        // Both uses below do so: wait_for holds the lock again whenever it tests its condition.
        const auto alarm_kinds = [&] {
            std::vector<engine::Command> out;
            for (const auto& c : sent->commands)
                if (std::holds_alternative<engine::Acknowledge>(c) || std::holds_alternative<engine::Confirm>(c) ||
                    std::holds_alternative<engine::ConditionRefresh>(c))
                    out.push_back(c);
            return out;
        };
        // The wait's result is not looked at. After a timeout the returned list is shorter than
        // `count`, and it can be longer if more commands have arrived, so callers check its size
        // before they index into it.
        sent->arrived.wait_for(guard, 30s, [&] { return alarm_kinds().size() >= count; });
        return alarm_kinds();
    }
    // Returns a reference into the live entry, not a copy, so its content changes as later frames
    // send or settle actions. The id must have a live entry, since the lookup is dereferenced
    // unchecked.
    const std::vector<opc_ui::live::PendingAction>& pending(std::string_view id) {
        return opc_ui_test::PluginProbe::live(*plugin).entry(id)->pending_actions;
    }
};

TEST(AlarmActions, RefusalsNameTheMethodAndSendNothing) {
    struct Case {
        const char* what;
        bool engine;
        action::AlarmAction action;
        std::string toast;
    };
    using AA = action::AlarmAction;
    // Where several reasons apply, the expected text shows which is told first. In the run without
    // an engine "plain" is not connected either, yet the missing engine is named. "locked" is also
    // a live plant, yet read-only is named and no question opens, even for an action already
    // confirmed.
    const std::vector<Case> cases{
        {"no engine", false, {AA::Request{alarm_request("plain", Method::Acknowledge)}},
         "Acknowledge was not sent: The engine is not running."},
        {"no engine", false, {AA::Confirmed{alarm_request("plain", Method::Confirm)}},
         "Confirm was not sent: The engine is not running."},
        {"never started", true, {AA::Request{alarm_request("idle", Method::Acknowledge)}},
         "Acknowledge was not sent: That server is not connected."},
        {"read-only", true, {AA::Request{alarm_request("locked", Method::Acknowledge)}},
         "Acknowledge was not sent: This connection is read-only."},
        {"read-only, confirmed", true, {AA::Confirmed{alarm_request("locked", Method::Confirm)}},
         "Confirm was not sent: This connection is read-only."},
        {"refresh, no engine", false, {AA::Refresh{"plain"}},
         "ConditionRefresh was not sent: The engine is not running."},
        {"refresh, never started", true, {AA::Refresh{"idle"}},
         "ConditionRefresh was not sent: That server is not connected."},
        {"refresh, no event subscription", true, {AA::Refresh{"plain"}},
         "ConditionRefresh was not sent: This server has no event subscription."},
    };
    // Both runs are built once and shared by the cases. That works because act() drains the
    // notices and a refusal leaves nothing pending, so no case sees traces of the one before.
    AlarmRun run;
    AlarmRun without_engine(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlarmRun& in = c.engine ? run : without_engine;
        EXPECT_EQ(in.act(c.action), Texts{c.toast});
        EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*in.plugin));
        // Looks at every live entry and not only the one addressed, so an action kept under the
        // wrong connection would show too.
        for (const auto& entry : opc_ui_test::PluginProbe::live(*in.plugin).live_entries) EXPECT_TRUE(entry.pending_actions.empty()) << entry.id;
    }
    // The refusals reached the engine with nothing: a later acknowledge is the first command.
    EXPECT_EQ(run.act({action::AlarmAction::Request{alarm_request("plain", Method::Acknowledge)}}), Texts{});
    const auto commands = run.alarm_commands(1);
    ASSERT_EQ(commands.size(), 1u);
    // The command carries the engine's number for the connection, taken from the live entry, and
    // not the profile's id string.
    EXPECT_EQ(std::get<engine::Acknowledge>(commands[0]).conn, opc_ui_test::PluginProbe::live(*run.plugin).entry("plain")->conn);
}

TEST(AlarmActions, ALivePlantAsksFirstAndOnlyTheConfirmedActionGoesOut) {
    AlarmRun run;
    EXPECT_EQ(run.act({action::AlarmAction::Request{alarm_request("plant", Method::Confirm)}}), Texts{});
    ASSERT_TRUE(opc_ui_test::PluginProbe::dialog(*run.plugin));
    // The open dialog is one of several kinds. get_if gives null for another kind, so the
    // assertion below stops the test before `asked` is used.
    const auto* asked = std::get_if<opc_ui::dialogs::AlarmConfirmation>(&*opc_ui_test::PluginProbe::dialog(*run.plugin));
    ASSERT_NE(asked, nullptr);
    const opc_ui::live::ConnSnapshot* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("plant");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(asked->connection_name, "Plant");
    EXPECT_EQ(asked->initials, row->initials);
    // Checked on its own because the comparison above would also hold if both sides were empty.
    EXPECT_FALSE(asked->initials.empty());
    EXPECT_EQ(asked->color, row->color);
    // The question carries the complete request. The same request is passed back as Confirmed
    // further down, so what goes out is what the user was shown.
    EXPECT_EQ(asked->request.conn, "plant");
    EXPECT_EQ(asked->request.method, Method::Confirm);
    EXPECT_EQ(asked->request.comment, "seen");
    EXPECT_TRUE(run.pending("plant").empty()) << "nothing is sent while the question is open";

    // Any other caller that sends without the user's answer is refused at the send itself.
    opc_ui::live::Requests requests;
    // Calls the sending function directly, past the action and its dialog, with the consent marked
    // as not asked. The refusal goes into the local list and not to the host, so it does not turn
    // up among the notices of the next act().
    opc_ui::alarms::send_condition_method(opc_ui_test::PluginProbe::subscriptions(*run.plugin).live(), requests,
                                        alarm_request("plant", Method::Acknowledge), opc_ui::value_entry::Consent::NotAsked);
    ASSERT_EQ(requests.size(), 1u);
    const auto& refused = std::get<halvex::request::ShowToast>(requests[0]);
    EXPECT_EQ(refused.title, "Acknowledge was not sent");
    EXPECT_EQ(refused.body, "This connection is a live plant: confirm the change first.");
    EXPECT_EQ(refused.icon, "\xee\x86\x93");
    EXPECT_EQ(refused.kind, halvex::Tone::None);
    EXPECT_TRUE(run.pending("plant").empty());

    // A Confirmed step counts as the user's answer, so no question is asked again and the command
    // goes out.
    EXPECT_EQ(run.act({action::AlarmAction::Confirmed{asked->request}}), Texts{});
    const auto commands = run.alarm_commands(1);
    ASSERT_EQ(commands.size(), 1u);
    // The kind also tells which attempt got through: the direct send above was an Acknowledge,
    // while the confirmed request is a Confirm.
    const auto* confirm = std::get_if<engine::Confirm>(&commands[0]);
    ASSERT_NE(confirm, nullptr);
    ASSERT_EQ(run.pending("plant").size(), 1u);
    // The request id links the sent command to the pending entry. The answer is filed under the
    // same id, so a mismatch would leave the action pending for good.
    EXPECT_EQ(run.pending("plant")[0].request, confirm->request);
    EXPECT_EQ(run.pending("plant")[0].action, "Confirm");
}

TEST(AlarmActions, EachAcknowledgeIsSentAndKeptUnderItsOwnRequest) {
    AlarmRun run;
    const action::AlarmRequest uncommented = alarm_request("plain", Method::Acknowledge, "");
    // The three actions are queued before a single tick, unlike with act(), which would run a
    // frame for each. This shows that one frame works through the whole queue and keeps its order.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AlarmAction{action::AlarmAction::Request{uncommented}});
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AlarmAction{action::AlarmAction::Request{uncommented}});
    // "plain" is not a live plant, so no question was needed. A Confirmed step is accepted there
    // all the same.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AlarmAction{action::AlarmAction::Confirmed{alarm_request("plain", Method::Confirm)}});
    run.tick();
    EXPECT_EQ(run.toasts(), Texts{});
    const auto commands = run.alarm_commands(3);
    ASSERT_EQ(commands.size(), 3u);
    const auto& pending = run.pending("plain");
    ASSERT_EQ(pending.size(), 3u) << "two acknowledges of one condition are two actions";
    const opc_engine::ConnId conn = opc_ui_test::PluginProbe::live(*run.plugin).entry("plain")->conn;
    // commands[i] and pending[i] can be compared by index because both lists are in sending order
    // and come from a single connection.
    for (int i = 0; i < 2; ++i) {
        const auto* ack = std::get_if<engine::Acknowledge>(&commands[i]);
        ASSERT_NE(ack, nullptr) << i;
        EXPECT_EQ(ack->conn, conn);
        EXPECT_EQ(ack->request, pending[i].request);
        EXPECT_EQ(ack->condition, (opc_core::NodeId{2, std::string("Storage.T301.LevelHigh")}));
        EXPECT_EQ(ack->event_id, (opc_core::ByteString{0xE1, 0x07, 0x42}));
        EXPECT_EQ(ack->comment, "") << "an empty comment is sent as it is";
        EXPECT_EQ(pending[i].subject, "Tank T-301");
        EXPECT_EQ(pending[i].action, "Acknowledge");
    }
    // The two acknowledges have equal content, so the request id is all that tells them apart.
    // With a shared id, one answer would settle both.
    EXPECT_NE(pending[0].request, pending[1].request);
    const auto* confirm = std::get_if<engine::Confirm>(&commands[2]);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->comment, "seen");
    EXPECT_EQ(pending[2].action, "Confirm");
    EXPECT_EQ(pending[2].request, confirm->request);
}

TEST(AlarmActions, ARefreshIsSentOnTheEventSubscriptionAndKept) {
    AlarmRun run;
    // The id is set by hand because the recording connection never answers a request for a
    // subscription. Without it the refresh would be refused, as in the table of refusals.
    opc_ui_test::PluginProbe::subscriptions(*run.plugin).live().entry("plant")->event_subscription = opc_engine::SubId{7};
    EXPECT_EQ(run.act({action::AlarmAction::Refresh{"plant"}}), Texts{}) << "no toast, and no question on a live plant";
    const auto commands = run.alarm_commands(1);
    ASSERT_EQ(commands.size(), 1u);
    const auto* refresh = std::get_if<engine::ConditionRefresh>(&commands[0]);
    ASSERT_NE(refresh, nullptr);
    // The subscription is what the refresh is aimed at, so the id set above must arrive unchanged.
    EXPECT_EQ(refresh->sub, opc_engine::SubId{7});
    ASSERT_EQ(run.pending("plant").size(), 1u);
    EXPECT_EQ(run.pending("plant")[0].action, "ConditionRefresh");
    // A refresh concerns no single condition, so it is kept without a subject and its later notice
    // names none.
    EXPECT_EQ(run.pending("plant")[0].subject, "");
    EXPECT_EQ(run.pending("plant")[0].request, refresh->request);
}

// One frame: the plug-in's notices, then the live link's, then each connection's in connection
// order (an answered acknowledge among them), and the dispatcher's own refusals after them all.
TEST(AlarmActions, OneFramesNoticesReachTheApplicationInRoutingOrder) {
    AlarmRun run;
    // Sends an acknowledge first, so there is a pending action for the answer below to settle. The
    // frame raises no notice, as the test before this group already checks.
    run.act({action::AlarmAction::Request{alarm_request("plain", Method::Acknowledge)}});
    ASSERT_EQ(run.pending("plain").size(), 1u);
    const opc_engine::RequestId ack = run.pending("plain")[0].request;

    auto& access = opc_ui_test::PluginProbe::subscriptions(*run.plugin);
    access.notices().push_back({"plug-in", "", ""});
    access.live().notices.push_back({"live link", "", ""});
    // "locked" gets its notice before "plain" does, yet "plain's" is expected first. The result
    // therefore follows the order of the connections and not the order of these pushes.
    access.live().entry("locked")->notices.push_back({"locked's", "", ""});
    access.live().entry("plain")->notices.push_back({"plain's", "", ""});
    engine::shared::ConditionCalled good;
    // The recording connection never answers, so the result is placed straight into the shared
    // state under the pending request's id. The next frame picks it up as if the server had
    // replied.
    opc_ui_test::PluginProbe::live(*run.plugin).shared->put_result(ack, opc_ui_test::PluginProbe::live(*run.plugin).entry("plain")->conn, good);
    // Queued before the same tick, so the refusal competes with the notices above. It belongs to
    // "locked" but comes after that connection's notices, since it is raised by the dispatcher.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AlarmAction{action::AlarmAction::Request{alarm_request("locked", Method::Acknowledge)}});
    run.tick();
    // Each text is "title: detail", so a notice with an empty detail ends in a colon and a space.
    // The answered acknowledge follows "plain's" because it is added behind the notices that
    // connection already had.
    EXPECT_EQ(run.toasts(), (Texts{"plug-in: ", "live link: ", "plain's: ", "Acknowledged: Tank T-301 · Good",
                                   "locked's: ", "Acknowledge was not sent: This connection is read-only."}));
    EXPECT_TRUE(run.pending("plain").empty());
    run.tick();
    EXPECT_EQ(run.toasts(), Texts{}) << "every queue was emptied";
}

// The bench simulator's station alarm, acknowledged through the action: the answer comes back as
// "Acknowledged"; the same event id again is refused as stale.
TEST(AlarmActions, ABenchConditionAcknowledgedThroughTheAction) {
    // A plain PluginRun and not an AlarmRun: the connection task is not replaced here, so commands
    // reach the simulator and real answers come back.
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    const opc_engine::ConnId conn = opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->conn;
    // The id is drawn from the engine before the request is sent, so the test knows it without
    // waiting for the subscription to be made.
    const opc_engine::SubId sub = opc_ui_test::PluginProbe::live(*run.plugin).engine->next_sub_id();
    engine::EventFilter filter;
    // Both ends are included, which asks for 19 fields, numbered 0 to 18. The acknowledge below
    // needs the event id and the condition's id from them.
    for (int f = 0; f <= 18; ++f) filter.fields.push_back(static_cast<engine::EventField>(f));
    const opc_core::NodeId server_object{0, 2253u};
    opc_ui_test::PluginProbe::live(*run.plugin).engine->send(engine::CreateEventSubscription{conn, sub, server_object, 100.0, filter});
    // The request above went straight to the engine, so the plug-in's entry is told about the
    // subscription by hand.
    opc_ui_test::PluginProbe::subscriptions(*run.plugin).live().entry("uasim")->event_subscription = sub;

    const opc_core::NodeId station{2, std::string("Devices.RTU7.CommLoss")};
    std::optional<engine::shared::ConditionState> condition;
    ASSERT_TRUE(run.frames_until([&] {
        // The callback returns a copy of the condition, which can be used after the read has
        // ended. Its return type is spelled out because one return gives nullopt and another a
        // condition, and a lambda cannot deduce a common type from those.
        condition = opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const engine::shared::State& s)
                                                        -> std::optional<engine::shared::ConditionState> {
            const auto* record = s.connection(conn);
            if (!record) return std::nullopt;
            const auto& all = record->subs.alarms.conditions;
            const auto found = std::ranges::find(all, station, &engine::shared::ConditionState::condition_id);
            // Waits until the condition can be acknowledged: it must have an event id, which the
            // call has to name, and be reported as not yet acknowledged. Until then the frames go
            // on.
            if (found == all.end() || found->event_id.empty() || found->acked != false) return std::nullopt;
            return *found;
        });
        return condition.has_value();
    }));
    // Drops what connecting raised, so toasts[0] is the answer to the first acknowledge.
    run.host.requests.clear();

    action::AlarmRequest request{.conn = "uasim",
                                 .subject = condition->source_name,
                                 .condition = station,
                                 .event_id = condition->event_id,
                                 .comment = "radio checked",
                                 .method = Method::Acknowledge};
    std::vector<halvex::request::ShowToast> toasts;
    // `count` is a running total, because `toasts` keeps what earlier calls collected: told(1)
    // waits for the first notice and told(2) for one more. Each frame empties the host's list, and
    // requests other than toasts are discarded.
    const auto told = [&](std::size_t count) {
        return run.frames_until([&] {
            for (auto& r : std::exchange(run.host.requests, {}))
                if (auto* t = std::get_if<halvex::request::ShowToast>(&r)) toasts.push_back(std::move(*t));
            return toasts.size() >= count;
        });
    };
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AlarmAction{action::AlarmAction::Request{request}});
    ASSERT_TRUE(told(1));
    EXPECT_EQ(toasts[0].title, "Acknowledged");
    EXPECT_EQ(toasts[0].body, condition->source_name + " · Good");
    EXPECT_FALSE(condition->source_name.empty());

    // The same request goes out again with the event id copied before the first acknowledge, which
    // by now is out of date.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::AlarmAction{action::AlarmAction::Request{request}});
    ASSERT_TRUE(told(2));
    // "refused" means that the server answered with a bad status. A refusal by the plug-in itself
    // would read "was not sent".
    EXPECT_EQ(toasts[1].title, "Acknowledge refused");
    // Checks the hint and the full stop before it, and leaves open which status the server gave.
    EXPECT_TRUE(toasts[1].body.ends_with(". The row is refreshing; try again.")) << toasts[1].body;
    // A refused action is settled as well as a successful one; neither stays pending.
    EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->pending_actions.empty());
    run.plugin->shutdown();
}

}  // namespace
