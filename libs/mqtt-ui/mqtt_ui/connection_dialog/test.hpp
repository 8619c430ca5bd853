// The connection dialog's "Test": the settings in the form tried against the real broker through a
// short-lived session of the engine under the id "test:<n>", watched in the engine's shared state
// until the broker answered with its CONNACK or the session failed, then forgotten again. The test
// session never subscribes, registers no will, does not reconnect and never acts as a Sparkplug
// primary host, so it leaves nothing behind on the broker.
#pragma once

#include <mqtt_ui/connection_dialog/form.hpp>
#include <mqtt_ui/plugin/secret_cache.hpp>
#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/engine_command.hpp>

#include <hvx_core/secret.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::connection_dialog {

// How long a test waits for the CONNACK.
inline constexpr std::int64_t test_watch_ms = 12'000;

// Whether the engine's session of a saved connection, looked up by its id under the engine's read
// lock, holds its client identifier on the broker.
using SessionLookup = std::function<bool(std::string_view conn_id)>;

// Whether an engine entry (none: never started) is a session that holds its client identifier on
// the broker: anything but disconnected or failed.
bool holds_session(const mqtt_engine::ConnState* entry);

// Starts a test of the form: the guard and the profile's checks first (a refusal becomes the failed
// state and nothing is sent), then the Connect command queued and the form's test running. A test is
// also refused while a saved connection whose session `held` reports holds the same client
// identifier on the same broker: the broker would end that session for the test's. The test id
// takes the next request number.
void start_test(connection_dialog::NewConnForm& form, const std::vector<store::Profile>& profiles, const SessionLookup& held,
                const plugin::SecretCache& secret_cache, std::uint64_t& next_request, std::int64_t now_ms,
                std::vector<mqtt_engine::EngineCommand>& queue);

// What a running test comes to, given the engine's entry for the test session (none: not there yet)
// and the frame time; none while it is still waiting.
std::optional<ConnectionTest> judge_test(const TestRunning& running, const mqtt_engine::ConnState* entry,
                                         std::int64_t now_ms);

// A running test looked up in the engine's state through `find` (called under the engine's read
// lock); on an outcome the form's test changes and the test session is forgotten. True while it is
// still waiting.
using EntryLookup = std::function<std::optional<ConnectionTest>(const TestRunning& running)>;
bool watch_test(connection_dialog::NewConnForm& form, const EntryLookup& judge, std::vector<mqtt_engine::EngineCommand>& queue);

// The command that ends a test session.
mqtt_engine::EngineCommand forget_test(const TestRunning& running);

}  // namespace mqtt_ui::connection_dialog
