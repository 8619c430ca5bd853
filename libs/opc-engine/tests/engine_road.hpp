// An engine started the way the plug-in starts it, with its own certificate in a scratch PKI
// root, and waits on its shared state for what a connection's record shows.
#pragma once

#include <opc_engine/engine/engine.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>

namespace opc_engine_test {

using opc_engine::engine::shared::ConnRecord;
using opc_engine::engine::shared::ConnState;
using opc_engine::engine::shared::State;

// Where the client's working folders go while it lives.
struct TmpdirFor {
    explicit TmpdirFor(const std::filesystem::path& dir) { ::setenv("TMPDIR", dir.c_str(), 1); }
    ~TmpdirFor() { ::unsetenv("TMPDIR"); }
    TmpdirFor(const TmpdirFor&) = delete;
    TmpdirFor& operator=(const TmpdirFor&) = delete;
};

class EngineRoad : public ::testing::Test {
protected:
    void start(opc_engine::engine::EngineTasks tasks = {}) {
        opc_engine::engine::StartInputs inputs;
        inputs.pki_root = pki_.path() / "pki";
        inputs.tasks = std::move(tasks);
        auto handle = opc_engine::engine::EngineHandle::start(std::move(inputs));
        ASSERT_TRUE(handle) << handle.error();
        engine_.emplace(std::move(*handle));
    }

    // Waits until `holds` is true of the state, at most `seconds`.
    bool wait_for(const std::function<bool(const State&)>& holds, int seconds = 30) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        auto& shared = *engine_->shared();
        while (std::chrono::steady_clock::now() < until) {
            if (shared.read(holds)) return true;
            shared.changed.wait_for(std::chrono::milliseconds(100));
        }
        return shared.read(holds);
    }

    bool wait_state(opc_engine::ConnId conn, ConnState state, int seconds = 30) {
        return wait_for(
            [&](const State& s) {
                const auto* r = s.connection(conn);
                return r && r->state == state;
            },
            seconds);
    }

    ConnRecord record(opc_engine::ConnId conn) const {
        return engine_->shared()->read([&](const State& s) { return *s.connection(conn); });
    }

    const std::filesystem::path pki_root() const { return pki_.path() / "pki"; }

    hvx_test::TempDir pki_;
    std::optional<opc_engine::engine::EngineHandle> engine_;
};

}  // namespace opc_engine_test
