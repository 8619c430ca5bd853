// The event-driven frame loop and the passes of one frame, apart from GLFW so both can be tested.
// A quiet window draws nothing: the loop sleeps until input, a wake-up from another thread or the
// earliest requested repaint. After input it draws a few frames, so hover states and the sizes
// ImGui measures in a hidden first frame settle.
#pragma once

#include <tessel_ui/context.hpp>
#include <tessel_ui/repaint_scheduler.hpp>

#include <chrono>
#include <functional>

namespace tessel_ui {

// The window system as the loop sees it.
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual bool closing() = 0;
    virtual void poll() = 0;                                // takes pending events, does not wait
    virtual void wait() = 0;                                // until an event or a wake-up
    virtual void wait_for(std::chrono::nanoseconds limit) = 0;
    virtual bool take_input() = 0;                          // input arrived since the last call
};

// Frames drawn for each burst of input: the frame that shows it and two that let it settle.
inline constexpr int frames_after_input = 3;

// Runs until the source closes. The first frames after opening count as input.
void run_frame_loop(EventSource& source, RepaintScheduler& scheduler, const std::function<void()>& draw_frame);

// One frame: NewFrame, `update`, Render; when the frame asked to be discarded, the same again once
// (the draw data of the first pass is never shown). Input acted on in the first pass is not
// delivered again. `new_platform_frame` runs before the first pass only. Font sizes the first pass
// asked for are added to the atlas before the second, and `upload_font_texture` hands the renderer
// the new atlas texture.
void run_frame_passes(Context& ctx, const ViewportInfo& viewport, const std::function<void()>& new_platform_frame,
                      const std::function<void(Context&)>& update, const std::function<void()>& upload_font_texture);

}  // namespace tessel_ui
