#include <tessel_ui/frame_loop.hpp>

#include <hvx_core/log.hpp>

#include <imgui.h>

namespace tessel_ui {

void run_frame_loop(EventSource& source, RepaintScheduler& scheduler, const std::function<void()>& draw_frame) {
    using Clock = RepaintScheduler::Clock;
    int settle = frames_after_input;
    while (!source.closing()) {
        auto budget = scheduler.sleep_budget(scheduler.now());
        if (settle > 0 || (budget && *budget <= Clock::duration::zero())) source.poll();
        else if (budget) source.wait_for(*budget);
        else source.wait();
        if (source.closing()) break;
        if (source.take_input()) settle = frames_after_input;
        const auto now = scheduler.now();
        budget = scheduler.sleep_budget(now);
        const bool due = budget && *budget <= Clock::duration::zero();
        // Woken without a reason to draw: a deadline not yet due, a wake-up already served.
        if (settle == 0 && !due) continue;
        if (settle > 0) --settle;
        scheduler.frame_started(now);
        draw_frame();
    }
}

void run_frame_passes(Context& ctx, const ViewportInfo& viewport, const std::function<void()>& new_platform_frame,
                      const std::function<void(Context&)>& update, const std::function<void()>& upload_font_texture) {
    for (int pass = 0; pass < 2; ++pass) {
        ImGuiIO& io = ImGui::GetIO();
        if (pass == 0) {
            new_platform_frame();
        } else {
            // The same moment again: keep the clock (almost) still so nothing animates twice.
            io.DeltaTime = 1e-6f;
        }
        if (!(io.DeltaTime > 0)) io.DeltaTime = 1e-6f;
        ImGui::NewFrame();
        ctx.begin_frame(viewport, pass);
        update(ctx);
        ctx.end_frame();
        ImGui::Render();
        if (!ctx.discard_requested()) return;
        if (pass == 0) {
            HVX_DEBUG("tessel_ui::frame", "frame discarded and laid out again", {"reason", ctx.discard_reason()});
            // Sizes the first pass asked for join the atlas now (ImGui has let go of it after
            // Render), so the pass that is shown draws every text at its own size.
            if (ctx.prepare_frame(viewport)) upload_font_texture();
        } else {
            ctx.request_repaint();  // it asked again: settle in the next frame
        }
    }
}

}  // namespace tessel_ui
