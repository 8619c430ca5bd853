// An engine started on a maps folder that holds the cold-room example map, with helpers that send
// commands and wait for the shared state; and the profile of a simulator connection serving it.
#pragma once

#include "sim_fixture.hpp"

#include <mb_engine/engine.hpp>

#include <mb_core/examples.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace sim_test {

inline constexpr const char* cold_room_file = "cold.mbmap.json";

// `map_file` and unit 10 go into both the transport and the device entry, so the two halves of the
// profile agree.
inline mb_engine::ConnectionProfile simulator_profile(std::string id, std::string map_file, std::string bind,
                                                     bool rtu) {
    mb_engine::ConnectionProfile p;
    p.id = std::move(id);
    p.name = "Simulator";
    mb_engine::SimulatorTransport t;
    // Copied rather than moved, because the device entry below takes the same name again.
    t.map_file = map_file;
    t.unit = 10;
    t.tcp_bind = std::move(bind);
    t.rtu = rtu;
    t.line = mb_core::LineSettings{57600, 8, mb_core::Parity::None, 1};
    p.transport.value = t;
    p.devices.push_back(mb_engine::DeviceProfile{"Simulated cold room", map_file, std::nullopt, true, 10});
    return p;
}

class SimEngine : public testing::Test {
protected:
    using ConnState = mb_engine::conn::ConnState;
    using Command = mb_engine::engine::Command;
    using EngineState = mb_engine::shared::EngineState;

    // The map is written before the engine starts, so the file is already in the folder by then.
    void SetUp() override {
        auto json = mb_core::examples::cold_room_map().to_json();
        ASSERT_TRUE(json);
        hvx_test::write_text(maps_ / cold_room_file, *json);
        start_engine({});
    }

    // A new engine with these timings in place of the running one, which stops.
    void start_engine(mb_engine::engine::Timing timing) {
        // The old handle is destroyed before the new start, so two engines never share the maps
        // folder. If the start fails, `engine_` stays empty; in SetUp that fatal failure keeps the
        // test body from running.
        engine_.reset();
        mb_engine::engine::StartInputs inputs;
        inputs.maps_folder = maps_.path();
        inputs.timing = timing;
        auto started = mb_engine::engine::EngineHandle::start(std::move(inputs));
        ASSERT_TRUE(started) << started.error();
        engine_.emplace(std::move(*started));
    }

    template <class C>
    void send(C c) {
        ASSERT_TRUE(engine_->send(Command{std::move(c)}));
    }
    // `done` runs inside the shared state's `read`, again and again for up to 10 s; false means it
    // never held.
    bool until(const std::function<bool(const EngineState&)>& done) {
        return eventually([&] { return engine_->shared()->read(done); }, 10000ms);
    }
    // Copies the state out for use after `read` returns. A connection that fails does not end the
    // wait early: nullopt comes only after the full 10 s.
    std::optional<ConnState::Serving> serving(const std::string& id) {
        std::optional<ConnState::Serving> out;
        until([&](const EngineState& s) {
            const auto* c = s.connection(id);
            if (const auto* v = c ? std::get_if<ConnState::Serving>(&c->state.value) : nullptr) out = *v;
            return out.has_value();
        });
        return out;
    }
    // Empty after the timeout. An earlier failure still in the state is returned at once, so a
    // test of a second start must first wait for something else to change.
    std::string failure(const std::string& id) {
        std::string text;
        until([&](const EngineState& s) {
            const auto* c = s.connection(id);
            if (const auto* f = c ? std::get_if<ConnState::Failed>(&c->state.value) : nullptr) text = f->message;
            return !text.empty();
        });
        return text;
    }

    // Declared before `engine_`, so the engine is destroyed first and its folder after it.
    hvx_test::TempDir maps_;
    std::optional<mb_engine::engine::EngineHandle> engine_;
};

}  // namespace sim_test
