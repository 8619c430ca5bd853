// The real plug-in whose connections hand every command to a recorder instead of a server: tests
// set what the engine's records say, and read back exactly which commands went out. "Nothing
// sent" is seen by a marker command sent after the action: the recorder gets a connection's
// commands in order, so the marker arriving next proves none came.
#pragma once

#include "live_fixture.hpp"
#include "plugin_run.hpp"
#include "toast_texts.hpp"

#include <opc_ui/plugin/plugin.hpp>
#include <opc_ui/store/store.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_core/nodeid/text.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/overloaded.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace opc_ui_test {

namespace engine = opc_engine::engine;
namespace action = opc_ui::action;
using Texts = std::vector<std::string>;

inline std::string text(const opc_core::NodeId& node) { return opc_core::nodeid::text::node_id_text(node); }

inline std::string describe(const engine::Command& command) {
    return std::visit(
        hvx_core::overloaded{
            [](const engine::AddItems& c) {
                std::string out = "AddItems " + std::to_string(c.sub.value) + ":";
                for (const auto& i : c.items)
                    out += " " + text(i.node) + (i.display_name ? " (" + *i.display_name + ")" : "") + " sampling " +
                           std::to_string(int(i.sampling_ms)) + " queue " + std::to_string(i.queue_size);
                return out;
            },
            [](const engine::ModifyItems& c) {
                std::string out = "ModifyItems " + std::to_string(c.sub.value) + ":";
                for (const auto& i : c.items)
                    out += " item " + std::to_string(i.handle.value) + " queue " + std::to_string(i.queue_size.value_or(0)) +
                           (i.sampling_ms ? " sampling" : "");
                return out;
            },
            [](const engine::Read& c) {
                std::string out = "Read";
                for (const auto& n : c.nodes) out += " " + text(n);
                for (const auto a : c.attributes) out += " @" + std::to_string(a);
                return out;
            },
            [](const engine::CreateSubscription& c) {
                return "CreateSubscription " + std::to_string(c.sub.value) + " every " +
                       std::to_string(int(c.publishing_ms.value_or(0))) + " with " + std::to_string(c.items.size());
            },
            [](const engine::ModifySubscription& c) {
                return "ModifySubscription " + std::to_string(c.sub.value) + " every " + std::to_string(int(c.publishing_ms));
            },
            [](const engine::DeleteSubscription& c) { return "DeleteSubscription " + std::to_string(c.sub.value); },
            [](const engine::Browse& c) { return "Browse " + text(c.node); },
            [](const engine::BrowseReferences& c) { return "BrowseReferences " + text(c.node); },
            [](const auto&) { return std::string("other"); },
        },
        static_cast<const engine::CommandData&>(command));
}

// The session's own setup runs beside the actions, frame by frame: its event subscription and
// the metadata round's Browse from the Objects folder are not what an action sent.
inline bool of_the_session_setup(const engine::Command& command) {
    if (std::holds_alternative<engine::CreateEventSubscription>(command)) return true;
    const auto* browse = std::get_if<engine::Browse>(&command);
    return browse && browse->node == opc_core::NodeId{0, std::uint32_t{85}};
}

// Every command the connections received, in arrival order, with the connection that got it.
struct Recorder {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<opc_engine::ConnId, engine::Command>> commands;

    void add(opc_engine::ConnId conn, engine::Command c) {
        std::lock_guard lock(mutex);
        commands.emplace_back(conn, std::move(c));
        arrived.notify_all();
    }
    // Waits (at most 30 s) until `n` commands came; all of them.
    std::vector<std::pair<opc_engine::ConnId, engine::Command>> wait_for(std::size_t n) {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(30), [&] { return commands.size() >= n; });
        return commands;
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return commands.size();
    }
};

inline asio::awaitable<void> recording_connection(engine::ConnectionStart start, std::shared_ptr<Recorder> recorder) {
    for (;;) {
        auto got = start.commands.try_recv();
        if (got.status == hvx_core::RecvStatus::Value) {
            recorder->add(start.conn, std::move(*got.value));
            continue;
        }
        if (got.status == hvx_core::RecvStatus::Disconnected) co_return;
        const auto wake = co_await hvx_core::async::wait_ready(start.commands, std::nullopt);
        if (wake == hvx_core::async::Wake::Cancelled) co_return;
    }
}

inline opc_ui::store::Profile profile(const std::string& id, std::string name, std::uint32_t publishing_ms = 500) {
    opc_ui::store::Profile p = saved(id, "Lab", "opc.tcp://127.0.0.1:4/" + id);
    p.name = std::move(name);
    p.policy = "None";
    p.mode = opc_ui::store::SecurityMode::None;
    p.advanced.publishing_ms = publishing_ms;
    return p;
}

inline constexpr opc_engine::SubId marker_sub{4'000'000'000u};

struct SubActionRun : opc_ui_test::PluginRun {
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::vector<halvex::TabKey> tabs;  // the tabs the shell was asked to open or focus

    explicit SubActionRun(const std::vector<opc_ui::store::Profile>& saved) {
        hvx_test::write_text(dir / "opcua" / "workspace.json", opc_ui::store::workspace_text({"Lab"}, saved));
        opc_ui::plugin::PluginOptions o = options();
        o.starters.engine = [r = recorder](engine::StartInputs inputs) {
            inputs.tasks.connection = [r](engine::ConnectionStart s) { return recording_connection(std::move(s), r); };
            return engine::EngineHandle::start(std::move(inputs));
        };
        build(std::move(o));
    }
    ~SubActionRun() { plugin->shutdown(); }

    opc_engine::ConnId conn(std::string_view id) { return opc_ui_test::PluginProbe::live(*plugin).entry(id)->conn; }
    // Connects `id` and makes the engine report it `state`.
    void connect(std::string_view id, shared::ConnState state = shared::ConnState::Connected) {
        ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*plugin, id));
        const auto c = conn(id);
        ASSERT_TRUE(frames_until([&] { return opc_ui_test::PluginProbe::live(*plugin).shared->read([&](const shared::State& s) {
            return s.connection(c) != nullptr;
        }); }));
        opc_ui_test::PluginProbe::live(*plugin).shared->write([&](shared::State& s, std::uint64_t) { s.connection(c)->state = state; });
        tick();
        // What the session's setup sent has arrived, so that no later mark counts it.
        (void)sent_since(recorder->count(), id);
    }
    // The engine's record of a subscription with these items, as the server would have taken it.
    void engine_has(std::string_view id, opc_engine::SubId sub, double publishing_ms, const std::vector<opc_core::NodeId>& nodes) {
        const auto c = conn(id);
        opc_ui_test::PluginProbe::live(*plugin).shared->write([&](shared::State& s, std::uint64_t version) {
            shared::SubState record;
            record.sub = sub;
            record.publishing_ms = publishing_ms;
            record.state = shared::RecordState::Active;
            for (const auto& node : nodes) {
                engine::ItemRequest r{opc_ui_test::PluginProbe::live(*plugin).engine->next_item_handle(), node, std::nullopt, -1, 2};
                record.items.push_back(shared::ItemState::make(r, text(node), version));
            }
            record.rebuild_index();
            s.connection(c)->subs.subscriptions.push_back(std::move(record));
        });
        tick();
    }
    std::vector<opc_engine::ItemHandle> handles(std::string_view id, opc_engine::SubId sub) {
        const auto c = conn(id);
        return opc_ui_test::PluginProbe::live(*plugin).shared->read([&](const shared::State& s) {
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
        for (const halvex::PluginRequest& r : std::exchange(host.requests, {})) {
            if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) out.push_back(toast_text(*t));
            if (const auto* t = std::get_if<halvex::OpenTab>(&r)) tabs.push_back(t->key);
        }
        return out;
    }
    // The commands sent on `id` by the actions of the last frames: those before the marker. Other
    // connections' commands may arrive in between and are left out.
    Texts sent_since(std::size_t mark, std::string_view id) {
        const opc_engine::ConnId to = conn(id);
        opc_ui_test::PluginProbe::live(*plugin).engine->send(engine::SetPublishing{to, marker_sub, true});
        Texts out;
        for (std::size_t n = mark + 1;; ++n) {
            const auto all = recorder->wait_for(n);
            if (all.size() < n) return {"(the marker never came)"};
            const auto& [on, command] = all[n - 1];
            if (on != to) continue;
            const auto* p = std::get_if<engine::SetPublishing>(&command);
            if (p && p->sub == marker_sub) return out;
            if (!of_the_session_setup(command)) out.push_back(describe(command));
        }
    }
    // Performs `actions` in one frame: the toasts and notices, and the commands that went out. Every
    // command sent before must have reached the recorder, as `perform` itself waits for its own.
    std::pair<Texts, Texts> perform(std::vector<opc_ui::action::UiAction> actions, std::string_view sent_on = "plant") {
        const std::size_t mark = recorder->count();
        for (auto& a : actions) opc_ui_test::PluginProbe::queue(*plugin, std::move(a));
        Texts told = frames();
        const bool sendable = opc_ui_test::PluginProbe::live(*plugin).engine && opc_ui_test::PluginProbe::live(*plugin).entry(sent_on);
        return {told, sendable ? sent_since(mark, sent_on) : Texts{}};
    }
    // Through `perform`, so that its CreateSubscription is among the commands already counted.
    // "plant" connected with the subscription "Tank" (sampling 250) of `nodes`, which the engine has.
    opc_engine::SubId plant_with_tank(const std::vector<opc_core::NodeId>& nodes) {
        tick();
        connect("plant");
        const opc_engine::SubId tank = create("Tank", nodes, 250);
        engine_has("plant", tank, 1000, nodes);
        return tank;
    }
    opc_engine::SubId create(std::string name, std::vector<opc_core::NodeId> nodes, float sampling = -1) {
        perform({action::CreateSubscription{1000, sampling, "plant", std::move(name), std::move(nodes)}});
        return opc_ui_test::PluginProbe::live(*plugin).entry("plant")->subscriptions.back().sub;
    }
};


}  // namespace opc_ui_test
