// What the plug-in's flows share. Within a frame (`FrameShared`): the window's clock at the frame's
// start, the user actions waiting for `apply`, the notices the frame turns into toasts, the one
// pending dialog, and what the end of the tick hands to the shell (its requests and the connections
// its explorer is to show). Between frames (`PageState`): what the views start from and keep (the
// view list, the items pages, the explorer's expanded rows, the decoder's text and bytes, the
// recordings open in tabs, the notation node ids are written in and the trace tabs' copies). Each flow
// is handed references to the parts it works on.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/decoder/page.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/live/start_state.hpp>
#include <opc_ui/plugin/pending_dialog.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/recordings/recording_view.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/trace/tab.hpp>

#include <halvex/plugin_ctx.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::plugin {

struct FrameShared {
    std::chrono::steady_clock::time_point time{};  // the window's clock at this frame's start
    std::vector<action::UiAction> actions;                 // in the order queued
    std::vector<live::ToastNotice> notices;        // the plug-in's own, routed before the live link's
    std::optional<PendingDialog> dialog;
    std::vector<halvex::PluginRequest> requests;  // handed to the shell at the end of the tick
    std::vector<std::string> reveals;             // connections the shell's explorer is to show
};

struct PageState {
    state::ViewsState views;
    items::ItemsViews items;
    live::ExplorerState explorer = live::explorer_start();
    opc_core::codec::paste::PasteState decoder = live::decoder_start();
    decoder::KeptBytes decoder_bytes;  // what the application's decoder page last handed in
    recordings::RecordingLoads recording_loads;  // the recordings open in tabs
    proto::Notation notation = proto::Notation::Index;
    trace::TraceStates traces;  // the trace tabs' copies, by connection id
};

// Hands the shell the tabs to open, the connections to reveal and the other requests, in that
// order, and empties them (plugin/apply.cpp).
void flush_requests(halvex::PluginCtx& ctx, PageState& pages, FrameShared& frame);

}  // namespace opc_ui::plugin
