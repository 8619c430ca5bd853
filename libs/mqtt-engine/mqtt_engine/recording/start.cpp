#include <mqtt_engine/recording/start.hpp>

#include <mqtt_engine/recording/writer.hpp>
#include <mqtt_engine/wall_clock.hpp>

#include <fmt/format.h>

#include <cstdlib>
#include <system_error>

namespace mqtt_engine::recording {
namespace {

namespace fs = std::filesystem;

struct Collected {
    Manifest manifest;
    RecorderStart start;
};

Collected collect(const ConnState& c) {
    Collected out;
    Manifest& m = out.manifest;
    m.version = 1;
    m.conn = c.conn_id;
    m.conn_name = c.name;
    m.url = c.url;
    m.mqtt_version = c.mqtt5 ? "5.0" : "3.1.1";
    m.tls = c.tls;
    if (c.negotiated)
        m.keep_alive_s = c.negotiated->keep_alive_s;
    else if (c.last_connect)
        m.keep_alive_s = c.last_connect->keep_alive;
    for (const auto& [topic, entry] : c.topics)
        if (entry.last) out.start.last.push_back({topic, entry.last->payload, entry.last->time_ms});
    out.start.births = c.sparkplug;
    return out;
}

}  // namespace

hvx_core::Result<shared::RecordingEntry> start_recording(const engine::RecordingRequest& request, shared::EngineShared& shared,
                                                         const EngineLimits& limits) {
    const std::int64_t started_ms = now_unix_ms();
    const std::uint64_t mono_us = mono_us_since(shared.epoch, MonoClock::now());
    auto collected = shared.read([&](const shared::State& s) -> std::optional<Collected> {
        const ConnState* c = s.find(request.id);
        if (!c) return std::nullopt;
        return collect(*c);
    });
    if (!collected) return hvx_core::fail(fmt::format("no connection {}", request.id));
    collected->manifest.name = request.name;
    collected->manifest.started_ms = started_ms;
    collected->manifest.max_bytes = limits.recording_max_bytes;
    collected->start.wall_us = static_cast<std::uint64_t>(std::max<std::int64_t>(started_ms, 0)) * 1000;
    collected->start.mono_us = mono_us;

    auto status = std::make_shared<RecordingStatus>(request.id, started_ms, request.name);
    auto queue = std::make_shared<RecordingQueue>();
    (void)queue->offer(std::move(collected->start));
    RecordingJob job{std::move(collected->manifest), queue, request.dir, status};
    shared::RecordingEntry entry;
    entry.sender = std::make_shared<QueueFeed>(queue, status);
    entry.status = status;
    try {
        entry.writer.emplace("mqtt-recording", [job = std::move(job)]() mutable { recording_writer(std::move(job)); });
    } catch (const std::system_error& e) {
        return hvx_core::fail(e.code().message());
    }
    return entry;
}

std::string private_recordings_name() { return hvx_core::per_user_folder_name("halvex-mqtt-recordings"); }

hvx_core::Result<fs::path> recordings_dir(const std::optional<fs::path>& config_dir) {
    if (const char* env = std::getenv("MQTT_UI_RECORDINGS_DIR"); env && *env) return fs::path(env);
    if (config_dir) return *config_dir / "mqtt" / "recordings";
    fs::path dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        dir = fs::path(runtime) / "halvex-mqtt-recordings";
    else
        dir = fs::temp_directory_path() / private_recordings_name();
    if (auto ok = prepare_private_dir(dir); !ok) return hvx_core::fail(ok.error());
    return dir;
}

}  // namespace mqtt_engine::recording
