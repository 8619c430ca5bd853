// App::pump_plugins: the first step of every frame. Refreshes what plug-ins see of the shell, lets
// every plug-in work, merges the connection lists, expands the rows of the reveals that waited for
// that merge, closes tabs nobody can show any more, takes this frame's turn of the gateway round
// (sampling the pairs' sources and checking the pairs, a share a frame) and, on the first frame,
// applies the start scene.
#include "frame/app.hpp"
#include "frame/start_scene.hpp"
#include "fusion/list_follow.hpp"
#include "model/tab_requests.hpp"

#include <algorithm>
#include <chrono>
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
    read_clocks();
    content_width_ = content_width_of(ctx);
    narrow_ = is_narrow(content_width_);
    refresh_ctx_selection();
    if (ctx_sites_ != project_.sites) ctx_sites_ = project_.sites;
    ctx_tags_change_ = fusion::follow_list(ctx_tags_, std::span<const project::ProjectTag>(project_.tags));
    if (ctx_tags_change_.any()) ++ctx_tags_version_;
    std::optional<std::filesystem::path> dir;
    if (project_.file_path && project_.file_path->has_parent_path()) dir = project_.file_path->parent_path();
    if (dir != project_dir_) project_dir_ = std::move(dir);

    for (const auto& plugin : registry_.plugins()) {
        PluginCtx shell = shell_ctx();
        plugin->tick(shell, ctx);
    }

    registry_.merge_connections();
    remember_connection_ids();
    reveal_pending();
    // A recorded connection that was deleted records no more: one made later under its id must not
    // start recording by itself.
    if (recording_ && !registry_.summary(recording_->first)) apply_action(act::ToggleRecording{});

    for (std::size_t i = 0; i < strip_.tabs.size();) {
        if (tab_alive(registry_, strip_.tabs[i].key)) ++i;
        else strip_.close_tab(i);
    }
    route_tab_requests();

    sample_gateway();

    if (!start_up_.scene_done) {
        start_up_.scene_done = true;
        if (start_up_.scene) apply_start_scene(*this, *start_up_.scene);
    }
    refresh_ctx_selection();
}

void App::read_clocks() {
    now_ms_ = services_.clocks.wall_ms();
    using std::chrono::milliseconds;
    mono_ms_ = std::chrono::duration_cast<milliseconds>(services_.clocks.monotonic().time_since_epoch()).count();
}

void App::remember_connection_ids() { model::remember_connection_ids(ctx_connection_ids_, registry_.connections()); }

void App::sample_gateway() {
    // The round indexes the pump's copy of the tags, which changes only at the start of a frame.
    // An edit of the project checks again only the pairs it touched, as soon as it is made.
    const fusion::gateway::RoundInputs in{.pairs = project_.pairs,
                                          .tags = ctx_tags_,
                                          .tags_version = ctx_tags_version_,
                                          .registry = registry_,
                                          .history = fusion_.tag_history,
                                          .now_ms = std::int64_t(now_ms_),
                                          .sampled_ms = mono_ms_,
                                          .tags_change = &ctx_tags_change_};
    // The change check and the plug-ins see a round only once it is whole or an edit is mended into it.
    if (!fusion_.round.turn(in, fusion_.pair_checks)) return;
    const std::span<const PairSummary> summaries = fusion_.round.summaries();
    if (fusion_.pair_results && std::ranges::equal(*fusion_.pair_results, summaries)) return;
    fusion_.pair_results.emplace(summaries.begin(), summaries.end());
    // Every plug-in hears about the pairs on its own connections, also when there are none: the
    // round's share of it is Registry::pairs_for_plugin of the whole round, prepared in its turns with
    // the owners merged after this frame's ticks (a change of the connections runs the round whole
    // at once).
    for (std::size_t i = 0; i < registry_.plugins().size(); ++i)
        registry_.plugin(i)->check_gateway_pairs(fusion_.round.rows_of(i));
}

}  // namespace halvex::frame
