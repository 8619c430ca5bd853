// The frame of every text field and of the select: a `field` fill with a halo while focused, under
// the content, and a 1-point border on top of it.
#pragma once

#include <tessel_ui/rect.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <imgui.h>

namespace tessel_ui::widgets {

// A place in the draw list reserved before a field's content is drawn, so that the frame, known only
// afterwards (focus is decided by the content), lies under it. Open it, draw the content, then
// hand it to field_frame, which fills it and closes it.
class ShapeSlot {
public:
    explicit ShapeSlot(const Ui& ui);
    ~ShapeSlot();
    ShapeSlot(const ShapeSlot&) = delete;
    ShapeSlot& operator=(const ShapeSlot&) = delete;

    // Paints `fill` into the slot (under everything drawn since the slot was opened) and closes it.
    template <class Fill>
    void close(Fill&& fill) {
        if (!open_) return;
        splitter_.SetCurrentChannel(list_, 0);
        fill();
        merge();
    }

private:
    void merge();

    ImDrawList* list_;
    ImDrawListSplitter splitter_;
    bool open_ = true;
};

// Border: `bad` when invalid, else `accent` when focused, else `field_border`. Into the slot: when
// focused a halo (the rect grown by 2, radius 8, the border colour x 0.25 when invalid, else x 0.3),
// then the rect filled with `field` (radius 6). On top: the 1-point border, radius 6.
void field_frame(Ui& ui, ShapeSlot& slot, const Rect& rect, const theme::Colours& colours, bool focused, bool invalid);

}  // namespace tessel_ui::widgets
