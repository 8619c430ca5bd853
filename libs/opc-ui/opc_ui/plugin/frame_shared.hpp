// What the plug-in's flows share within a frame: the window's clock at the frame's start, the user
// actions waiting for `apply`, the notices the frame turns into toasts, the one pending dialog, and
// what the end of the tick hands to the shell (its requests and the connections its explorer is to
// show). Each flow is handed references to the parts it works on.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/plugin/pending_dialog.hpp>

#include <halvex/plugin_ctx.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::plugin {

struct FrameShared {
    std::chrono::steady_clock::time_point time{};  // the window's clock at this frame's start
    std::vector<UiAction> actions;                 // in the order queued
    std::vector<live::ToastNotice> notices;        // the plug-in's own, routed before the live link's
    std::optional<PendingDialog> dialog;
    std::vector<halvex::PluginRequest> requests;  // handed to the shell at the end of the tick
    std::vector<std::string> reveals;             // connections the shell's explorer is to show
};

}  // namespace opc_ui::plugin
