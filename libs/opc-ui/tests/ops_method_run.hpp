// The real plug-in with three saved connections whose engine records every command instead of
// reaching a server: "plant" without a guard, "line" a live plant, "locked" read-only; "idle" is
// saved and never started. The test plays the server by storing answers under request ids, and
// holds the plug-in's steady clock.
#pragma once

#include "recorded_run.hpp"

#include <opc_ui/operations/method_state.hpp>
#include <opc_ui/operations/state.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace opc_ui_test {

inline opc_ui::store::Profile guarded(const std::string& id, std::string name, bool live_plant, bool read_only) {
    opc_ui::store::Profile p = profile(id, std::move(name));
    p.safety.live_plant = live_plant;
    p.safety.read_only = read_only;
    return p;
}

struct MethodRun : SubActionRun {
    std::chrono::steady_clock::time_point now{std::chrono::hours(100)};

    MethodRun()
        : SubActionRun({profile("plant", "Plant PLC"), guarded("line", "Line 2", true, false),
                        guarded("locked", "Locked", false, true), profile("idle", "Idle")}) {
        opc_ui_test::PluginProbe::live(*plugin).clock.steady_now = [this] { return now; };
        tick();
        for (const char* id : {"plant", "line", "locked"}) connect(id);
    }

    opc_ui::operations::OperationState& ops() { return opc_ui_test::PluginProbe::operations(*plugin); }

    // Stores `outcome` under `request` as the engine would for the connection `id`.
    void answer(opc_engine::RequestId request, shared::Outcome outcome, std::string_view id = "plant") {
        const opc_engine::ConnId to = conn(id);
        opc_ui_test::PluginProbe::live(*plugin).shared->write([&](shared::State& s, std::uint64_t) {
            shared::ResultEntry r{};
            r.outcome = std::move(outcome);
            r.conn = to;
            s.results.insert_or_assign(request, std::move(r));
        });
    }

    // The commands of these kinds that `id` got, once there are `count` of them (30 s at most).
    template <class... Kinds>
    std::vector<engine::Command> commands_of(std::size_t count, std::string_view id = "plant") {
        const opc_engine::ConnId to = conn(id);
        const auto wanted = [&] {
            std::vector<engine::Command> out;
            for (const auto& [on, command] : recorder->wait_for(0))
                if (on == to && (std::holds_alternative<Kinds>(command) || ...)) out.push_back(command);
            return out;
        };
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             wanted().size() < count && std::chrono::steady_clock::now() < deadline;)
            (void)recorder->wait_for(recorder->count() + 1);
        return wanted();
    }
};

inline opc_core::NodeId method(const char* id) { return opc_core::NodeId{2, std::string(id)}; }

}  // namespace opc_ui_test
