// Halvex: start-up. Finds the folders, sets up the log file and the crash handler, reads the
// settings, and runs the window until it is closed.
#include "app_dirs.hpp"
#include "crash/panic_hook.hpp"
#include "file_dialog/file_dialog.hpp"
#include "log_file.hpp"
#include "plugins.hpp"
#include "quit_signals.hpp"
#include "relocation_pages.hpp"
#include "secrets/secrets.hpp"
#include "settings.hpp"
#include "frame/app.hpp"
#include "window_options.hpp"

#include <hvx_core/log.hpp>
#include <hvx_core/thread.hpp>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>

namespace {

// "--scene=NAME" arranges the workbench on the first frame; "--theme=dark" or "--theme=light"
// overrides the stored theme. Other arguments are ignored.
halvex::frame::StartOptions start_options(int argc, char** argv) {
    halvex::frame::StartOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--scene=")) options.scene = std::string(arg.substr(8));
        else if (arg == "--theme=dark") options.dark = true;
        else if (arg == "--theme=light") options.dark = false;
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    hvx_core::set_current_thread_name("main");
    halvex::give_back_relocation_pages();

    const auto& dirs = halvex::app_dirs();
    if (dirs) {
        auto log_file = std::make_shared<halvex::LogFile>(dirs->data / "logs" / "halvex.log");
        hvx_core::log::install(halvex::filter_from_env(halvex::getenv_text("HALVEX_LOG")),
                               std::make_shared<halvex::LogFileSink>(log_file));
        halvex::crash::install_panic_hook(dirs->data / "crash", halvex::home_folder(), std::get_terminate());
    }

    // From here a quit signal closes the window as its close button does, once the window is up.
    auto window_repaint = std::make_shared<hvx_core::RepaintCell>();
    halvex::quit_signals::install(window_repaint);

    halvex::Settings settings = dirs ? halvex::read_settings(dirs->config / "settings.json") : halvex::Settings{};
    tessel_ui::WindowOptions options = halvex::window_options(settings);

    std::optional<std::filesystem::path> settings_path;
    if (dirs) settings_path = halvex::frame::writable_settings_path(dirs->config / "settings.json");
    auto status = tessel_ui::run_window(options, [&](tessel_ui::Context& ctx) -> std::unique_ptr<tessel_ui::App> {
        window_repaint->set(ctx.repaint_handle());
        auto app = halvex::frame::App::create(halvex::plugin_factories(), start_options(argc, argv),
                                              std::move(settings), std::move(settings_path), ctx);
        app->set_quit_requests(halvex::quit_signals::take);
        return app;
    });
    // Threads still waiting on the session bus (an open dialog, the keyring) end before the program.
    halvex::file_dialog::shutdown(std::chrono::seconds(2));
    halvex::secrets::shutdown(std::chrono::seconds(2));
    if (!status) {
        std::fprintf(stderr, "Error: %s\n", status.error().c_str());
        return 1;
    }
    return 0;
}
