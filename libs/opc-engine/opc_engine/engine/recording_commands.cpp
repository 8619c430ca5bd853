/*
 * Starts and stops the recording of a connection. A start copies what it needs out of the shared
 * state, refuses unknown, ended or already recorded connections through the error queue, then
 * builds a queue and a status that the recorder thread and the registry entry share. A stop only
 * goes through the registry.
 */
#include <opc_engine/engine/recording_commands.hpp>

#include <opc_engine/recording/writer.hpp>
#include <opc_engine/stack/endpoints.hpp>

#include <fmt/format.h>

#include <optional>
#include <system_error>

namespace opc_engine::engine {
namespace {

// What the connection's record tells the recording at its start.
struct Facts {
    shared::ConnState state = shared::ConnState::Connecting;
    Manifest manifest;
    std::vector<std::string> namespaces;
    std::map<opc_core::NodeId, recording::ItemFacts> items;
    std::vector<recording::RecordedValue> initial;
};

Facts facts_of(const shared::ConnRecord& record, const StartRecording& command) {
    Facts f;
    f.state = record.state;
    f.manifest.version = recording::manifest_version;
    f.manifest.name = command.name;
    // An empty server name in the command falls back to the text of the connection id.
    f.manifest.server = command.server.empty() ? opc_engine::text(record.conn) : command.server;
    f.manifest.server_name = record.name;
    f.manifest.endpoint_url = record.endpoint_url;
    f.manifest.policy = std::string(stack::policy_name(record.policy));
    f.manifest.mode = std::string(stack::mode_name(record.mode));
    f.namespaces = record.namespace_uris;
    for (const auto& sub : record.subs.subscriptions)
        for (const auto& item : sub.items) {
            // Items are keyed by node: if two subscriptions hold the same node, the later label
            // wins, while `initial` gets one entry from each item that has a value or status.
            f.items[item.node].name = item.label;
            if (item.value.value || item.value.status) f.initial.push_back({item.node, item.value});
        }
    // A unit for a node without a subscribed item still creates an entry, with no name from here.
    for (const auto& [node, unit] : command.units) f.items[node].unit = unit;
    return f;
}

}  // namespace

void start_recording(shared::Shared& shared, const Limits& limits, const StartRecording& command, std::int64_t now_ms) {
    const ConnId conn = command.conn;
    // The facts leave the lock as copies. put_error takes the write lock on the same mutex, so
    // calling it inside this lambda would deadlock; the refusals therefore come after the read.
    auto facts = shared.read([&](const shared::State& s) -> std::optional<Facts> {
        const auto* record = s.connection(conn);
        if (!record) return std::nullopt;
        return facts_of(*record, command);
    });
    if (!facts) {
        shared.put_error(conn, fmt::format("unknown connection: {}", text(conn)));
        return;
    }
    // Connecting, AwaitingTrust and Reconnecting pass, so a recording can start before any value
    // has arrived.
    if (facts->state == shared::ConnState::Failed || facts->state == shared::ConnState::Closed) {
        shared.put_error(conn, fmt::format("the connection is closed: {}", text(conn)));
        return;
    }
    if (shared.recordings.feed(conn)) {
        shared.put_error(conn, fmt::format("{} is being recorded already", text(conn)));
        return;
    }
    facts->manifest.started_ms = now_ms;
    auto status = std::make_shared<recording::RecordingStatus>(command.name, now_ms);
    auto queue = std::make_shared<recording::RecorderQueue>(hvx_core::QueueLimits{recording::recorder_queue_capacity});
    // Offered before the thread starts and before the registry knows the queue, so the initial
    // values come ahead of anything fed later.
    if (!facts->initial.empty()) (void)queue->offer(recording::msg::InitialValues{std::move(facts->initial)});

    recording::RecorderJob job;
    job.queue = queue;
    job.root = command.root;
    job.name = command.name;
    job.manifest = std::move(facts->manifest);
    job.namespaces = std::move(facts->namespaces);
    job.items = std::move(facts->items);
    job.status = status;
    job.max_bytes = limits.recording_max_bytes;
    recording::RecordingEntry entry{queue, status, {}};
    try {
        entry.thread = hvx_core::WorkerThread("opc-recorder", [job = std::move(job)]() mutable {
            recording::run_recorder(std::move(job));
        });
    } catch (const std::system_error& e) {
        shared.put_error(conn, fmt::format("the recorder thread did not start: {}", e.code().message()));
        return;
    }
    shared.recordings.add(conn, std::move(entry));
    // The registry lies outside State, so no version step happens here; the notice only wakes the
    // waiting side.
    shared.notify_change();
}

void stop_recording(shared::Shared& shared, const StopRecording& command) {
    if (!shared.recordings.stop(command.conn)) {
        shared.put_error(command.conn, fmt::format("{} is not being recorded", text(command.conn)));
        return;
    }
    shared.notify_change();
}

}  // namespace opc_engine::engine
