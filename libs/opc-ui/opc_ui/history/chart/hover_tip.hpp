// The history chart's two-row tip beside the pointer: a caption and a value on each row, in a box
// at least 140 px wide that flips to the pointer's left near the chart's right edge.
#pragma once

#include <tessel_ui/painter.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/theme.hpp>

#include <string_view>

namespace opc_ui::history::chart {

struct TipTexts {
    std::string_view caption_1;
    std::string_view value_1;
    std::string_view caption_2;
    std::string_view value_2;
};

// The box the tip takes for texts of these widths.
tessel_ui::Rect tip_box(float row_1_width, float row_2_width, ImVec2 pointer, const tessel_ui::Rect& clip);

// `painter` paints over everything (the tooltip layer); returns the box.
tessel_ui::Rect hover_tip(const tessel_ui::Painter& painter, const TipTexts& texts, const tessel_ui::theme::Colours& c,
                          ImVec2 pointer, const tessel_ui::Rect& clip);

}  // namespace opc_ui::history::chart
