// The references pane of the node page: one Browse of the node in both directions as a grid, a
// click on a reference opening its target's page. While the browse runs, or when it failed, an
// empty state says so instead. What each column shows for one Browse answer row, which row stays
// selected and the page a click opens are worked out apart from the drawing, which only places
// these texts.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/node_page/inspector.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/proto/queries.hpp>

#include <opc_core/node_id.hpp>
#include <opc_engine/engine/service_results.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::node_page {

using ReferenceRow = opc_engine::engine::shared::ReferenceRow;

struct ReferenceCells {
    std::string reference;         // the reference type's name
    std::string_view direction;    // "forward" or "inverse"
    std::string_view class_glyph;  // the target's NodeClass icon
    std::string target;            // the target's display name, set after the icon's room
    std::string node;              // the target NodeId in the current notation
    std::string_view node_class;   // the target's NodeClass name
};

// The icon of a target by its NodeClass index (0 Unspecified, 1 Object ... 8 View).
std::string_view reference_class_glyph(nodes::EngineClass node_class);

ReferenceCells reference_row(const live::ConnSnapshot& conn, const ReferenceRow& row, proto::Notation notation);

// The selection kept inside the list: the last row when it ran past the end, 0 for an empty list.
std::size_t clamp_reference_selection(std::size_t selected, std::size_t count);

// What a click on row `clicked` queues: the target's node page, named by its NodeId in the index
// form whatever the notation shown, so the dispatcher can parse it back. None past the list's end.
std::optional<action::UiAction> open_reference_target(const live::ConnSnapshot& conn, std::span<const ReferenceRow> rows,
                                              std::size_t clicked);

// The selected reference lives in `state`; a click on a row queues the open of its target.
void references_pane(tessel_ui::Ui& ui, std::vector<action::UiAction>& queue, const live::ConnSnapshot& conn,
                     const nodes::ReferencesState& references, const opc_core::NodeId& node, proto::Notation notation,
                     NodeViewState& state);

}  // namespace opc_ui::node_page
