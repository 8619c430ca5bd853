// App::update, the shell's frame, and App::on_exit.
#include "frame/app.hpp"
#include "frame/panels.hpp"
#include "frame/shortcuts.hpp"
#include "frame/side/side_frame.hpp"
#include "frame/slots.hpp"

#include "ready.hpp"

#include <hvx_core/log.hpp>
#include <tessel_ui/context.hpp>
#include <tessel_ui/fonts.hpp>

#include <fmt/format.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvex::frame {

void keep_window_size(SettingsEdit settings, const tessel_ui::ViewportInfo& viewport) {
    const bool maximized = viewport.maximized;
    auto window = settings.settings().window;
    // A maximised window never overwrites the remembered normal size.
    if (!maximized) {
        const float w = std::round(viewport.inner_width);
        const float h = std::round(viewport.inner_height);
        if (w > 0 && h > 0) window = {w, h};
    }
    if (maximized == settings.settings().maximized && window == settings.settings().window) return;
    settings.change([&](Settings& s) {
        s.maximized = maximized;
        s.window = window;
    });
}

void App::update(tessel_ui::Context& ctx) {
    if (!services_.repaint) {
        services_.repaint = ctx.repaint_handle();
        services_.prompts->set_repaint(*services_.repaint);
    }
    if (ctx.dark() != dark_) ctx.set_dark(dark_);

    pump_plugins(ctx);
    update_focus_visible(ctx);
    take_shortcuts(*this, actions_, ctx);

    // The pump has measured the window for this frame; a narrow window floats the side panel.
    const float w = content_width_;
    const bool floating = narrow_;
    const float width = side_width(side_transient_width(ctx), settings_.side_width, w);
    const Areas areas = layout_areas(ctx.screen_rect(), side_.visible(), width, floating);
    const tessel_ui::theme::Colours& colours = ctx.colours();

    const auto plugin_ctx = [this] { return shell_ctx(); };
    panel(ctx, "hvx-top-bar", areas.top_bar, colours.surface,
          [&](tessel_ui::Ui& ui) { top_bar(*this, plugin_ctx, actions_, ui, w); });
    panel(ctx, "hvx-status-bar", areas.status_bar, colours.surface,
          [&](tessel_ui::Ui& ui) { status_bar(*this, plugin_ctx, actions_, ui); });
    panel(ctx, "hvx-stripe", areas.stripe, colours.surface, [&](tessel_ui::Ui& ui) { stripe(*this, actions_, ui); });
    const auto side_body = [&](tessel_ui::Ui& ui) {
        PluginCtx plugin_ctx = shell_ctx();
        side_content(explorer_, *this, plugin_ctx, actions_, ui);
    };
    // A floating panel lies over the central area, so it comes after it; the edge comes last.
    if (side_.visible() && !floating) side_panel(ctx, areas, side_body);
    panel(ctx, "hvx-central", areas.central, colours.panel, [&](tessel_ui::Ui& ui) {
        tab_strip(*this, actions_, ui);
        central_page(fusion_, decoder_, *this, plugin_ctx, actions_, ui);
    });
    if (side_.visible() && floating) side_panel(ctx, areas, side_body);
    if (side_.visible()) {
        if (const std::optional<float> committed = side_edge(settings_.side_width, ctx, areas, w)) {
            settings_.side_width = *committed;
            settings_changed();
        }
    }

    show_dialogs(ctx);

    // Everything from here on changes what the window shows after this frame drew it: a file
    // dialog's answer, the actions and requests applied, a notice for the toast. The next frame shows
    // it, and nothing else may wake a quiet window for it, so the frame asks for that one.
    bool changed_after_drawing = false;
    if (auto answered = file_dialog_.poll()) {
        finish_job(ctx, answered->first, std::move(answered->second));
        changed_after_drawing = true;
    }
    changed_after_drawing |= drain_actions();
    if (changed_after_drawing || notice_) ctx.request_repaint();
    take_quit_request(ctx);
    if (close_agreed_) ctx.close_window();
    if (ctx.dark() != dark_) ctx.set_dark(dark_);

    keep_window_size(edit_settings(), ctx.viewport());
    if (const auto after = settings_writer_.poll(settings_, settings_path_, services_.clocks.monotonic()))
        ctx.request_repaint_after(*after);

    write_ready(ctx);
    write_view(ctx);
    give_back_start_heap(ctx);
}

void App::write_ready(tessel_ui::Context& ctx) {
    // Not from a pass that is about to be laid out again (a font size joins the atlas first): the
    // file says a frame was drawn.
    if (ctx.discard_requested() || ctx.fonts().needs_build()) return;
    std::optional<std::filesystem::path> path = std::exchange(start_up_.ready_file, std::nullopt);
    if (!path) return;
    if (hvx_core::Status written = write_ready_file(*path); !written)
        HVX_WARN("halvex::ready", fmt::format("the ready file was not written: {}", written.error()),
                 {"path", path->string()});
}

void App::write_view(tessel_ui::Context& ctx) {
    if (!view_file_) return;
    count_view_input(ctx);
    if (ctx.discard_requested() || ctx.fonts().needs_build()) return;
    if (view_file_->frame_drawn(shown_view(ctx))) ctx.request_repaint();
}

void App::give_back_start_heap(tessel_ui::Context& ctx) {
    if (start_up_.heap_given_back || ctx.discard_requested() || ctx.fonts().needs_build()) return;
    start_up_.heap_given_back = true;
    // The start frees much of what it allocated (the atlas's rasterising scratch, the settings and
    // plug-ins' loading); the allocator keeps those pages for allocations an idle window does not
    // make. Once the first frame is shown they go back, once, from the window's thread.
    malloc_trim(0);
}

bool App::holds_plugin_edits() const {
    const auto& plugins = registry_.plugins();
    return std::any_of(plugins.begin(), plugins.end(), [](const auto& plugin) { return plugin->has_unsaved_edits(); });
}

bool App::may_close(tessel_ui::Context& ctx) {
    if ((!project_.dirty && !holds_plugin_edits()) || close_agreed_) return true;
    if (!dialogs_.unsaved) dialogs_.unsaved = UnsavedPrompt{Replacement::CloseWindow};
    ctx.request_repaint();
    return false;
}

void App::take_quit_request(tessel_ui::Context& ctx) {
    if (!quit_requested_ || !quit_requested_()) return;
    const bool asked = dialogs_.unsaved && dialogs_.unsaved->then == Replacement::CloseWindow;
    if (asked || may_close(ctx)) close_agreed_ = true;
}

void App::on_exit(tessel_ui::Context& /*ctx*/) { on_exit(); }

void App::on_exit() {
    if (exited_) return;
    exited_ = true;
    for (const auto& plugin : registry_.plugins()) plugin->shutdown();
    settings_writer_.finish(settings_, settings_path_);
}

}  // namespace halvex::frame
