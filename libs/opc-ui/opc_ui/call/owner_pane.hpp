// The method pane of the node page: a Method is called on an object, so the pane first finds the
// object the method belongs to and only then hands the pair to the call panel; until then it says
// why the call cannot be shown.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/nodes/node_meta.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/ui.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace opc_ui::call {

// The pair the Call service needs, and the name the call panel shows.
struct MethodTarget {
    std::string conn;
    opc_core::NodeId owner;
    opc_core::NodeId method;
    std::string_view method_name;
};

// Draws the method call panel for a method whose owner is known.
using CallPanel = std::function<void(tessel_ui::Ui&, const MethodTarget&)>;

struct MethodPane {
    const live::Snapshot* snapshot = nullptr;
    std::string_view conn;  // the connection's id
    const opc_core::NodeId* method = nullptr;
    std::string_view method_name;  // the method's display name
    const nodes::ReferencesState* references = nullptr;
};

void method_owner_pane(tessel_ui::Ui& ui, const MethodPane& pane, const CallPanel& call_panel);

}  // namespace opc_ui::call
