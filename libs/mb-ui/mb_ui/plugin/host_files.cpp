/*
 * Switches the maps folder as projects open and close, filling a project's folder from the default
 * one, and holds on to the shell's dialog helpers. The folder followed last is remembered, so
 * repeated calls for the same project cost one comparison and do no copying. Failures on disk are
 * logged and the folder is returned all the same.
 */
#include <mb_ui/plugin/host_files.hpp>

#include <hvx_core/log.hpp>
#include <hvx_core/result.hpp>

#include <fmt/format.h>

#include <system_error>

namespace mb_ui::plugin {
namespace fs = std::filesystem;
namespace {

// Copies the ".json" maps of `from` that `to` lacks. A project gets its own copies so that the
// connections used without a project keep theirs in the default folder.
hvx_core::Result<std::size_t> copy_maps(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    // A default folder that is missing or unreadable counts as having nothing to copy, not as a
    // failure.
    if (ec) return std::size_t{0};
    std::size_t copied = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const auto& path = it->path();
        const std::string name = path.filename().string();
        if (!name.ends_with(".json") || !it->is_regular_file(ec)) continue;
        if (fs::exists(to / path.filename(), ec)) continue;
        fs::create_directories(to, ec);
        if (ec) return hvx_core::fail(ec.message());
        // A false result without an error means the target appeared after the check above; that
        // file is kept and not counted.
        if (!fs::copy_file(path, to / path.filename(), fs::copy_options::skip_existing, ec) || ec) {
            if (ec) return hvx_core::fail(fmt::format("{}: {}", name, ec.message()));
            continue;
        }
        ++copied;
    }
    return copied;
}

}  // namespace

void HostFiles::borrow(const halvex::PluginCtx& ctx) {
    if (!chooser_ && ctx.file_chooser) chooser_ = *ctx.file_chooser;
    if (!prompts_) prompts_ = ctx.path_prompts;
}

std::optional<fs::path> HostFiles::follow_maps_folder(const fs::path* project_dir) {
    fs::path wanted;
    if (project_dir) {
        wanted = *project_dir / "maps";
        if (project_maps_dir_ && *project_maps_dir_ == wanted) return std::nullopt;
        // Remembered before the copy, so a failed copy is logged once and not tried again on each
        // call for this project.
        project_maps_dir_ = wanted;
        auto copied = copy_maps(default_maps_dir_, wanted);
        if (!copied) HVX_WARN("store", fmt::format("register maps not copied to {}: {}", wanted.string(), copied.error()),
                          {"from", default_maps_dir_.string()});
        else if (*copied > 0) HVX_INFO("store", fmt::format("copied {} register maps to {}", *copied, wanted.string()),
                          {"from", default_maps_dir_.string()});
    } else {
        // With no project followed before, the default folder is already in use, so there is no
        // change to report.
        if (!project_maps_dir_) return std::nullopt;
        project_maps_dir_.reset();
        wanted = default_maps_dir_;
    }
    std::error_code ec;
    fs::create_directories(wanted, ec);
    if (ec) HVX_WARN("store", fmt::format("maps folder {}: {}", wanted.string(), ec.message()), {"folder", wanted.string()});
    return wanted;
}

}  // namespace mb_ui::plugin
