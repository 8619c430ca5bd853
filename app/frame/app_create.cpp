// App::create: the application's state, made once when the window exists.
#include "frame/app.hpp"
#include "frame/crash_notice.hpp"

#include "app_dirs.hpp"
#include "file_dialog/pick_path.hpp"
#include "fmt/display.hpp"
#include "ready.hpp"
#include "registry/builtin.hpp"
#include "secrets/secrets.hpp"

#include <hvx_core/log.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>

#include <fmt/format.h>

namespace halvex::frame {
namespace {

// Why the last project did not open, for the log and the notice: the loader names the file in
// some of its reasons and not in others; the path is taken off so that it is named once.
std::string reason_without_path(const std::filesystem::path& path, const std::string& reason) {
    const std::string prefix = path.string() + ": ";
    return reason.starts_with(prefix) ? reason.substr(prefix.size()) : reason;
}

}  // namespace

std::unique_ptr<App> App::create(const PluginFactories& plugins, StartOptions options, Settings settings,
                                 std::optional<std::filesystem::path> settings_path, tessel_ui::Context& ctx) {
    // The registry first: the protocols' engines start before anything is drawn.
    Registry registry = Registry::build(plugins, wall_clock_ms());
    const StartupPlaces places{data_dir(), home_folder(), getenv_text("HALVEX_READY_FILE"),
                                 getenv_text("HALVEX_VIEW_FILE")};
    std::unique_ptr<App> app = create(std::move(registry), std::move(options), std::move(settings),
                                      std::move(settings_path), ctx, places);
    app->services_.secrets = secrets::shared_store();
    app->services_.file_chooser = file_dialog::desktop_chooser();
    return app;
}

std::unique_ptr<App> App::create(Registry registry, StartOptions options, Settings settings,
                                 std::optional<std::filesystem::path> settings_path, tessel_ui::Context& ctx,
                                 const StartupPlaces& places) {
    const bool dark = options.dark.value_or(settings.dark);
    tessel_ui::theme::install(ctx, dark);

    const std::optional<std::filesystem::path> home =
        places.home ? std::optional<std::filesystem::path>(*places.home) : std::nullopt;
    std::optional<request::ShowToast> notice;
    project::Project project;
    if (!settings.last_project) {
        project = project::Project::sample();
    } else if (auto loaded = project::Project::load(*settings.last_project)) {
        project = std::move(*loaded);
    } else {
        // The broken path stays in the settings; the user may mend the file. The notice is gone
        // in seconds, so the log keeps the path and the reason too.
        project = project::Project::sample();
        const std::filesystem::path path(*settings.last_project);
        const std::string reason = reason_without_path(path, loaded.error());
        HVX_WARN("halvex::project", "the last project could not be opened; the sample project stands in",
                 {"path", path.string()}, {"reason", reason});
        notice = request::ShowToast{"The last project could not be opened",
                                    ::fmt::format("{}: {}", display::home_relative(path, home), reason),
                                    std::string(tessel_ui::icons::alert_triangle), Tone::Warning};
    }

    if (places.data) {
        if (const auto report = take_unseen_crash(*places.data / "crash")) {
            notice = request::ShowToast{"Halvex closed unexpectedly", display::home_relative(*report, home),
                                        std::string(tessel_ui::icons::bug), Tone::Bad};
        }
    }

    // The constructor fills the expanded rows from the registry's connections.
    auto app = std::make_unique<App>(std::move(registry), std::move(project), std::move(settings),
                                     std::move(settings_path), std::move(options));
    app->notice_ = std::move(notice);
    app->services_.home = home;
    app->start_up_.ready_file = ready_file_from_env(places.ready_variable);
    if (auto view_file = view_file_from_env(places.view_variable)) app->view_file_.emplace(std::move(*view_file));
    return app;
}

}  // namespace halvex::frame
