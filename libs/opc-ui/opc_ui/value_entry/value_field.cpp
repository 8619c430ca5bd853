/*
 * Lays out and edits one line of text inside a painted frame. The area is allocated first, the
 * text is edited or merely drawn in an inset of it, and the frame is painted last into a slot held
 * open beneath the text, because its colours depend on the focus the edit reports. The colours and
 * the initial focus come from the caller's look, and no state is kept here between frames.
 */
#include <opc_ui/value_entry/value_field.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/detail/edit_text.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <cmath>

namespace opc_ui::value_entry {
namespace {

using tessel_ui::Colour;
using tessel_ui::Rect;

constexpr float text_size = 12.5f;
constexpr float inset_x = 8;
constexpr float inset_y = 1;
constexpr float halo_grow = 2;
constexpr float halo_rounding = 8;
constexpr float halo_share = 0.28f;
constexpr float field_rounding = 6;

void paint_background(const tessel_ui::Ui& ui, const Rect& rect, const ValueFieldLook& look, bool focused) {
    const tessel_ui::theme::Colours& c = ui.colours();
    // Invalid wins over focused: a focused field with a bad value keeps the red stroke, and its
    // halo turns red too.
    const Colour stroke = look.invalid ? c.bad : focused ? c.accent : c.field_border;
    const tessel_ui::Painter p = ui.painter();
    if (focused) {
        const Rect halo({rect.min.x - halo_grow, rect.min.y - halo_grow}, {rect.max.x + halo_grow, rect.max.y + halo_grow});
        p.rect_filled(halo, tessel_ui::Rounding(halo_rounding), (look.invalid ? c.bad : c.accent).multiply(halo_share));
    }
    const Colour fill = look.enabled ? c.field : tessel_ui::chrome::mix(c.field, c.surface, 0.5f);
    p.rect(rect, tessel_ui::Rounding(field_rounding), fill, tessel_ui::Stroke{1, stroke});
}

}  // namespace

tessel_ui::Response value_field(tessel_ui::Ui& ui, std::string_view id, std::string& text, const ValueFieldLook& look,
                                float width, float height) {
    // A caller passes an infinite or NaN width to fill the row; allocating with such a number
    // would break the layout.
    const float w = std::isfinite(width) ? width : ui.available_width();
    const tessel_ui::Response area = ui.allocate({w, height}, tessel_ui::Sense::Hover);
    const Rect inner({area.rect.min.x + inset_x, area.rect.min.y + inset_y}, {area.rect.max.x - inset_x, area.rect.max.y - inset_y});
    const tessel_ui::FontId font = tessel_ui::FontId::monospace(text_size);
    // Opened before any text is drawn, so that what `close` paints later lies under it.
    tessel_ui::widgets::ShapeSlot slot(ui);
    // Starts as the area's response, which is what a disabled field returns.
    tessel_ui::Response edit = area;
    if (look.enabled) {
        tessel_ui::widgets::detail::EditStyle style{font, ui.colours().text, ui.colours().text_muted};
        style.take_focus = look.take_focus;
        edit = tessel_ui::widgets::detail::edit_text(ui, ui.make_id(id), inner, text, "", style);
    } else if (area.visible) {
        // A disabled field is only a picture of its text: nothing can focus or edit it.
        const tessel_ui::GalleyRef galley = ui.fonts().layout(tessel_ui::TextJob::simple(text, font, ui.colours().text_muted));
        // Clipped to the inset, so text longer than the field does not run over its stroke.
        ui.painter().with_clip(inner).galley({inner.min.x, inner.centre().y - galley->size.y / 2}, *galley, ui.colours().text_muted);
    }
    slot.close([&] { paint_background(ui, area.rect, look, look.enabled && edit.has_focus); });
    // The field is the whole allocated area, frame included, not only the text inside it.
    edit.rect = area.rect;
    // Recorded after the rectangle is widened, so the record and the caller get the same one.
    ui.ctx().record(id, edit);
    return edit;
}

}  // namespace opc_ui::value_entry
