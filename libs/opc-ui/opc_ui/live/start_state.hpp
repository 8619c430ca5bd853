// The state the OPC UA views open in: the explorer with the bench simulator open and selected, and
// the decoder page holding a worked example, already parsed.
#pragma once

#include <opc_core/codec/paste.hpp>

#include <string>
#include <string_view>
#include <unordered_set>

namespace opc_ui::live {

// Expanded keys are "s:" and a site's name, or "c:" and a connection's id.
struct ExplorerState {
    std::unordered_set<std::string> expanded;
    std::string selected;
};

ExplorerState explorer_start();

// The decoder page at start-up: the first built-in sample (a PublishResponse), parsed, selection 0.
opc_core::codec::paste::PasteState decoder_start();

}  // namespace opc_ui::live
