// The method-call panel: everything the call view needs to call one method of a connected server.
// It makes sure the method's arguments are asked for once, tells whether they are still being
// read, failed or are known, names the method and its object the way the user knows them, and
// gives the call view a scroll area of its own per (connection, method).
//
// The method pane of the node page: a Method is called on an object, so the pane first finds the
// object the method belongs to and only then hands the pair to the call panel; until then it says
// why the call cannot be shown.
//
// The object a method is called on: the Call service needs the ObjectId beside the MethodId, and a
// method page knows only the method. The owner comes from the method's own references, else from
// the address space the explorer has already cached, where a cached node that lists the method
// among its children is its owner.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/operations/state.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/ui.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace opc_ui::call {

// The method to call, on which object, and the names the caller already knows them by.
struct CallTarget {
    std::string conn;  // the connection's id
    opc_core::NodeId object;
    opc_core::NodeId method;
    std::optional<std::string> object_name;
    std::optional<std::string> method_name;
};

struct ArgsNone {};
struct ArgsAsked {};
struct ArgsFailed {
    std::string message;
};
using ArgsState = std::variant<ArgsNone, ArgsAsked, ArgsFailed, const operations::MethodComplete*>;

// Puts the method on the operations' list of argument reads unless it is there or was read, then
// says where its arguments stand: known, failed with the read's message, or asked while the read
// is listed or under way.
ArgsState method_args(operations::OperationState& ops, const operations::NodeKey& method);

// "call-view/{connection}/{NodeId text}": the scroll state and widget memory of one method's view.
std::string call_view_id(std::string_view conn, const opc_core::NodeId& method);

struct CallPanelContext {
    const live::Snapshot* snapshot = nullptr;  // never null
    operations::OperationState* ops = nullptr;        // never null
};

// Draws nothing when the snapshot has no such connection.
void method_call_panel(tessel_ui::Ui& ui, const CallPanelContext& context, const CallTarget& target);

// --- The method pane and the object a method is called on

// The target of the first inverse reference, in browse order, whose target is an Object; the
// reference's type is not looked at (servers organise methods under HasComponent and others).
std::optional<opc_core::NodeId> owner_from_references(const nodes::ReferencesState& references);

// The references first, then the cache of `conn` (null when the connection is gone; the cache's
// side is call::owner_in_cache).
std::optional<opc_core::NodeId> method_owner(const live::ConnSnapshot* conn, const opc_core::NodeId& method,
                                             const nodes::ReferencesState& references);

// The empty state's title and explanation while no owner is known.
std::string owner_missing_title(std::string_view method_name);
std::string_view owner_missing_text(const nodes::ReferencesState& references);

// The first cached node, in the cache's order, whose children hold `method`; none unless the cache
// knows `method` itself as a Method.
std::optional<opc_core::NodeId> owner_in_cache(const live::ConnSnapshot& conn, const opc_core::NodeId& method);

// The same on the connection `conn_id` of `connections`; none when no connection has that id.
std::optional<opc_core::NodeId> method_owner(std::span<const live::ConnSnapshot> connections, std::string_view conn_id,
                                             const opc_core::NodeId& method);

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
