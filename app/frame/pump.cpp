// App::pump_plugins: the first step of every frame. Refreshes what plug-ins see of the shell, lets
// every plug-in work, merges the connection lists, closes tabs nobody can show any more, samples the
// gateway's source tags four times a second and, on the first frame, applies the start scene.
#include "frame/app.hpp"
#include "frame/start_scene.hpp"
#include "model/tab_requests.hpp"

#include <cmath>

namespace halvex::frame {

namespace {

float snap32(float v) { return std::round(v * 32.0f) / 32.0f; }

// Whether the tab can still be shown: shell tabs "tags" and "decoder" always; a protocol tab while
// a plug-in of its kind gives it a title; a connection tab while its connection's plug-in does.
bool tab_alive(const Registry& registry, const TabKey& key) {
    if (!key.target && !key.protocol) return key.kind == "tags" || key.kind == "decoder";
    const std::optional<std::size_t> owner = registry.index_for_tab(key);
    return owner && registry.plugin(*owner)->tab_title(key).has_value();
}

// W: the width of the window's usable area, each edge rounded to 1/32 point.
float content_width_of(const tessel_ui::Context& ctx) {
    const tessel_ui::Rect screen = ctx.screen_rect();
    return snap32(screen.max.x) - snap32(screen.min.x);
}

}  // namespace

void App::pump_plugins(tessel_ui::Context& ctx) {
    now_ms_ = clocks.wall_ms();
    content_width_ = content_width_of(ctx);
    narrow_ = is_narrow(content_width_);
    refresh_ctx_selection();
    if (ctx_sites_ != project.sites) ctx_sites_ = project.sites;
    if (ctx_tags_ != project.tags) ctx_tags_ = project.tags;
    std::optional<std::filesystem::path> dir;
    if (project.file_path && project.file_path->has_parent_path()) dir = project.file_path->parent_path();
    if (dir != project_dir_) project_dir_ = std::move(dir);

    for (const auto& plugin : registry.plugins()) {
        PluginCtx shell = shell_ctx();
        plugin->tick(shell, ctx);
    }

    registry.merge_connections();
    remember_connection_ids();

    for (std::size_t i = 0; i < strip_.tabs.size();) {
        if (tab_alive(registry, strip_.tabs[i].key)) ++i;
        else strip_.close_tab(i);
    }
    route_tab_requests();

    sample_gateway();

    if (!scene_done) {
        scene_done = true;
        if (start_scene) apply_start_scene(*this, *start_scene);
    }
    refresh_ctx_selection();
}

void App::remember_connection_ids() { model::remember_connection_ids(ctx_connection_ids_, registry.connections()); }

void App::sample_gateway() {
    const auto period = std::uint64_t(fusion::gateway::sampling_period_ms);
    // A clock that went back runs a round at once.
    if (fusion.last_round && now_ms_ >= *fusion.last_round && now_ms_ - *fusion.last_round < period) return;
    fusion.last_round = now_ms_;
    const auto now = std::int64_t(now_ms_);

    const fusion::gateway::TagIndex tags(project.tags);
    fusion::gateway::sample_sources(project.pairs, tags, registry, fusion.tag_history, now);
    fusion::gateway::refresh_pair_checks(fusion.pair_checks, project.pairs, tags, registry, fusion.tag_history, now);
    std::vector<PairSummary> summaries = fusion::gateway::verdict_summaries(fusion.pair_checks);
    if (fusion.pair_results && *fusion.pair_results == summaries) return;
    fusion.pair_results = std::move(summaries);
    const std::vector<GatewayPairRow> rows = fusion::gateway::pair_outcomes(fusion.pair_checks, registry);
    for (std::size_t i = 0; i < registry.plugins().size(); ++i)
        registry.plugin(i)->check_gateway_pairs(fusion::gateway::rows_of_plugin(rows, i));
}

}  // namespace halvex::frame
