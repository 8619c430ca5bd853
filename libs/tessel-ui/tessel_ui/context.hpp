// The toolkit's per-window context: what every frame of the application may ask of the window.
#pragma once

#include <tessel_ui/repaint_scheduler.hpp>

#include <chrono>
#include <cstdint>

namespace tessel_ui {

// The window as the application sees it, in points.
struct ViewportInfo {
    float inner_width = 0;
    float inner_height = 0;
    bool maximized = false;
    float pixels_per_point = 1;
};

class Context {
public:
    explicit Context(RepaintScheduler& scheduler) : scheduler_(scheduler) {}

    void request_repaint() { scheduler_.request(); }
    void request_repaint_after(std::chrono::milliseconds delay) { scheduler_.request_after(delay); }
    void request_repaint_at(RepaintScheduler::Clock::time_point deadline) { scheduler_.request_at(deadline); }

    // For other threads: ask for a frame and wake the window.
    const hvx_core::RepaintHandle& repaint_handle() const { return scheduler_.handle(); }

    const ViewportInfo& viewport() const { return viewport_; }
    std::uint64_t frame_number() const { return frame_number_; }

    // Set by the runner before each frame.
    void begin_frame(const ViewportInfo& viewport) {
        viewport_ = viewport;
        ++frame_number_;
    }

private:
    RepaintScheduler& scheduler_;
    ViewportInfo viewport_;
    std::uint64_t frame_number_ = 0;
};

}  // namespace tessel_ui
