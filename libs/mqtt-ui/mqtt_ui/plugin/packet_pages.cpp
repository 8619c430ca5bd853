// The pages that show packets: a connection's Packets tab, over a copy of its packet log that
// follows the engine's entry, and a saved recording's page, read through the recordings' loads.
#include <mqtt_ui/plugin/pages.hpp>

#include <mqtt_ui/views/labels.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace mqtt_ui::plugin {
namespace {

std::int64_t wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A recording tab names one folder of the recordings folder, never a path.
bool plain_folder_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

void Pages::packets(halvex::PluginCtx& ctx, const std::string& id, tessel_ui::Ui& ui) {
    PacketsTab& tab = parts_.tab_views.packets(id);
    const auto& engine = parts_.engine;
    const bool has_entry = engine && engine->shared()->read([&](const mqtt_engine::shared::State& st) {
        const auto* entry = st.find(id);
        if (entry) packets::sync(tab.mirror, *entry);
        return entry != nullptr;
    });
    const auto& profiles = parts_.store.profiles;
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    std::vector<views::ViewAction> actions;
    packets::PacketsPage page;
    page.salt = id;
    page.name = p != profiles.end() ? std::string_view(p->name) : std::string_view(id);
    page.session = has_entry ? &tab.mirror : nullptr;
    page.actions = &actions;
    page.now_ms = wall_ms();
    packets::show(ui, page, tab.state);
    parts_.exports.apply(ctx, actions);
}

// A recording tab names its folder: the recordings library's rows give its full path; a bare name is
// taken as a folder of the recordings folder.
void Pages::recording(halvex::PluginCtx& ctx, const std::string& folder_text, tessel_ui::Ui& ui) {
    const std::filesystem::path named(folder_text);
    if (folder_text.empty() || (!named.is_absolute() && !plain_folder_name(folder_text))) {
        tessel_ui::widgets::empty_state(ui, tessel_ui::icons::x_circle, "This recording did not open", "its name is not a folder name");
        return;
    }
    const std::filesystem::path path = named.is_absolute() ? named : parts_.recordings_folder / named;
    const std::string key = recordings::folder_key(path);
    const std::string shown_name = recordings::recording_name(path, folder_text);
    parts_.recordings.open(path);
    recordings::RecordingView* view = parts_.recordings.shelf().view_of(key);
    if (!view) {
        if (const auto* failed = std::get_if<recordings::RecordingLoad::Failed>(&parts_.recordings.shelf().load_of(key).state))
            tessel_ui::widgets::empty_state(ui, tessel_ui::icons::x_circle, "This recording did not open", failed->error);
        else
            tessel_ui::widgets::empty_state(ui, tessel_ui::icons::circle_dot, fmt::format("Reading {}", shown_name),
                                            "The packets, the values and the events, from disk.");
        return;
    }
    std::vector<views::ViewAction> actions;
    recordings::show(ui, *view, path, actions, wall_ms());
    parts_.exports.apply(ctx, actions);
}

}  // namespace mqtt_ui::plugin
