#include "fusion/inspector_host.hpp"

#include <tessel_ui/id_scope.hpp>

#include <algorithm>

namespace halvex::fusion::tags {

void inspector_host(tessel_ui::Ui& panel, bool narrow, tessel_ui::Id inspector_id, float pane_width,
                    const std::function<void(tessel_ui::Ui&)>& body) {
    if (narrow) {
        body(panel);
        return;
    }
    const tessel_ui::Rect area = panel.max_rect();
    const tessel_ui::Rect pane({area.min.x, area.min.y}, {area.min.x + std::max(pane_width, 0.0f), area.max.y});
    tessel_ui::Rect used;
    bool any = false;
    // Ids inside the pane follow the inspector's, not the pane's changing rectangle.
    {
        const tessel_ui::IdScope scope{int(inspector_id.value())};
        panel.child(pane, inspector_id.value(), [&](tessel_ui::Ui& inner) {
            body(inner);
            used = inner.min_rect();
            any = used.max.x > used.min.x || used.max.y > used.min.y;
        });
    }
    if (!any) return;
    const tessel_ui::Rect kept = used.intersect(pane);
    panel.advance({std::max(kept.max.x - panel.cursor().x, 0.0f), std::max(kept.max.y - panel.cursor().y, 0.0f)});
}

}  // namespace halvex::fusion::tags
