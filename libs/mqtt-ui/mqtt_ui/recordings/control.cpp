// The recordings step of the frame update. The record toggle: the application names the connection
// being recorded; the plug-in starts a recording when the name appears, stops it when the name goes,
// and tells the user once how the recording ended (or that it never started). The library: the
// recordings folder is listed on a worker every 10 s, and soon after a recording ends; recordings
// opened in a view are read on workers of their own. Nothing here touches the disk on the UI thread.
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/views/utilities.hpp>

#include <mqtt_engine/recording/start.hpp>

#include <hvx_core/thread.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace mqtt_ui::plugin {
namespace {

using mqtt_engine::EngineCommand;
using mqtt_engine::RecordingState;

constexpr auto start_patience = std::chrono::seconds(3);
constexpr auto busy_repaint = std::chrono::milliseconds(500);

}  // namespace

void MqttPlugin::follow_record_toggle(halvex::PluginCtx& ctx) {
    std::optional<std::string> wanted;
    if (ctx.recording && std::any_of(store_.profiles.begin(), store_.profiles.end(),
                                     [&](const Profile& p) { return p.id == *ctx.recording; }))
        wanted = *ctx.recording;
    if (rec_done_for_ && wanted != rec_done_for_) rec_done_for_.reset();
    if (!rec_pending_) {
        if (wanted && wanted != rec_done_for_) start_recording(ctx, *wanted);
        return;
    }
    if (wanted == rec_pending_->id) {
        watch_recording(ctx);
        return;
    }
    if (engine_) engine_->send(EngineCommand{EngineCommand::StopRecording{rec_pending_->id}});
    rec_pending_.reset();
    shelf_.scan_soon();
}

void MqttPlugin::start_recording(halvex::PluginCtx& ctx, const std::string& id) {
    const std::uint64_t now_ms = ctx.now_ms;
    const bool has_session = engine_ && engine_->shared()->read([&](const mqtt_engine::shared::State& st) { return st.find(id) != nullptr; });
    if (!has_session) {
        connect_requested_.push_back(id);
        (void)connect(id);  // a refusal shows when the recording does not start
    }
    rec_pending_ = PendingRecording{id, mono_now(), now_ms};
    // Recordings may hold passwords of other clients and plant data: the folder is this user's only.
    if (auto ready = mqtt_engine::recording::prepare_private_dir(paths_.recordings); !ready) {
        end_recording(ctx, "Recording did not start", fmt::format("{}: {}", paths_.recordings.string(), ready.error()));
        return;
    }
    // The engine records only a connection it has: one whose connect waits for its password is
    // asked for once its session is made.
    if (!password_reads_.contains(id)) ask_to_record();
}

void MqttPlugin::ask_to_record() {
    rec_pending_->asked = mono_now();
    const auto stamp = format_local_ms(std::int64_t(rec_pending_->now_ms), "%Y%m%d-%H%M%S");
    if (engine_) engine_->send(EngineCommand{EngineCommand::StartRecording{rec_pending_->id, paths_.recordings, stamp}});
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
    } else if (!password_reads_.contains(rec_pending_->id) && mono_now() - rec_pending_->asked > start_patience) {
        // No time runs out while the connection waits for its password (a keyring prompt may take
        // long): the start is asked for, and the wait starts over, once its session is made.
        chosen.emplace("Recording did not start", "The MQTT engine did not start the recording");
    }
    if (chosen) end_recording(ctx, std::move(chosen->first), std::move(chosen->second));
}

// However a recording ends or fails to start, the application's record toggle goes off with it and
// the same connection is not tried again while the toggle would still name it.
void MqttPlugin::end_recording(halvex::PluginCtx& ctx, std::string title, std::string detail) {
    ctx.request(halvex::request::ToggleRecording{rec_pending_->id});
    notice(ctx, std::move(title), std::move(detail));
    rec_done_for_ = rec_pending_->id;
    rec_pending_.reset();
    shelf_.scan_soon();
}

void MqttPlugin::open_recording(const std::filesystem::path& folder) { shelf_.open(folder, spawner()); }

void MqttPlugin::recordings_step(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit) {
    follow_record_toggle(ctx);
    const bool listed = shelf_.follow_scan(mono_now(), paths_.recordings, spawner());
    const bool loaded = shelf_.follow_loads();
    if (listed || loaded) toolkit.request_repaint();
    if (rec_pending_ || shelf_.busy()) toolkit.request_repaint_after(busy_repaint);
}

std::vector<halvex::ProtocolAction> MqttPlugin::recording_rows() {
    std::optional<mqtt_engine::RecordingSnapshot> in_progress;
    if (engine_ && rec_pending_) in_progress = engine_->shared()->recording_status(rec_pending_->id);
    std::vector<halvex::ProtocolAction> out;
    for (auto& row : recordings::list_rows(shelf_.entries(), in_progress)) {
        halvex::ProtocolAction action;
        action.section = "Recordings";
        action.title = std::move(row.title);
        action.detail = fmt::format("{} · {} · {}", row.started, row.duration, row.counts);
        action.command = halvex::OpenTab{std::move(row.open)};
        action.icon = tessel_ui::icons::file_text;
        action.mono = true;
        out.push_back(std::move(action));
    }
    return out;
}

bool MqttPlugin::spawn(std::string_view name, std::function<void()> body) const {
    if (options_.spawn) return options_.spawn(name, std::move(body));
    try {
        hvx_core::spawn_named(std::string(name), std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

proto::RecordingsShelf::Spawn MqttPlugin::spawner() const {
    return [this](std::string_view name, std::function<void()> body) { return spawn(name, std::move(body)); };
}

std::chrono::steady_clock::time_point MqttPlugin::mono_now() const {
    return options_.clock ? options_.clock() : std::chrono::steady_clock::now();
}

}  // namespace mqtt_ui::plugin
