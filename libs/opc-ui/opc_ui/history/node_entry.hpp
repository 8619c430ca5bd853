// The NodeId the history view, the add-items dialog and the go-to dialog ask for, typed as text:
// "ns=2;s=Tag" and "i=2258" stand for themselves, "nsu=<uri>;s=Tag" is resolved against the
// server's namespace array. A failure is the sentence the field shows.
#pragma once

#include <opc_core/node_id.hpp>

#include <hvx_core/result.hpp>

#include <span>
#include <string>
#include <string_view>

namespace opc_ui::history {

hvx_core::Result<opc_core::NodeId> node_entry(std::string_view text, std::span<const std::string> namespaces);

}  // namespace opc_ui::history
