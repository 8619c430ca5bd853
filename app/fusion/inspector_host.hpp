// Places the fusion page's inspector body in its pane: straight into the pane when the page is
// narrow (the pane stacked below the grid), else into an area exactly the pane's width beside the
// grid, so that wide content is clipped at the pane's edge instead of widening it.
#pragma once

#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>

namespace halvex::fusion::tags {

// Draws `body` into the panel's area; side by side, the panel then reserves what the body used,
// within the pane.
void inspector_host(tessel_ui::Ui& panel, bool narrow, tessel_ui::Id inspector_id, float pane_width,
                    const std::function<void(tessel_ui::Ui&)>& body);

}  // namespace halvex::fusion::tags
