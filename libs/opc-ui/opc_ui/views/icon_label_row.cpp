#include <opc_ui/views/icon_label_row.hpp>

#include <opc_ui/views/callout.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>

#include <algorithm>
#include <limits>

namespace opc_ui::views {
namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;

constexpr float icon_box = 14;
constexpr float row_icon_gap = 8;
constexpr float row_title_gap = 4;
constexpr float icon_label_text_size = 12;
constexpr float interact_height = 24;

constexpr float callout_narrower = 20;
constexpr float callout_min_height = 28;
constexpr float margin_left = 12;
constexpr float margin_right = 8;
constexpr float margin_y = 4;
constexpr float callout_fill_share = 0.09f;

constexpr float no_wrap = std::numeric_limits<float>::infinity();

}  // namespace

std::string_view icon_label_glyph(std::uint8_t icon) {
    switch (icon) {
    case icon_info: return tessel_ui::icons::info;
    case icon_warning: return tessel_ui::icons::alert_triangle;
    default: return tessel_ui::icons::x_circle;
    }
}

tessel_ui::TextJob icon_label_text(const IconLabelRow& row, float wrap_width) {
    const tessel_ui::theme::Colours& c = *row.palette;
    tessel_ui::TextJob job;
    if (!row.title.empty())
        job.append(row.title, 0, tessel_ui::TextFormat::simple(FontId{icon_label_text_size, tessel_ui::FontFamily::InterMedium}, c.text));
    job.append(row.detail, row.title.empty() ? 0 : row_title_gap, tessel_ui::TextFormat::simple(FontId::proportional(icon_label_text_size), c.text_secondary));
    job.wrap.max_width = wrap_width;
    return job;
}

tessel_ui::Response icon_label_row(const IconLabelRow& row, Ui& ui, bool wrap) {
    tessel_ui::Response label;
    ui.horizontal([&](Ui& line) {
        line.set_spacing({row_icon_gap, line.spacing().y});
        const tessel_ui::Response box = line.allocate({icon_box, icon_box}, tessel_ui::Sense::Hover);
        if (line.is_rect_visible(box.rect))
            line.painter().glyph(box.rect.centre(), FontId{icon_box, tessel_ui::FontFamily::Icons}, icon_label_glyph(row.icon),
                                 row.icon_colour);
        const float width = wrap ? std::max(0.0f, line.available_width() - row_icon_gap) : no_wrap;
        const auto galley = line.fonts().layout(icon_label_text(row, width));
        label = line.allocate(galley->size, tessel_ui::Sense::Hover, "icon-label-text");
        if (line.is_rect_visible(label.rect)) line.painter().galley(label.rect.min, *galley, row.palette->text);
    });
    return label;
}

Rect icon_label_row_at(Ui& parent, const Rect& rect, const IconLabelRow& row, std::optional<bool> wrap) {
    Rect used{rect.min, rect.min};
    parent.child(rect, [&](Ui& area) {
        icon_label_row(row, area, wrap.value_or(false));
        used = area.min_rect();
    });
    return used;
}

void callout(Ui& ui, const IconLabelRow& row, tessel_ui::Colour fill) {
    const float available = ui.available_width();
    const bool wide = available >= callout_wide_from;
    const float outer_width = std::max(0.0f, available - callout_narrower);
    const float content_width = std::max(0.0f, outer_width - margin_left - margin_right);
    // The row is measured before the frame is painted, so the fill lies under it.
    const float text_width = wide ? std::max(0.0f, content_width - icon_box - 2 * row_icon_gap) : no_wrap;
    const auto galley = ui.fonts().layout(icon_label_text(row, text_width));
    const float row_height = std::max({icon_box, galley->size.y, wide ? interact_height : 0.0f});
    const float height = std::max(callout_min_height, row_height + 2 * margin_y);
    const tessel_ui::Response frame = ui.allocate({outer_width, height}, tessel_ui::Sense::Hover, "callout");
    if (ui.is_rect_visible(frame.rect)) ui.painter().rect_filled(frame.rect, tessel_ui::Rounding(4), fill);
    const Rect content({frame.rect.min.x + margin_left, frame.rect.min.y + margin_y},
                       {frame.rect.max.x - margin_right, frame.rect.max.y - margin_y});
    if (wide) {
        icon_label_row_at(ui, Rect(content.min, {content.min.x + std::max(0.0f, content_width - row_icon_gap), content.max.y}), row, true);
    } else {
        icon_label_row_at(ui, content, row, std::nullopt);
    }
}

tessel_ui::Colour error_callout_fill(const tessel_ui::theme::Colours& colours) {
    // The base page background, not a panel colour a page may have changed.
    const tessel_ui::Colour base = colours.dark ? tessel_ui::Colour::rgb(0x1e1f22) : tessel_ui::Colour::rgb(0xffffff);
    return tessel_ui::chrome::mix(colours.bad, base, callout_fill_share);
}

}  // namespace opc_ui::views
