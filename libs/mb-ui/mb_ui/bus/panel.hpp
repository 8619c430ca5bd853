// The drawn parts of the Bus page: the top panel (metrics strip, cards of disabled and silent units,
// the USB adapter's latency, the timeline), the unit grid and the scheduler inspector. Each takes the
// frame's inputs; what the user asks for leaves through the view context's sink or as a flag.
#pragma once

#include <mb_ui/plugin/view_states.hpp>

#include <mb_engine/model.hpp>

#include <mb_core/notation.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mb_ui::plugin {
struct ViewCtx;
}

namespace mb_ui::bus {

// What every part reads for one frame.
struct BusFrame {
    plugin::ViewCtx& view;
    const mb_engine::model::ConnectionModel& connection;
    plugin::BusViewState& state;
    std::optional<mb_core::LineSettings> line;  // the shared serial line; none on TCP
    std::uint64_t now_us = 0;
};

void timeline_panel(tessel_ui::Ui& ui, BusFrame& frame);
void metrics_strip(tessel_ui::Ui& ui, BusFrame& frame);
void unit_cards(tessel_ui::Ui& ui, BusFrame& frame);
void adapter_panel(tessel_ui::Ui& ui, BusFrame& frame);

// An icon (kind 0 info, 1 warning, 2 error), then the title in medium and the body, wrapping.
tessel_ui::Response notice_block(tessel_ui::Ui& ui, std::uint8_t kind, tessel_ui::Colour glyph_colour, std::string_view title,
                                 std::string_view body, float width);

// The unit grid's columns; the occupancy column only on a shared line.
std::span<const tessel_ui::widgets::GridColumn> unit_columns(bool shared_line);
tessel_ui::widgets::GridOutput unit_grid(tessel_ui::Ui& ui, const BusFrame& frame, std::optional<std::size_t> selected_row);

// The inspector's mode row ("Open" and how the units share the link) and its two sections.
void mode_row(tessel_ui::Ui& ui, bool& open_request, bool no_shared_line);
void scheduler_panel(tessel_ui::Ui& ui, const BusFrame& frame, const mb_engine::model::UnitModel& unit);

}  // namespace mb_ui::bus
