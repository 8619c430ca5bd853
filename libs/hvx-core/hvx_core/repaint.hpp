// A thread-safe way to ask the window for a new frame from any thread. The window registers the
// callback (it posts an empty event to wake the event loop); engines and workers keep copies of the
// handle. disable() makes every later request a no-op, so a thread that outlives the window at exit
// never touches a window that is gone.
#pragma once

#include <hvx_core/set_once.hpp>

#include <functional>
#include <memory>
#include <mutex>

namespace hvx_core {

class RepaintHandle {
public:
    RepaintHandle() = default;
    explicit RepaintHandle(std::function<void()> wake) : state_(std::make_shared<State>()) {
        state_->wake = std::move(wake);
    }

    // Asks for one more frame; cheap, never blocks on the window.
    void request() const {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        if (state_->wake) state_->wake();
    }

    // Turns every copy of this handle into a no-op.
    void disable() const {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->wake = nullptr;
    }

    explicit operator bool() const { return state_ != nullptr; }

private:
    struct State {
        std::mutex mutex;
        std::function<void()> wake;
    };
    std::shared_ptr<State> state_;
};

// The window's handle as an engine or worker started before the first frame holds it: empty until
// the plug-in's first frame fills it.
using RepaintCell = SetOnce<RepaintHandle>;

// A wake-up callback over the cell: asks the window for a frame once the cell holds its handle, and
// does nothing before.
inline std::function<void()> repaint_waker(std::shared_ptr<const RepaintCell> cell) {
    return [cell = std::move(cell)] {
        if (auto handle = cell->get()) handle->request();
    };
}

}  // namespace hvx_core
