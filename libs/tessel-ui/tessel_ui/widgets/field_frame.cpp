#include <tessel_ui/widgets/field_frame.hpp>

#include <imgui_internal.h>

namespace tessel_ui::widgets {

ShapeSlot::ShapeSlot(const Ui& ui) : list_(ui.window()->DrawList) {
    // A splitter of its own, so a field may sit inside a region that splits the list already.
    splitter_.Split(list_, 2);
    splitter_.SetCurrentChannel(list_, 1);
}

ShapeSlot::~ShapeSlot() { merge(); }

void ShapeSlot::merge() {
    if (!open_) return;
    open_ = false;
    splitter_.Merge(list_);
}

void field_frame(Ui& ui, ShapeSlot& slot, const Rect& rect, const theme::Colours& c, bool focused, bool invalid) {
    const Colour border = invalid ? c.bad : focused ? c.accent : c.field_border;
    const Painter painter = ui.painter();
    slot.close([&] {
        if (focused) painter.rect_filled(rect.expand(2), 8, border.multiply(invalid ? 0.25f : 0.3f));
        painter.rect_filled(rect, 6, c.field);
    });
    painter.rect_stroke(rect, 6, {1, border});
}

}  // namespace tessel_ui::widgets
