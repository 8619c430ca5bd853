// The tests' view into the shell's private state, read or planted where no user-level path reaches
// it. Production code never includes this.
#pragma once

#include "frame/app.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvex_test {

struct AppProbe {
    static std::vector<halvex::AppAction>& queued(halvex::frame::App& app) { return app.actions_; }
    // The theme and the frame's clock and width as the pump would set them.
    static bool& dark(halvex::frame::App& app) { return app.dark_; }
    static std::int64_t& mono_ms(halvex::frame::App& app) { return app.mono_ms_; }
    static bool& narrow(halvex::frame::App& app) { return app.narrow_; }
    // The surroundings and services the shell reads, planted by the tests.
    static std::optional<std::filesystem::path>& home(halvex::frame::App& app) { return app.services_.home; }
    static hvx_core::EnvLookup& dialog_env(halvex::frame::App& app) { return app.services_.dialog_env; }
    static halvex::FileChooser& file_chooser(halvex::frame::App& app) { return app.services_.file_chooser; }
    // What the first frames do once.
    static std::optional<std::filesystem::path>& ready_file(halvex::frame::App& app) {
        return app.start_up_.ready_file;
    }
    static std::optional<halvex::ViewFile>& view_file(halvex::frame::App& app) { return app.view_file_; }
    static std::optional<std::string>& start_scene(halvex::frame::App& app) { return app.start_up_.scene; }
    static bool scene_done(const halvex::frame::App& app) { return app.start_up_.scene_done; }
    // The settings' file and writer.
    static std::optional<std::filesystem::path>& settings_path(halvex::frame::App& app) { return app.settings_path_; }
    static halvex::frame::SettingsWriter& settings_writer(halvex::frame::App& app) { return app.settings_writer_; }
    static halvex::frame::FileDialogSlot& file_dialog(halvex::frame::App& app) { return app.file_dialog_; }
    // The plug-ins, the project and the settings as a test sets them up (the shell hands views only
    // const access).
    static halvex::Registry& registry(halvex::frame::App& app) { return app.registry_; }
    static halvex::project::Project& project(halvex::frame::App& app) { return app.project_; }
    static halvex::Settings& settings(halvex::frame::App& app) { return app.settings_; }
    // The views' own state, laid out as a user would leave it.
    static halvex::frame::SidePanelState& side(halvex::frame::App& app) { return app.side_; }
    static halvex::frame::ExplorerState& explorer(halvex::frame::App& app) { return app.explorer_; }
    static halvex::frame::ProtocolPickerState& picker(halvex::frame::App& app) { return app.picker_; }
    static halvex::frame::PaletteState& palette(halvex::frame::App& app) { return app.palette_; }
    static halvex::frame::FusionState& fusion(halvex::frame::App& app) { return app.fusion_; }
    static halvex::frame::AppDialogs& dialogs(halvex::frame::App& app) { return app.dialogs_; }
    // The decoder page's state: the mode, pasted text and sample a user would pick on the page.
    static halvex::frame::DecoderState& decoder(halvex::frame::App& app) { return app.decoder_; }
    // The notice waiting for the toast, cleared by tests that look for the next one.
    static std::optional<halvex::request::ShowToast>& notice(halvex::frame::App& app) { return app.notice_; }
};

}  // namespace halvex_test
