// What the last frame of the harness painted in a colour: for tests that check a view's colours
// where its text lies (the key of a row, a comment's line).
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <imgui.h>

namespace tessel_ui::testing {

// Whether any vertex of the last frame inside `area` has exactly `colour`.
inline bool painted_in(const Harness& h, Colour colour, const Rect& area) {
    const ImU32 want = colour.to_imgui();
    const ImDrawData* data = h.draw_data();
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
            if (v.col == want && area.contains(v.pos)) return true;
    return false;
}

}  // namespace tessel_ui::testing
