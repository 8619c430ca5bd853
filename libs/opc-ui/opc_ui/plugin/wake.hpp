// The plug-in's wake-up: the repaint cell its first frame fills with the window's handle, and the
// callback that the engine, the bench simulator and the background jobs hold to ask for a frame
// when they have something new. Calls before the first frame are lost; that frame draws it all.
#pragma once

#include <hvx_core/repaint.hpp>

#include <functional>
#include <memory>

namespace opc_ui {

struct Wake {
    std::shared_ptr<hvx_core::RepaintCell> cell = std::make_shared<hvx_core::RepaintCell>();
    // Callable from any thread, any number of times.
    std::function<void()> callback = hvx_core::repaint_waker(cell);

    // The same wake-up for a job that takes a repaint handle.
    hvx_core::RepaintHandle handle() const { return hvx_core::RepaintHandle(callback); }
    // The first frame's call; the cell keeps the first handle it was given.
    void fill(const hvx_core::RepaintHandle& window) const { (void)cell->set(window); }
};

}  // namespace opc_ui
