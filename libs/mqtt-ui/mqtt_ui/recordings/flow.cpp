// The recordings flow: the record toggle followed, the recordings folder listed, the opened
// recordings loaded (recordings/flow.hpp).
#include <mqtt_ui/recordings/flow.hpp>

#include <mqtt_ui/recordings/library.hpp>

#include <mqtt_ui/views/utilities.hpp>

#include <mqtt_engine/recording/start.hpp>


#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::recordings {
namespace {

using mqtt_engine::EngineCommand;
using mqtt_engine::RecordingState;

constexpr auto start_patience = std::chrono::seconds(3);
constexpr auto busy_repaint = std::chrono::milliseconds(500);

}  // namespace

void Flow::follow_toggle(halvex::PluginCtx& ctx) {
    std::optional<std::string> wanted;
    if (ctx.recording && std::any_of(parts_.store.profiles.begin(), parts_.store.profiles.end(),
                                     [&](const store::Profile& p) { return p.id == *ctx.recording; }))
        wanted = *ctx.recording;
    if (done_for_ && wanted != done_for_) done_for_.reset();
    if (!pending_) {
        if (wanted && wanted != done_for_) start(ctx, *wanted);
        return;
    }
    if (wanted == pending_->id) {
        watch(ctx);
        return;
    }
    if (parts_.engine) parts_.engine->send(EngineCommand{EngineCommand::StopRecording{pending_->id}});
    pending_.reset();
    shelf_.scan_soon();
}

void Flow::start(halvex::PluginCtx& ctx, const std::string& id) {
    const std::uint64_t now_ms = ctx.now_ms;
    const bool has_session = parts_.engine && parts_.engine->shared()->read([&](const mqtt_engine::shared::State& st) { return st.find(id) != nullptr; });
    if (!has_session) {
        parts_.connect(id);
    }
    pending_ = Pending{id, parts_.clock(), now_ms};
    // Recordings may hold passwords of other clients and plant data: the folder is this user's only.
    if (auto ready = mqtt_engine::recording::prepare_private_dir(parts_.folder); !ready) {
        end(ctx, "Recording did not start", fmt::format("{}: {}", parts_.folder.string(), ready.error()));
        return;
    }
    // The engine records only a connection it has: one whose connect waits for its password is
    // asked for once its session is made.
    if (!parts_.password_reads.contains(id)) ask();
}

void Flow::ask() {
    pending_->asked = parts_.clock();
    const auto stamp = views::format_local_ms(std::int64_t(pending_->now_ms), "%Y%m%d-%H%M%S");
    if (parts_.engine) parts_.engine->send(EngineCommand{EngineCommand::StartRecording{pending_->id, parts_.folder, stamp}});
}

void Flow::watch(halvex::PluginCtx& ctx) {
    const auto status = parts_.engine ? parts_.engine->shared()->recording_status(pending_->id) : std::nullopt;
    std::optional<std::pair<std::string, std::string>> chosen;
    if (status && status->started_ms >= std::int64_t(pending_->now_ms)) {
        const std::string folder = status->folder ? status->folder->string() : status->folder_name;
        if (status->state == RecordingState::Failed)
            chosen.emplace("Recording failed", status->error.value_or("the disk refused a write"));
        else if (status->state == RecordingState::Complete)
            chosen.emplace(status->limit_reached ? "Recording stopped at its size limit" : "Recording stopped",
                           fmt::format("{} is saved", folder));
    } else if (!parts_.password_reads.contains(pending_->id) && parts_.clock() - pending_->asked > start_patience) {
        // No time runs out while the connection waits for its password (a keyring prompt may take
        // long): the start is asked for, and the wait starts over, once its session is made.
        chosen.emplace("Recording did not start", "The MQTT engine did not start the recording");
    }
    if (chosen) end(ctx, std::move(chosen->first), std::move(chosen->second));
}

// However a recording ends or fails to start, the application's record toggle goes off with it and
// the same connection is not tried again while the toggle would still name it.
void Flow::end(halvex::PluginCtx& ctx, std::string title, std::string detail) {
    ctx.request(halvex::request::ToggleRecording{pending_->id});
    parts_.notice(ctx, std::move(title), std::move(detail));
    done_for_ = pending_->id;
    pending_.reset();
    shelf_.scan_soon();
}

void Flow::step(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit) {
    follow_toggle(ctx);
    const bool listed = shelf_.follow_scan(parts_.clock(), parts_.folder, parts_.spawn);
    const bool loaded = shelf_.follow_loads();
    if (listed || loaded) toolkit.request_repaint();
    if (pending_ || shelf_.busy()) toolkit.request_repaint_after(busy_repaint);
}

std::vector<halvex::ProtocolAction> Flow::rows() const {
    std::optional<mqtt_engine::RecordingSnapshot> in_progress;
    if (parts_.engine && pending_) in_progress = parts_.engine->shared()->recording_status(pending_->id);
    std::vector<halvex::ProtocolAction> out;
    for (auto& row : list_rows(shelf_.entries(), in_progress)) {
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

void Flow::password_arrived(std::string_view id) {
    if (pending_ && pending_->id == id) ask();
}

}  // namespace mqtt_ui::recordings
