// A long read-only text shown line by line at a fixed line height (a file preview, a generated
// document): the view scrolls both ways and lays out only the lines it shows, so a text of a
// hundred thousand lines costs a frame what its visible lines cost.
#pragma once

#include <tessel_ui/font_id.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/docview.hpp>

#include <functional>
#include <string_view>
#include <vector>

namespace tessel_ui::widgets {

struct CodeLinesLook {
    FontId font = FontId::monospace(12.5f);
    float line_height = 20;
    ImVec2 margin{16, 12};  // inside the scrolled content: left and right, top and bottom
};

// Appends the coloured tokens of one line (byte offsets into `line`) to `out`; the bytes no token
// covers are drawn in the theme's text colour.
using LineTokens = std::function<void(std::string_view line, std::vector<docview::Token>& out)>;

// Takes the ui's whole available area and shows `text` in it, one row per line (lines end at "\n",
// a "\r" before it is not shown, a final "\n" opens no line). Long lines stay whole: the area
// scrolls sideways. `id` names the scroll state and the line index kept in widget memory, which is
// found again only when the text changes.
void code_lines(Ui& ui, std::string_view id, std::string_view text, const LineTokens& tokens,
                const CodeLinesLook& look = {});

}  // namespace tessel_ui::widgets
