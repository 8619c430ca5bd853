/*
 * Runs the dialog's connection test as a small state machine held in the form's test field.
 * Starting a test either stores a failure at once or queues a session command and stores the
 * running state with its id and start time. After that the watcher is called repeatedly; it asks
 * the caller's lookup for an outcome, and on one it queues the close command and replaces the
 * running state. The functions here only append to the command queue and never talk to the broker
 * themselves.
 */
#include <mqtt_ui/connection_dialog/test.hpp>

#include <mqtt_ui/plugin/session_config.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/reason_codes.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::connection_dialog {
namespace {

using mqtt_engine::ConnState;
using mqtt_engine::EngineCommand;
using mqtt_engine::PacketRecord;
using mqtt_engine::SessionStatus;

constexpr std::uint8_t connect_type = 1;
constexpr std::uint8_t connack_type = 2;

// The result points into the entry's packet list, so it must not outlive the entry or a change to
// that list. Null when no packet of that type went in that direction.
const PacketRecord* first_packet(const ConnState& entry, std::uint8_t type, bool outbound) {
    const auto found = std::find_if(entry.packets.begin(), entry.packets.end(), [&](const PacketRecord& r) {
        return r.packet_type == type && r.outbound == outbound;
    });
    return found == entry.packets.end() ? nullptr : &*found;
}

// Builds the success text from the recorded packets. The CONNACK row may be absent or fail to
// decode; the headline then falls back to code 0 and "Success", because the session state has
// already decided the outcome.
TestAnswered answer(const TestRunning& running, const ConnState& entry, std::int64_t now_ms) {
    const PacketRecord* connack_row = first_packet(entry, connack_type, false);
    std::optional<mqtt_core::ConnAck> connack;
    if (connack_row) {
        if (auto decoded = mqtt_core::decode_packet_any_version(connack_row->bytes))
            if (const auto* ack = std::get_if<mqtt_core::ConnAck>(&decoded->packet)) connack = *ack;
    }
    const std::uint8_t code = connack ? connack->code : 0;
    const std::string_view reason = connack ? mqtt_core::reason_code_name(code, connack_type, entry.mqtt5) : "Success";
    const bool session_present = connack && connack->session_present;

    // The frame clock is only the fallback. With a start at 1000 and a frame at 1480 it gives 480
    // ms, but if the CONNECT is stamped 1100 and the CONNACK 1142, the packet times replace that
    // with 42 ms.
    std::int64_t elapsed = now_ms - running.started_ms;
    if (const PacketRecord* connect_row = first_packet(entry, connect_type, true); connect_row && connack_row)
        elapsed = std::int64_t(connack_row->time_ms) - std::int64_t(connect_row->time_ms);

    TestAnswered out;
    // The clamp keeps a clock that stepped back from showing a negative time.
    out.headline = fmt::format("CONNACK 0x{:02X} {} in {} ms", code, reason, std::max<std::int64_t>(elapsed, 0));
    out.detail = fmt::format("session present {}", session_present ? 1 : 0);
    if (connack) {
        const auto& props = connack->props;
        // The limits are shown only if the broker sent one of these two properties; the numbers
        // themselves come from the negotiated values of the entry.
        const bool revised = props.first<mqtt_core::ServerKeepAlive>() || props.first<mqtt_core::ReceiveMaximum>();
        if (revised && entry.negotiated)
            out.detail += fmt::format(" · keep alive {} s · Receive Maximum {}", entry.negotiated->keep_alive_s,
                                      entry.negotiated->receive_maximum);
        if (const auto assigned = props.assigned_client_identifier()) out.detail += " · " + *assigned;
        for (const auto& property : props) out.rows.emplace_back(std::string(property.name()), property.value_text());
    }
    // The raw bytes are kept even when they did not decode.
    if (connack_row) out.connack = connack_row->bytes;
    return out;
}

// The engine's own failure text wins; the fallback serves an entry that has none.
TestFailed failed(const ConnState& entry, std::string fallback) {
    return TestFailed{entry.last_failure ? entry.last_failure->text : std::move(fallback), entry.url};
}

// The saved connection with a session up under the tested client identifier on the same broker, if
// any. Without an identifier the broker assigns one, so nothing is taken over.
const store::Profile* holder_of_client_id(const store::Profile& tested, const std::vector<store::Profile>& profiles, const SessionLookup& held) {
    // An empty lookup function turns the whole check off, and this test also keeps it from being
    // called below.
    if (tested.client_id.empty() || !held) return nullptr;
    const auto broker = plugin::parse_broker_url(tested.url);
    if (!broker) return nullptr;
    const auto found = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& p) {
        if (p.client_id != tested.client_id) return false;
        const auto other = plugin::parse_broker_url(p.url);
        // Host and port are compared as parsed, so two differently written URLs can still name the
        // same broker. The session lookup comes last and is asked only about real candidates.
        return other && other->host == broker->host && other->port == broker->port && held(p.id);
    });
    return found == profiles.end() ? nullptr : &*found;
}

}  // namespace

EngineCommand forget_test(const TestRunning& running) { return EngineCommand{EngineCommand::CloseSession{running.session}}; }

bool holds_session(const ConnState* entry) {
    // A null entry must be ruled out before its status is read.
    if (!entry) return false;
    const auto& status = entry->status.value;
    return !std::holds_alternative<SessionStatus::Disconnected>(status) &&
           !std::holds_alternative<SessionStatus::Failed>(status);
}

void start_test(connection_dialog::NewConnForm& form, const std::vector<store::Profile>& profiles, const SessionLookup& held,
                const plugin::SecretCache& secret_cache, std::uint64_t& next_request, std::int64_t now_ms,
                std::vector<EngineCommand>& queue) {
    // The checks run from the form to the other sessions to the finished profile, and each refusal
    // returns before anything is queued.
    if (auto refused = connection_dialog::send_guard(form)) {
        form.test = TestFailed{std::move(refused->message), std::move(refused->hint)};
        return;
    }
    // The number is read here but advanced only after the two refusals below, so a refused attempt
    // leaves it for the next one. A profile that fails validation has already used its number.
    const std::string id = fmt::format("test:{}", next_request);
    const store::Profile* edited = form.editing ? find_profile(profiles, *form.editing) : nullptr;
    const store::Profile profile = connection_dialog::build_profile(form, id, edited);
    // MQTT keeps one session per client identifier: the broker would end the live one for the test's.
    if (const store::Profile* holder = holder_of_client_id(profile, profiles, held)) {
        form.test = TestFailed{fmt::format("Not sent: {} is connected with this client identifier", holder->name),
                               "the broker would end its session; disconnect it first or test with another identifier"};
        return;
    }
    ++next_request;
    std::optional<hvx_core::Secret> password;
    // A typed password wins. The cached one is looked up only when a saved connection is being
    // edited and the field was left empty.
    if (!form.password.empty()) password = hvx_core::Secret(form.password);
    else if (form.editing)
        if (const auto cached = secret_cache.find(*form.editing); cached != secret_cache.end()) password = cached->second;

    auto settings = plugin::validate_profile(profile, std::move(password));
    if (!settings) {
        form.test = TestFailed{std::move(settings.error()), ""};
        return;
    }
    // These overrides go on the validated settings, not on the form, so the user's reconnect,
    // subscription and will entries stay as they were typed.
    settings->reconnect = false;
    settings->initial_subs.clear();
    settings->will.reset();
    // A primary host would publish a retained STATE birth that outlives the test.
    settings->sparkplug_host_id.reset();
    queue.push_back(EngineCommand{EngineCommand::StartSession{std::move(*settings)}});
    // The running state keeps the same id the profile was built with; the close command later
    // names the session by it.
    form.test = TestRunning{id, now_ms};
}

std::optional<ConnectionTest> judge_test(const TestRunning& running, const ConnState* entry, std::int64_t now_ms) {
    if (!entry) return std::nullopt;
    const auto& status = entry->status.value;
    if (std::holds_alternative<SessionStatus::Connecting>(status)) {
        // The limit is exclusive: a test started at 1000 still waits at 13000 and fails at 13001.
        // It applies only while the entry is connecting.
        if (now_ms - running.started_ms > test_watch_ms) return TestFailed{"No CONNACK in 12 s", entry->url};
        return std::nullopt;
    }
    // Reconnecting counts as a failure too, since a test makes a single attempt.
    if (std::holds_alternative<SessionStatus::Reconnecting>(status) ||
        std::holds_alternative<SessionStatus::Disconnected>(status) || std::holds_alternative<SessionStatus::Failed>(status))
        return failed(*entry, "Not connected");
    return answer(running, *entry, now_ms);
}

bool watch_test(connection_dialog::NewConnForm& form, const EntryLookup& judge, std::vector<EngineCommand>& queue) {
    const auto* running = std::get_if<TestRunning>(&form.test);
    if (!running) return false;
    // An empty lookup counts as still waiting, as does a lookup that returns nothing.
    auto outcome = judge ? judge(*running) : std::nullopt;
    if (!outcome) return true;
    // The close command has to be built before the assignment below: the running state lives
    // inside the form's test, and replacing that would leave the pointer dangling.
    queue.push_back(forget_test(*running));
    form.test = std::move(*outcome);
    return false;
}

}  // namespace mqtt_ui::connection_dialog
