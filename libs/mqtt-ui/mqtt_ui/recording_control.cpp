// The record toggle: the application names the connection being recorded; the plug-in starts a
// recording when the name appears, stops it when the name goes, and tells the user once how the
// recording ended (or that it never started).
#include <mqtt_ui/plugin.hpp>

#include <mqtt_engine/recording/start.hpp>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::proto {
namespace {

using mqtt_engine::EngineCommand;
using mqtt_engine::RecordingState;

constexpr auto start_patience = std::chrono::seconds(3);

}  // namespace

void MqttPlugin::follow_record_toggle(halvex::PluginCtx& ctx) {
    std::optional<std::string> wanted;
    if (ctx.recording && std::any_of(store.profiles.begin(), store.profiles.end(),
                                     [&](const Profile& p) { return p.id == *ctx.recording; }))
        wanted = *ctx.recording;
    if (rec_done_for_ && wanted != rec_done_for_) rec_done_for_.reset();
    if (!rec_pending_) {
        if (wanted && wanted != rec_done_for_) start_recording(*wanted, ctx.now_ms);
        return;
    }
    if (wanted == rec_pending_->id) {
        watch_recording(ctx);
        return;
    }
    if (engine_) engine_->send(EngineCommand{EngineCommand::StopRecording{rec_pending_->id}});
    rec_pending_.reset();
}

void MqttPlugin::start_recording(const std::string& id, std::uint64_t now_ms) {
    const bool has_session = engine_ && engine_->shared()->read([&](const mqtt_engine::shared::State& st) { return st.find(id) != nullptr; });
    if (!has_session) {
        connect_requested_.push_back(id);
        (void)connect(id);  // a refusal shows when the recording does not start
    }
    rec_pending_ = PendingRecording{id, std::chrono::steady_clock::now(), now_ms};
    // Recordings may hold passwords of other clients and plant data: the folder is this user's only.
    if (auto ready = mqtt_engine::recording::prepare_private_dir(paths_.recordings); !ready) {
        notices_.emplace_back("Recording did not start", fmt::format("{}: {}", paths_.recordings.string(), ready.error()));
        rec_done_for_ = id;
        rec_pending_.reset();
        return;
    }
    const auto stamp = fmt::format("{:%Y%m%d-%H%M%S}", std::chrono::sys_seconds(std::chrono::seconds(now_ms / 1000)));
    if (engine_) engine_->send(EngineCommand{EngineCommand::StartRecording{id, paths_.recordings, stamp}});
}

void MqttPlugin::watch_recording(halvex::PluginCtx& ctx) {
    const auto status = engine_ ? engine_->shared()->recording_status(rec_pending_->id) : std::nullopt;
    std::optional<std::pair<std::string, std::string>> chosen;
    if (status && status->started_ms >= std::int64_t(rec_pending_->now_ms)) {
        const std::string folder = status->folder ? status->folder->string() : status->folder_name;
        if (status->state == RecordingState::Failed)
            chosen.emplace("Recording failed", status->error.value_or("the disk refused a write"));
        else if (status->state == RecordingState::Complete)
            chosen.emplace(status->limit_reached ? "Recording stopped at its size limit" : "Recording stopped",
                           fmt::format("{} is saved", folder));
    } else if (std::chrono::steady_clock::now() - rec_pending_->asked > start_patience) {
        chosen.emplace("Recording did not start", "The MQTT engine did not start the recording");
    }
    if (!chosen) return;
    ctx.request(halvex::request::ToggleRecording{rec_pending_->id});
    notice(ctx, std::move(chosen->first), std::move(chosen->second));
    rec_done_for_ = rec_pending_->id;
    rec_pending_.reset();
}

}  // namespace mqtt_ui::proto
