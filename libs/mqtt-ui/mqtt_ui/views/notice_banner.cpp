/*
 * Draws a full-width notice of an icon, a text and an optional action, with a tinted fill and a
 * line along the bottom. `notice_banner` turns its link into an action and calls `banner`, which
 * places body and action in child areas, reads back the rectangles they used and derives the
 * height from them. Only then are the fill and the line painted and the parent's cursor moved on.
 */
#include <mqtt_ui/views/notice_banner.hpp>

#include <mqtt_ui/views/labels.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/field_frame.hpp>


#include <algorithm>

namespace mqtt_ui::views {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;

constexpr float glyph_size = 14;
constexpr float body_spacing = 8;
constexpr float inset_x = 12;
constexpr float inset_y = 8;
// How far the action is raised above the top of the text when both share a row.
constexpr float pill_lift = 5;

}  // namespace

// Info leaves the switch by `break` and shares the final return with any value outside the
// enumeration.
std::string_view banner_glyph(BannerKind kind) {
    switch (kind) {
    case BannerKind::Warning: return "\uE193";
    case BannerKind::Error: return "\uE084";
    case BannerKind::Info: break;
    }
    return "\uE0F9";
}

Colour banner_colour(BannerKind kind, const tessel_ui::theme::Colours& colours) {
    return kind == BannerKind::Info ? colours.link : kind == BannerKind::Warning ? colours.warn : colours.bad;
}

// The title and message form one job, so they wrap together as a single paragraph. The gap of 4
// before the message is dropped when there is no title.
tessel_ui::TextJob banner_label(const BannerBody& body, const tessel_ui::theme::Colours& colours, float wrap_width) {
    tessel_ui::TextJob job;
    if (!body.title.empty()) job.append(body.title, 0, tessel_ui::TextFormat::simple(FontId{12, tessel_ui::FontFamily::InterMedium}, colours.text));
    job.append(body.message, body.title.empty() ? 0 : 4, tessel_ui::TextFormat::simple(FontId::proportional(12), colours.text_secondary));
    job.wrap.max_width = wrap_width;
    return job;
}

Colour banner_fill(Colour kind_colour, const tessel_ui::theme::Colours& colours) {
    // The base background, not the panel colour a page may have changed.
    const Colour base = colours.dark ? Colour::rgb(0x1e1f22) : Colour::rgb(0xffffff);
    return tessel_ui::chrome::mix(kind_colour, base, 0.09f);
}

void banner_body(const BannerBody& body, Ui& ui) {
    // Read before the row opens, as the wrap width counts from the full room: 300 leaves 300 - 14
    // - 8 = 278 for the text, and never less than 60.
    const float room = ui.available_width();
    ui.horizontal(
        [&](Ui& row) {
            row.set_spacing({body_spacing, 0});
            const tessel_ui::Response square = row.allocate({glyph_size, glyph_size}, tessel_ui::Sense::Hover);
            if (row.is_rect_visible(square.rect))
                row.painter().glyph(square.rect.centre(), FontId{glyph_size, tessel_ui::FontFamily::Icons}, banner_glyph(body.kind), body.colour);
            const auto galley = row.fonts().layout(banner_label(body, row.colours(), std::max(room - glyph_size - body_spacing, 60.0f)));
            const tessel_ui::Response label = row.allocate(galley->size, tessel_ui::Sense::Hover);
            if (row.is_rect_visible(label.rect)) row.painter().galley(label.rect.min, *galley, row.colours().text);
        },
        tessel_ui::CrossAlign::Start);
}

// Returns what the body really covered, not the area offered; `banner` passes a very tall one and
// relies on this.
Rect banner_body_area(Ui& parent, const Rect& rect, const BannerBody& body) {
    Rect used{rect.min, rect.min};
    parent.child(rect, [&](Ui& area) {
        banner_body(body, area);
        used = area.min_rect();
    });
    return used;
}

// Like `banner_body_area`, it reports the used rectangle. From the right, the action's left edge
// tells `banner` where the text has to end.
Rect banner_action_area(Ui& parent, const Rect& rect, const std::function<void(Ui&)>& action, bool from_right) {
    Rect used{rect.min, rect.min};
    parent.child(rect, [&](Ui& area) {
        const auto run = [&](Ui& row) {
            row.set_spacing({6, 0});
            action(row);
        };
        used = from_right ? area.right_to_left(run, tessel_ui::CrossAlign::Start).min_rect() : area.horizontal(run, tessel_ui::CrossAlign::Start).min_rect();
    });
    return used;
}

void banner(Ui& ui, const BannerBody& body, const std::function<void(Ui&)>& action) {
    const auto& c = ui.colours();
    const float left = ui.max_rect().min.x, right = ui.max_rect().max.x, top = ui.cursor().y;
    // A narrow banner puts the action below the text, as side by side the text would be squeezed.
    const bool stacked = right - left < banner_stack_width;
    // Room enough for any body; the used rectangles decide the height.
    constexpr float tall = 10'000;
    const Rect inner{{left + inset_x, top + inset_y}, {right - inset_x, top + inset_y + tall}};
    // Reserves the place of the fill before any content is drawn. The fill's height is known only
    // at the end, and painted then in normal order it would cover the text.
    tessel_ui::widgets::ShapeSlot slot(ui);
    float bottom = inner.min.y;
    if (!action) {
        bottom = banner_body_area(ui, inner, body).max.y + inset_y;
    } else if (stacked) {
        bottom = banner_body_area(ui, inner, body).max.y;
        // The action starts 6 below the measured text, so the body has to be drawn first here.
        bottom = banner_action_area(ui, Rect{{inner.min.x, bottom + 6}, inner.max}, action, false).max.y + inset_y;
    } else {
        // A pill is taller than a line of text: it is centred on the first line, not hung from its top.
        const Rect pill = banner_action_area(ui, Rect{{inner.min.x, inner.min.y - pill_lift}, inner.max}, action, true);
        // The text area stays at least 60 wide even when a wide action leaves less, in which case
        // the two may overlap.
        const Rect text = banner_body_area(ui, Rect{inner.min, {std::max(pill.min.x - inset_x, inner.min.x + 60), inner.max.y}}, body);
        // The lift is taken off below as well, so the space around the pill is even: with the
        // banner's top at 0, a pill 24 high spans 3 to 27 and asks for 30. A text 15 high spans 8
        // to 23, asks for 31 and wins.
        bottom = std::max(pill.max.y + inset_y - pill_lift, text.max.y + inset_y);
    }
    // Never lower than the icon with its insets, 14 + 16 = 30.
    const float height = std::max(bottom - top, glyph_size + 2 * inset_y);
    const tessel_ui::Painter p = ui.painter();
    slot.close([&] { p.rect_filled(Rect{{left, top}, {right, top + height}}, tessel_ui::Rounding{}, banner_fill(body.colour, c)); });
    p.hline(left, right, p.round_to_pixel_centre(top + height - 0.5f), tessel_ui::Stroke{1, c.border});
    // Advances by the measured height, not by the tall area the children were given.
    ui.advance({right - left, height});
}

bool notice_banner(Ui& ui, BannerKind kind, std::string_view title, std::string_view text, std::optional<std::string_view> link,
                   std::uint64_t key) {
    const BannerBody body{kind, banner_colour(kind, ui.colours()), title, text};
    bool clicked = false;
    // Stays empty without a link, which sends `banner` down its text-only branch.
    std::function<void(Ui&)> action;
    // Captures by reference, which holds because `banner` runs the action before it returns;
    // `clicked` is therefore set when it is read below.
    if (link)
        action = [&](Ui& row) {
            // `key` separates the ids of the pills when several banners share one parent.
            const tessel_ui::IdScope scope(static_cast<int>(key));
            tessel_ui::widgets::ButtonSpec pill = badge({}, *link);
            // `badge` has set an icon from the empty view; resetting it leaves a pill with a label
            // only.
            pill.icon.reset();
            clicked = tessel_ui::widgets::button(row, pill).clicked_or_activated();
        };
    banner(ui, body, action);
    return clicked;
}

}  // namespace mqtt_ui::views
