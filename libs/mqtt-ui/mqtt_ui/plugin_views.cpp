// The MQTT plug-in's pages that show packets: a connection's Packets tab, over a copy of its packet
// log that follows the engine's entry, and a saved recording's page, read from its folder on the
// "mqtt-rec-load" thread.
#include <mqtt_ui/plugin.hpp>

#include <mqtt_ui/views/labels.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace mqtt_ui::proto {
namespace {

std::int64_t wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A recording tab names one folder of the recordings folder, never a path.
bool plain_folder_name(std::string_view name) {
    // Only the whole names "." and ".." are refused, so "run..2" passes while "a/b" does not. The
    // slash test also matters for a leading "/": joining an absolute path would replace the
    // recordings folder instead of extending it.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

// Runs after the page has drawn, since drawing only queues actions. Their texts and bytes are
// moved into the requests, so the list is emptied at the end and holds nothing to reuse.
void MqttPlugin::apply_view_actions(halvex::PluginCtx& ctx, std::vector<views::ViewAction>& actions) {
    for (views::ViewAction& action : actions) {
        std::visit(hvx_core::overloaded{
                       [&](views::ToastAction& t) {
                           ctx.request(halvex::request::ShowToast{std::move(t.title), std::move(t.detail), std::move(t.icon), halvex::Tone::Muted});
                       },
                       [&](views::OpenInDecoderAction& d) { ctx.request(halvex::request::OpenDecoder{std::move(d.decoder), std::move(d.bytes)}); },
                   },
                   action);
    }
    actions.clear();
}

void MqttPlugin::show_packets(halvex::PluginCtx& ctx, const std::string& id, tessel_ui::Ui& ui) {
    PacketsTab& tab = packets_tabs_[id];
    // The engine's state is read only while the mirror is synced; drawing works on the mirror
    // after the read has ended. Without an engine or an entry the page gets a null session, though
    // the tab keeps its mirror and view state.
    const bool has_entry = engine_ && engine_->shared()->read([&](const mqtt_engine::shared::State& st) {
        const auto* entry = st.find(id);
        if (entry) views::sync(tab.mirror, *entry);
        return entry != nullptr;
    });
    const auto p = std::find_if(store.profiles.begin(), store.profiles.end(), [&](const Profile& x) { return x.id == id; });
    std::vector<views::ViewAction> actions;
    views::packets::PacketsPage page;
    page.salt = id;
    page.name = p != store.profiles.end() ? std::string_view(p->name) : std::string_view(id);
    page.session = has_entry ? &tab.mirror : nullptr;
    page.actions = &actions;
    page.now_ms = wall_ms();
    views::packets::show(ui, page, tab.state);
    apply_view_actions(ctx, actions);
}

void MqttPlugin::show_recording(halvex::PluginCtx& ctx, const std::string& folder, tessel_ui::Ui& ui) {
    if (!plain_folder_name(folder)) {
        tessel_ui::widgets::empty_state(ui, tessel_ui::icons::x_circle, "This recording did not open", "its name is not a folder name");
        return;
    }
    const std::filesystem::path path = paths_.recordings / folder;
    // One load is kept per folder name: the frame that inserts it starts the thread, and later
    // frames only poll its slot.
    auto [it, fresh] = recording_loads_.try_emplace(folder);
    RecordingLoad& load = it->second;
    if (fresh) {
        try {
            // The thread gets its own copies of the slot handle, path and repaint handle, and
            // reads the disk before taking the mutex, so a frame never waits for the file.
            load.thread.emplace("mqtt-rec-load", [slot = load.slot, path, repaint = repaint_] {
                auto result = recordings::view::read_recording(path);
                {
                    std::lock_guard lock(slot->mutex);
                    slot->result = std::move(result);
                }
                // Asked for after the result is stored, so the frame it brings can find it.
                if (repaint) repaint->request();
            });
        } catch (const std::system_error&) {
            // The entry stays, so later frames show this error and do not try to start the thread
            // again.
            load.error = "no thread to read it on";
        }
    }
    // Once a view or an error is set, the slot is not locked again.
    if (!load.view && !load.error) {
        std::lock_guard lock(load.slot->mutex);
        if (load.slot->result) {
            // The first `*` opens the optional (has the thread answered), the second the result
            // (did the read succeed).
            if (*load.slot->result) load.view.emplace(recordings::view::make_view(std::move(**load.slot->result)));
            else load.error = load.slot->result->error();
            load.slot->result.reset();
        }
    }
    if (load.error) {
        tessel_ui::widgets::empty_state(ui, tessel_ui::icons::x_circle, "This recording did not open", *load.error);
        return;
    }
    if (!load.view) {
        tessel_ui::widgets::empty_state(ui, tessel_ui::icons::loader_2, fmt::format("Reading {}", folder),
                                        "The packets, the values and the events, from disk.");
        return;
    }
    std::vector<views::ViewAction> actions;
    recordings::view::show(ui, *load.view, path, actions, wall_ms());
    apply_view_actions(ctx, actions);
}

}  // namespace mqtt_ui::proto
