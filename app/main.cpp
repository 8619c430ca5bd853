// Halvex: start-up. Finds the folders, sets up the log file and the crash handler, reads the
// settings, and runs the window until it is closed.
#include "app_dirs.hpp"
#include "crash/panic_hook.hpp"
#include "file_dialog/file_dialog.hpp"
#include "log_file.hpp"
#include "ready.hpp"
#include "secrets/secrets.hpp"
#include "settings.hpp"
#include "startup_app.hpp"
#include "window_options.hpp"

#include <hvx_core/log.hpp>
#include <hvx_core/thread.hpp>
#include <tessel_ui/theme.hpp>

#include <chrono>
#include <cstdio>
#include <exception>

int main() {
    hvx_core::set_current_thread_name("main");

    const auto& dirs = halvex::app_dirs();
    if (dirs) {
        auto log_file = std::make_shared<halvex::LogFile>(dirs->data / "logs" / "halvex.log");
        hvx_core::log::install(halvex::filter_from_env(halvex::getenv_text("HALVEX_LOG")),
                               std::make_shared<halvex::LogFileSink>(log_file));
        halvex::crash::install_panic_hook(dirs->data / "crash", halvex::home_folder(), std::get_terminate());
    }

    halvex::Settings settings = dirs ? halvex::read_settings(dirs->config / "settings.json") : halvex::Settings{};
    tessel_ui::WindowOptions options = halvex::window_options(settings);

    auto status = tessel_ui::run_window(options, [&](tessel_ui::Context& ctx) -> std::unique_ptr<tessel_ui::App> {
        tessel_ui::theme::install(ctx, settings.dark);
        halvex::ReadyFile ready(halvex::ready_file_from_env(halvex::getenv_text("HALVEX_READY_FILE")));
        return std::make_unique<halvex::StartupApp>(std::move(settings), std::move(ready));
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
