// The plug-in's per-frame update: it follows the application (sites, handed-out ids, the secret
// store, the project's maps folder), hands the recording target to the recordings flow, sends the
// queued engine commands, refreshes the status lists and has the flow follow the recordings scan.
#include <mb_ui/plugin/plugin.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace mb_ui {
namespace {

using mb_engine::engine::Command;

template <class A, class B, class Eq>
bool same_list(const A& a, const B& b, Eq eq) {
    return std::size(a) == std::size(b) && std::equal(std::begin(a), std::end(a), std::begin(b), eq);
}

}  // namespace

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
    host_files_.borrow(ctx);
    if (auto maps = host_files_.follow_maps_folder(ctx.project_dir)) {
        store_.maps_dir = *maps;
        rescan_maps(store_);
        engine_.commands().push_back(Command{Command::SetMapsFolder{std::move(*maps)}});
        statuses_.mark_dirty();
    }
    if (!same_list(store_.taken_ids, ctx.connection_ids, std::equal_to<>{}))
        store_.taken_ids.assign(ctx.connection_ids.begin(), ctx.connection_ids.end());
    recordings_.follow(ctx.recording);
    recordings_.follow_note(ctx);
    if (store_.user_notice) {
        ctx.request(halvex::request::ShowToast{"Saved Modbus connections could not be read", *store_.user_notice,
                                               std::string(tessel_ui::icons::alert_triangle), halvex::Tone::Warning});
        store_.user_notice.reset();
    }
    if (auto& toast = outbox_.toast()) {
        ctx.request(std::move(*toast));
        toast.reset();
    }
    link_local_simulator(*this);
    refresh_status();
    recordings_.follow_scan();
}

}  // namespace mb_ui
