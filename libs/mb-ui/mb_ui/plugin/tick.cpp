// The plug-in's per-frame update: it follows the application (sites, handed-out ids, the secret
// store, the project's maps folder), hands the recording target to the recordings flow, sends the
// queued engine commands, refreshes the status lists and has the flow follow the recordings scan.
#include <mb_ui/plugin/plugin.hpp>

#include <hvx_core/log.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace mb_ui {
namespace fs = std::filesystem;
namespace {

using mb_engine::engine::Command;

template <class A, class B, class Eq>
bool same_list(const A& a, const B& b, Eq eq) {
    return std::size(a) == std::size(b) && std::equal(std::begin(a), std::end(a), std::begin(b), eq);
}

// Copies the ".json" maps of `from` that `to` lacks. A project gets its own copies so that the
// connections used without a project keep theirs in the default folder.
hvx_core::Result<std::size_t> copy_maps(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::directory_iterator it(from, ec);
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
        if (!fs::copy_file(path, to / path.filename(), fs::copy_options::skip_existing, ec) || ec) {
            if (ec) return hvx_core::fail(fmt::format("{}: {}", name, ec.message()));
            continue;
        }
        ++copied;
    }
    return copied;
}

}  // namespace

void ModbusPlugin::follow_maps_folder(const fs::path* project_dir) {
    fs::path wanted;
    if (project_dir) {
        wanted = *project_dir / "maps";
        if (project_maps_dir_ && *project_maps_dir_ == wanted) return;
        project_maps_dir_ = wanted;
        auto copied = copy_maps(default_maps_dir_, wanted);
        if (!copied) HVX_WARN("store", fmt::format("register maps not copied to {}: {}", wanted.string(), copied.error()),
                          {"from", default_maps_dir_.string()});
        else if (*copied > 0) HVX_INFO("store", fmt::format("copied {} register maps to {}", *copied, wanted.string()),
                          {"from", default_maps_dir_.string()});
    } else {
        if (!project_maps_dir_) return;
        project_maps_dir_.reset();
        wanted = default_maps_dir_;
    }
    std::error_code ec;
    fs::create_directories(wanted, ec);
    if (ec) HVX_WARN("store", fmt::format("maps folder {}: {}", wanted.string(), ec.message()), {"folder", wanted.string()});
    store_.maps_dir = wanted;
    rescan_maps(store_);
    commands_.push_back(Command{Command::SetMapsFolder{wanted}});
    statuses_.mark_dirty();
}

void ModbusPlugin::follow_sites(std::span<const halvex::project::ProjectSite> sites) {
    const auto site_eq = [](const auto& mine, const auto& theirs) { return mine.first == theirs.id && mine.second == theirs.name; };
    if (same_list(sites_, sites, site_eq)) return;
    sites_.clear();
    for (const auto& site : sites) sites_.emplace_back(site.id, site.name);
}

void ModbusPlugin::tick(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit) {
    if (!has_window_repaint()) set_window_repaint(toolkit.repaint_handle());
    follow_sites(ctx.sites);
    if (!store_.secrets->get()) store_.secrets->set(&ctx.secrets);
    if (!file_chooser_ && ctx.file_chooser) file_chooser_ = *ctx.file_chooser;
    if (!path_prompts_) path_prompts_ = ctx.path_prompts;
    follow_maps_folder(ctx.project_dir);
    if (!same_list(store_.taken_ids, ctx.connection_ids, std::equal_to<>{}))
        store_.taken_ids.assign(ctx.connection_ids.begin(), ctx.connection_ids.end());
    recordings_.follow(ctx.recording);
    recordings_.follow_note(ctx);
    if (store_.user_notice) {
        ctx.request(halvex::request::ShowToast{"Saved Modbus connections could not be read", *store_.user_notice,
                                               std::string(tessel_ui::icons::alert_triangle), halvex::Tone::Warning});
        store_.user_notice.reset();
    }
    if (pending_toast_) {
        ctx.request(std::move(*pending_toast_));
        pending_toast_.reset();
    }
    link_local_simulator(*this);
    refresh_status();
    recordings_.follow_scan();
}

}  // namespace mb_ui
