// The plug-in's per-frame update: it follows the application (sites, handed-out ids, the secret
// store, the project's maps folder), hands the recording target to the recordings flow, sends the
// queued engine commands, refreshes the status lists and has the flow follow the recordings scan.
#include <mb_ui/plugin/plugin.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace mb_ui::plugin {
namespace {

using mb_engine::engine::Command;

template <class A, class B, class Eq>
bool same_list(const A& a, const B& b, Eq eq) {
    return std::size(a) == std::size(b) && std::equal(std::begin(a), std::end(a), std::begin(b), eq);
}

}  // namespace

void ModbusPlugin::tick(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit) {
    if (!host_.has_window_repaint()) host_.set_window_repaint(toolkit.repaint_handle());
    host_.follow_sites(ctx.sites);
    take_saves();
    actions_.apply(ctx.requests);
    if (!store_.secrets->get()) store_.secrets->set(&ctx.secrets);
    host_.files().borrow(ctx);
    if (auto maps = host_.files().follow_maps_folder(ctx.project_dir)) {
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
    if (auto& toast = actions_.outbox().toast()) {
        ctx.request(std::move(*toast));
        toast.reset();
    }
    link_local_simulator(*this);
    statuses_.refresh(store_.connections, engine_);
    recordings_.follow_scan();
}

}  // namespace mb_ui::plugin
