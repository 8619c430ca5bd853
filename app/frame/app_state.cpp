// The App record's own small operations: construction, the plug-in context, opening tabs,
// marking settings changes and starting the file dialog.
#include "frame/app.hpp"

#include "file_dialog/file_dialog.hpp"

#include "frame/toast_slot.hpp"
#include "registry/builtin.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace halvex::frame {

// The parameters are moved into the members, so side_ and the body read settings_ and registry_
// instead of the emptied parameters. dark_ takes the start option when one is given, else the
// saved setting; the option leaves settings_.dark as it was.
App::App(Registry registry_in, project::Project project_in, Settings settings_in,
         std::optional<std::filesystem::path> settings_path_in, StartOptions options)
    : registry_(std::move(registry_in)),
      project_(std::move(project_in)),
      settings_(std::move(settings_in)),
      side_(settings_),
      settings_path_(std::move(settings_path_in)),
      toast_(std::make_unique<ToastSlot>()) {
    dark_ = options.dark.value_or(settings_.dark);
    start_up_.scene = std::move(options.scene);
    // An empty Clocks makes set_clocks fill in both default clocks, so there is something to call
    // when read_clocks runs next.
    set_clocks({});
    read_clocks();
    services_.secrets = std::make_shared<hvx_core::MemorySecrets>();
    palette_.widget.hint = "Devices, registers, nodes, topics, tags, actions";
    palette_.widget.idle_sections = {"Actions", "Problems", "Connections"};
    palette_.widget.inline_sections = {"Actions"};
    palette_.widget.empty_text = "Nothing matches \u201c{}\u201d in this project.";
    palette_.widget.per_section = 6;
    // Every site a saved connection is filed under starts expanded.
    for (const ConnectionSummary& c : registry_.connections()) explorer_.expanded.insert("s:" + c.site);
}

App::~App() {
    // Dropped without on_exit: a writer still running is let go, not waited for.
    settings_writer_.detach();
    // A dialog's thread still waiting for the path prompt ends; the window that would show it goes.
    services_.prompts->close();
}

// The optionals become pointers into this App, null when empty. Build a context for one call and
// do not keep it: refresh_ctx_selection reassigns active_key_ and recording_id_ beneath those
// pointers.
PluginCtx App::shell_ctx() {
    return PluginCtx{
        .sites = ctx_sites_,
        .connection_ids = ctx_connection_ids_,
        .tags = ctx_tags_,
        .requests = requests_,
        .active_tab = active_key_ ? &*active_key_ : nullptr,
        .now_ms = now_ms_,
        .recording = recording_id_ ? &*recording_id_ : nullptr,
        .secrets = *services_.secrets,
        .project_dir = project_dir_ ? &*project_dir_ : nullptr,
        .narrow = narrow_,
        .file_chooser = services_.file_chooser ? &services_.file_chooser : nullptr,
        .path_prompts = services_.prompts,
    };
}

void App::open_tab(TabKey key, bool activate) { strip_.open_tab(std::move(key), activate); }

void App::settings_changed() { settings_writer_.changed(services_.clocks.monotonic()); }

SettingsEdit App::edit_settings() {
    return SettingsEdit(settings_, [this] { settings_changed(); });
}

void App::set_clocks(Clocks clocks) {
    // A negative wall time is raised to 0 first: converted straight to unsigned, -5 would become
    // 2^64 - 5.
    if (!clocks.wall_ms) clocks.wall_ms = [] { return std::uint64_t(std::max<std::int64_t>(0, wall_clock_ms())); };
    if (!clocks.monotonic) clocks.monotonic = [] { return SettingsWriter::Clock::now(); };
    services_.clocks = std::move(clocks);
}

bool App::start_file_dialog(JobKind kind, const file_dialog::DialogRequest& request) {
    // One dialog at a time, and none without a repaint callback, which the next line dereferences.
    // False tells the caller that no answer will follow.
    if (file_dialog_.busy() || !services_.repaint) return false;
    file_dialog_.start(kind, file_dialog::spawn(*services_.repaint, request, services_.dialog_env, services_.prompts));
    return true;
}

std::optional<std::uint64_t> App::active_tab_id() const {
    if (const model::Tab* tab = strip_.active()) return tab->id;
    return std::nullopt;
}

// Copies the active tab's key and the recorded id into the members shell_ctx points at, so a
// context does not point into the strip, where closing or moving tabs would pull the key away.
void App::refresh_ctx_selection() {
    active_key_ = strip_.active() ? std::optional<TabKey>(strip_.active()->key) : std::nullopt;
    recording_id_ = recording_ ? std::optional<std::string>(recording_->first) : std::nullopt;
}

}  // namespace halvex::frame
