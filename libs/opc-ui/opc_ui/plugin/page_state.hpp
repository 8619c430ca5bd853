// What the plug-in's views start from and keep between frames: the view list, the items pages,
// the explorer's expanded rows, the decoder's text and bytes, the recordings open in tabs, the
// notation node ids are written in and the trace tabs' copies.
#pragma once

#include <opc_ui/decoder/page.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/start_state.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/recordings/recording_loads.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/trace/tab.hpp>

namespace opc_ui::plugin {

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

}  // namespace opc_ui::plugin
