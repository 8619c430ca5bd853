// What the OPC UA plug-in keeps of the window: the wake-up that the engine, the bench simulator and
// the background jobs hold to ask for a frame, and the shell's file chooser and path prompts that
// its dialogs start with (with the environment and the thread starter, the dialogs' tools). The
// first frame fills them; calls to wake before it are lost, and that frame draws it all.
#pragma once

#include <halvex/file_dialogs.hpp>
#include <halvex/plugin_ctx.hpp>

#include <hvx_core/repaint.hpp>
#include <hvx_core/session_bus.hpp>
#include <hvx_core/thread.hpp>

#include <functional>
#include <memory>

namespace opc_ui::dialogs {

struct Wake {
    std::shared_ptr<hvx_core::RepaintCell> cell = std::make_shared<hvx_core::RepaintCell>();
    // Callable from any thread, any number of times.
    std::function<void()> callback = hvx_core::repaint_waker(cell);

    // The same wake-up for a job that takes a repaint handle.
    hvx_core::RepaintHandle handle() const { return hvx_core::RepaintHandle(callback); }
    // The first frame's call; the cell keeps the first handle it was given.
    void fill(const hvx_core::RepaintHandle& window) const { (void)cell->set(window); }
};

// What the dialogs start their slow steps with: the file chooser's host, the environment it reads,
// the background jobs' thread starter and the call that asks the window for a frame.
struct DialogTools {
    halvex::files::Host host;
    const hvx_core::EnvLookup& env;
    const hvx_core::DetachedSpawn& start;
    const std::function<void()>& wake;
};

struct WindowLink {
    Wake wake;
    halvex::FileChooser file_chooser;  // the shell's, taken from its context on the first frame
    std::shared_ptr<halvex::files::PathPrompts> path_prompts;  // the same

    // Every frame's call: the first one keeps the window's handle, the chooser and the prompts.
    void follow(const halvex::PluginCtx& ctx, const hvx_core::RepaintHandle& window) {
        wake.fill(window);
        if (!file_chooser && ctx.file_chooser) file_chooser = *ctx.file_chooser;
        if (!path_prompts) path_prompts = ctx.path_prompts;
    }
    // What a file dialog starts with: the chooser, the wake-up for its answer and the prompts.
    halvex::files::Host dialog_host() const { return {file_chooser, wake.handle(), path_prompts}; }
    // The same with the environment and the thread starter the dialogs' slow steps use.
    DialogTools dialog_tools(const hvx_core::EnvLookup& env, const hvx_core::DetachedSpawn& start) const {
        return {dialog_host(), env, start, wake.callback};
    }
};

}  // namespace opc_ui::dialogs
