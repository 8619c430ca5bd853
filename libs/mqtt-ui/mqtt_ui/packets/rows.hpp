// The cells of the packet grid's rows and of a recording's event rows: what each cell shows, in
// which font and colour, and the problem marker. The cells are plain data so that the grid paints
// them and tests read them.
#pragma once

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/recording/rows.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace mqtt_ui::packets {

struct CellSpan {
    std::string text;
    tessel_ui::FontId font;
    tessel_ui::Colour colour;
};

struct RowCell {
    std::vector<CellSpan> spans;
    // An icon cell: the glyph in its colour, then the spans' text in 12 pt proportional.
    std::optional<std::pair<std::string_view, tessel_ui::Colour>> icon;
    // All of the spans' text, for tests.
    std::string text() const;
};

struct PacketRowCells {
    std::array<RowCell, 8> cells;
    bool marker = false;  // the warning bar at the left edge of the row
};

// time, direction, packet, pid, topic · summary, QoS, reason, bytes.
const std::array<tessel_ui::widgets::GridColumn, 8>& packet_columns();
PacketRowCells packet_cells(const mqtt_engine::PacketRecord& p, bool holding_acks, const tessel_ui::theme::Colours& c);

// time, event, topic, detail, packet.
std::array<RowCell, 5> event_cells(const mqtt_engine::recording::EventRow& e, const tessel_ui::theme::Colours& c);

// A topic cell: its levels muted and its last level in the text colour (see `topic_job`).
RowCell topic_cell(std::string_view topic, const tessel_ui::theme::Colours& c);

// Paints one cell into the grid's cell rectangle (cut with "…" when it does not fit).
void paint_cell(const tessel_ui::widgets::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const RowCell& content);

}  // namespace mqtt_ui::packets
