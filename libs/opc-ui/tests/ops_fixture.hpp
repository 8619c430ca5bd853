// An engine that has stopped: its handle still hands out request ids and takes commands, which it
// drops, so the only answers in its shared state are those a test puts there. The clocks stand
// still unless a test moves them.
#pragma once

#include "live_fixture.hpp"

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/operations/flow.hpp>

#include <opc_engine/engine/engine.hpp>

#include <hvx_test/support.hpp>

#include <chrono>
#include <stdexcept>
#include <string>

namespace opc_ui_test {

struct StoppedEngine {
    hvx_test::TempDir dir;
    opc_ui::live::LiveLink live;
    opc_ui::operations::OperationState ops;
    std::int64_t wall_ms = 1'766'000'000'000;
    std::chrono::steady_clock::time_point steady{std::chrono::hours(1000)};

    StoppedEngine() {
        opc_engine::engine::StartInputs inputs;
        inputs.pki_root = dir / "pki";
        inputs.prepare_certificate = false;
        auto started = opc_engine::engine::EngineHandle::start(std::move(inputs));
        if (!started) throw std::runtime_error(started.error());
        opc_ui::live::attach_engine(live, std::move(*started));
        live.engine->stop();
        live.clock.wall_ms = [this] { return wall_ms; };
        live.clock.steady_now = [this] { return steady; };
    }

    // A live connection of `profile`, as a connect leaves it.
    opc_engine::ConnId connect(std::string profile) {
        live.live_entries.push_back(entry(std::move(profile)));
        live.live_entries.back().conn = live.engine->next_conn_id();
        return live.live_entries.back().conn;
    }
    void disconnect(std::string_view profile) {
        std::erase_if(live.live_entries, [&](const opc_ui::live::LiveEntry& e) { return e.id == profile; });
    }

    void answer(opc_engine::RequestId request, shared::Outcome outcome) {
        live.shared->put_result(request, opc_engine::ConnId{}, std::move(outcome));
    }

    // The id the next request will get, without using it up: the ids are drawn in turn.
    opc_engine::RequestId peek_next_request() const {
        return opc_engine::RequestId{live.engine->counters()->request.load() + 1};
    }

    void pass() { opc_ui::operations::apply_operation_results(ops, live); }
};

}  // namespace opc_ui_test
