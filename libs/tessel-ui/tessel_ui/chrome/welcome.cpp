/*
 * Lays out and draws a welcome page: a header, two lists of items and a row or stack of hints.
 * `show` measures the hints first, because their height is part of the page's, then gets the
 * columns and total height from `compute_layout` and draws the page either directly or inside a
 * scrolling child when it is too tall. `draw_page` places everything at absolute positions, so the
 * heights summed in `compute_layout` and the offsets used for drawing must change together. A
 * click comes back as an index into the list it belongs to.
 */
#include <tessel_ui/chrome/welcome.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/widgets/detail/imgui_item.hpp>
#include <tessel_ui/widgets/key_cap.hpp>
#include <tessel_ui/widgets/layout_with_line_height.hpp>
#include <tessel_ui/widgets/letter_tile.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace tessel_ui::chrome::welcome {
namespace {

constexpr float row_step = 34;
constexpr float heading_room = 25.4f;   // from a heading's top to its first row
constexpr float header_height = 47.25f; // logo, title and subtitle
constexpr float narrow_list_gap = 28;   // between the "Start" rows and the "Connect" heading
constexpr float rule_to_footer = 17;
constexpr float hint_text_x = 18;       // the glyph sits in the first 12 points of a hint
// Twice the 40 points that `draw_page` keeps free at the top, so a page that only just fits has 40
// above and 40 below.
constexpr float page_margin = 80;       // room around the page before it scrolls

// Paints a glyph turned by `angle` radians about `centre`: the vertices the glyph added are rotated.
void rotated_glyph(const Painter& painter, ImVec2 centre, float size, std::string_view glyph, Colour colour,
                   float angle) {
    ImDrawList* list = painter.draw_list();
    // An index and not a pointer, because adding the glyph may reallocate the vertex buffer. If
    // the glyph adds no vertices, the loop below has nothing to turn.
    const int first = list->VtxBuffer.Size;
    painter.glyph(centre, size, glyph, colour);
    const float s = std::sin(angle), co = std::cos(angle);
    for (int i = first; i < list->VtxBuffer.Size; ++i) {
        ImVec2& p = list->VtxBuffer[i].pos;
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        // Since y grows downwards, a positive angle turns clockwise: at a quarter turn, a point to
        // the right of the centre moves below it.
        p = {centre.x + dx * co - dy * s, centre.y + dx * s + dy * co};
    }
}

// Lets a drag anywhere on the page scroll it, as the wheel and the scroll bar do.
void drag_scroll() {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    // Dragging the scroll bar is a mouse drag too; without this test both would move the page at
    // once.
    const bool on_bar = g.ActiveId != 0 && g.ActiveId == ImGui::GetWindowScrollbarID(window, ImGuiAxis_Y);
    if (on_bar || !ImGui::IsWindowHovered() || !ImGui::IsMouseDragging(0)) return;
    // The page follows the pointer: moving 5 points up gives a delta of -5 and scrolls 5 further
    // down. ImGui keeps the result within the scroll range.
    ImGui::SetScrollY(window, window->Scroll.y - g.IO.MouseDelta.y);
}

void draw_page(Ui& ui, const WelcomePage& page, const Rect& rect, const WelcomeLayout& l, const FooterLayout& footer,
               WelcomeOutput& out) {
    const theme::Colours& c = ui.colours();
    Fonts& fonts = ui.fonts();
    const Painter painter = ui.painter();
    const ImVec2 centre = rect.centre();
    // Centres the page, but never closer than 40 points to the top. A 500-point page in an
    // 800-point area starts at 150; in the scrolling child, which is 80 taller than the page, it
    // starts at 40.
    const float top = std::max(centre.y - l.total_height / 2, rect.min.y + 40);
    const float left = centre.x - l.content_width / 2;

    if (page.logo) page.logo(painter, Rect::from_min_size({left, std::round(top + 3.625f)}, {40, 40}));
    const GalleyRef title = fonts.layout(TextJob::simple(page.title, theme::semibold(22), c.text));
    painter.galley_in({left + 54, std::round(top + 13.2f) - title->size.y / 2}, *title, c.text);
    const GalleyRef subtitle = fonts.layout(TextJob::simple(page.subtitle, FontId::proportional(13), c.text_secondary));
    painter.galley_in({left + 54, std::round(top + 37.825f) - subtitle->size.y / 2}, *subtitle, c.text_secondary);

    const float y0 = top + header_height + l.gap;
    const float connect_x = l.wide ? left + l.column_width + l.gap : left;
    // In the narrow layout "Connect" goes below the "Start" rows. With three of them it begins
    // 25.4 + 3 * 34 + 28 = 155.4 points below `y0`.
    const float connect_y = l.wide ? y0 : y0 + heading_room + float(page.start.size()) * row_step + narrow_list_gap;

    heading(ui, "Start", {left, y0});
    for (std::size_t i = 0; i < page.start.size(); ++i) {
        const Rect row = Rect::from_min_size({left, y0 + heading_room + float(i) * row_step}, {l.column_width, row_step});
        // The loop carries on after a click, because the remaining rows still have to be drawn.
        if (item_row(ui, page.start[i], row)) out.start = i;
    }
    heading(ui, "Connect", {connect_x, connect_y});
    const float connect_rows = connect_y + heading_room;
    for (std::size_t i = 0; i < page.connect.size(); ++i) {
        const Rect row = Rect::from_min_size({connect_x, connect_rows + float(i) * row_step}, {l.column_width, row_step});
        if (item_row(ui, page.connect[i], row)) out.connect = i;
    }
    // The note stands where the first row would be; `compute_layout` counts one row for it.
    if (page.connect.empty()) {
        const auto [note, offset] = widgets::layout_with_line_height(
            fonts, TextJob::simple(page.connect_empty, FontId::proportional(12), c.text_muted, l.column_width), 17.4f);
        painter.galley_in({connect_x, connect_rows + 8 + offset}, *note, c.text_muted);
    }

    // `list_height` leaves out the first heading's room, hence the separate term; in the narrow
    // layout it already contains the second heading's.
    const float rule = y0 + heading_room + l.list_height + l.gap;
    // A filled row of one pixel rather than a stroked line, which ImGui draws half a pixel off.
    const float rule_y = painter.round_to_pixel_centre(rule);
    painter.rect_filled(Rect({left, rule_y - 0.5f}, {left + l.content_width, rule_y + 0.5f}), 0, c.divider);
    const float hints_top = rule + rule_to_footer;
    // `footer.hints` runs parallel to `page.footer`, so the layout must have been made from this
    // same page.
    for (std::size_t i = 0; i < footer.count; ++i) {
        const FooterLayout::Hint& h = footer.hints[i];
        const ImVec2 at{left + h.x, hints_top + h.y};
        // The glyph is centred on the whole text, so beside a wrapped hint it sits at half the
        // block's height.
        painter.glyph({at.x + 6, at.y + h.text->size.y / 2}, 12, page.footer[i].glyph, c.text_secondary);
        painter.galley_in({at.x + hint_text_x, at.y}, *h.text, c.text_secondary);
    }
}

}  // namespace

WelcomeLayout compute_layout(std::size_t start_rows, std::size_t connect_rows, float available_width,
                             float window_width, float footer_height) {
    WelcomeLayout l;
    l.content_width = std::min(std::max(available_width - 48, 0.0f), 760.0f);
    const float a = float(start_rows);
    const float b = float(std::max<std::size_t>(connect_rows, 1));  // the empty note takes one row
    l.wide = window_width >= wide_from;
    if (l.wide) {
        l.gap = 48;
        l.column_width = (l.content_width - 48) / 2;
        // Side by side, the longer list decides: 3 and 5 rows need 5 * 34 = 170 points. Stacked,
        // the same lists need 8 * 34 + 28 + 25.4 = 325.4.
        l.list_height = std::max(a, b) * row_step;
    } else {
        l.gap = 28;
        l.column_width = l.content_width;
        l.list_height = (a + b) * row_step + narrow_list_gap + heading_room;
    }
    // With the wide lists of 170 and a footer 16 high, this gives 16 + 47.25 + 48 + 25.4 + 170 +
    // 48 + 17 = 371.65.
    l.total_height = footer_height + header_height + l.gap + heading_room + l.list_height + l.gap + rule_to_footer;
    return l;
}

// An infinite width gives the text unwrapped. Widths below 1 are raised to 1, so a very narrow
// page does not ask for a zero or negative wrap width.
GalleyRef footer_text(Fonts& fonts, const theme::Colours& colours, std::string_view text, float width) {
    return fonts.layout(TextJob::simple(text, FontId::proportional(12), colours.text_secondary, std::max(width, 1.0f)));
}

FooterLayout layout_footer(Fonts& fonts, const theme::Colours& colours, std::span<const WelcomeHint> footer,
                           float content_width, bool wide) {
    FooterLayout f;
    // The arrays below hold three entries, so further hints are dropped.
    f.count = std::min<std::size_t>(footer.size(), 3);
    if (f.count == 0) return f;
    if (!wide) {
        float y = 0;
        for (std::size_t i = 0; i < f.count; ++i) {
            f.hints[i].text = footer_text(fonts, colours, footer[i].text, content_width - hint_text_x);
            f.hints[i].y = y;
            y += f.hints[i].text->size.y + 12;
        }
        f.height = y - 12;  // the hints and the 12 points between each two
        return f;
    }
    // Each column starts at its longest word and grows towards its natural width, sharing the room.
    std::array<float, 3> natural{}, column{};
    float used = 0;
    for (std::size_t i = 0; i < f.count; ++i) {
        natural[i] = footer_text(fonts, colours, footer[i].text, std::numeric_limits<float>::infinity())->size.x;
        column[i] = footer_text(fonts, colours, footer[i].text, 1)->size.x + hint_text_x;
        used += column[i];
    }
    // Sets aside 36 points for two gaps of 18. If the longest words alone need more than the rest,
    // this is negative, the loop is skipped and the columns keep their minimum widths.
    float free = content_width - 36 - used;
    while (free > 0.01f) {
        std::size_t growing = 0;
        for (std::size_t i = 0; i < f.count; ++i) growing += natural[i] + hint_text_x > column[i] ? 1 : 0;
        if (growing == 0) break;
        // The share is fixed for a whole round, so the order of the columns does not matter. With
        // 144 free and columns wanting 20, 100 and 200 more, the first round offers 48 each and
        // they take 20, 48 and 48; the second splits the remaining 28 into 14 and 14. Each round
        // fills a column or uses up the room, so the loop ends; the 0.01 limit absorbs rounding.
        const float share = free / float(growing);
        for (std::size_t i = 0; i < f.count; ++i) {
            if (!(natural[i] + hint_text_x > column[i])) continue;
            const float grow = std::min(share, natural[i] + hint_text_x - column[i]);
            column[i] += grow;
            free -= grow;
        }
    }
    used = 0;
    for (std::size_t i = 0; i < f.count; ++i) used += column[i];
    // Room that no column wanted goes into the gaps, which are at least 18 each. The division is
    // by two whatever the number of hints.
    const float gap = std::max(content_width - used, 36.0f) / 2;
    float x = 0;
    for (std::size_t i = 0; i < f.count; ++i) {
        // Laid out again at the final width, since wrapping and therefore the footer's height
        // depend on it.
        f.hints[i].text = footer_text(fonts, colours, footer[i].text, column[i] - hint_text_x);
        f.hints[i].x = x;
        x += column[i] + gap;
        f.height = std::max(f.height, f.hints[i].text->size.y);
    }
    return f;
}

void heading(Ui& ui, std::string_view text, ImVec2 pos) {
    const theme::Colours& c = ui.colours();
    const GalleyRef g = ui.fonts().layout(TextJob::simple(text, theme::semibold(12), c.text_secondary));
    // `pos` is the top left of the heading's room; the text is centred on a line about 8.7 points
    // lower, rounded to a whole point.
    ui.painter().galley_in({pos.x, std::round(pos.y + 8.7f) - g->size.y / 2}, *g, c.text_secondary);
}

bool item_row(Ui& ui, const WelcomeItem& item, const Rect& rect) {
    const float x0 = rect.min.x, x1 = rect.max.x, cy = rect.centre().y;
    // The clickable area and its highlight reach 10 points past the row on both sides, while icon
    // and trail stay aligned with the headings.
    const Rect hit({x0 - 10, rect.min.y}, {x1 + 10, rect.min.y + row_step});
    // The row's top goes into the id so that equal labels in one column stay apart. Its bits are
    // taken as they are, because converting a negative float to an unsigned integer is undefined.
    const ImGuiID id = Id(ui.make_id(item.label)).with(std::uint64_t(std::bit_cast<std::uint32_t>(rect.min.y))).value();
    // A disabled row senses hover only, is painted faded and never reports a click.
    const Response r = ui.interact(hit, id, item.enabled ? Sense::Click : Sense::Hover);
    ui.ctx().record(item.label, r);
    if (!r.visible) return false;
    const theme::Colours& c = ui.colours();
    Fonts& fonts = ui.fonts();
    const Painter painter = item.enabled ? ui.painter() : ui.painter().with_opacity(0.45f);
    if (item.enabled && r.hovered) {
        painter.rect_filled(hit, 6, c.faint);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    float label_x = x0 + 26;
    if (item.icon_kind == ItemIcon::LetterTile) {
        widgets::letter_tile(painter, Rect::from_centre_size({x0 + 7, cy}, {14, 14}), item.tile_colour, item.icon, 1);
        // Both kinds leave 10 points before the label: the tile is 14 wide, the glyph 16.
        label_x = x0 + 24;
    } else {
        painter.glyph({x0 + 8, cy}, 16, item.icon, c.link);
    }
    const GalleyRef label = fonts.layout(TextJob::simple(item.label, FontId::proportional(13), c.text));
    painter.galley_in({label_x, cy - label->size.y / 2}, *label, c.text);
    const float label_end = label_x + label->size.x;

    switch (item.trail_kind) {
    case Trail::Muted:
    case Trail::Coloured: {
        const Colour colour = item.trail_kind == Trail::Muted ? c.text_muted : item.trail_colour;
        TextJob job;
        job.append(item.trail_text, 0, TextFormat::simple(FontId::proportional(11), colour));
        if (item.trail_mono) job.append(*item.trail_mono, 0, TextFormat::simple(FontId::monospace(12.5f), colour));
        // The trail gets at most 55 % of the row and stays 16 points clear of the label, but has
        // at least 40. In a 356-point row whose label ends at 150 that is min(195.8, 190) = 190.
        job.wrap.max_width = std::max(std::min((x1 - x0) * 0.55f, x1 - label_end - 16), 40.0f);
        job.wrap.max_rows = 1;
        job.wrap.break_anywhere = true;
        const GalleyRef g = fonts.layout(job);
        painter.galley({x1 - g->size.x, cy - g->size.y / 2}, *g, colour);
        break;
    }
    case Trail::KeyCap: {
        const GalleyRef g = fonts.layout(TextJob::simple(item.trail_text, theme::medium(10.5f), c.text_secondary));
        widgets::paint_key_cap(painter, {x1 - widgets::key_cap_size(*g).x, cy - 9}, *g, c.text_secondary, false, c);
        break;
    }
    case Trail::Spinner: {
        // Whole turns are removed while the time is still a double, so a long-running program does
        // not lose precision in the float angle. A time of 12.25 gives a quarter turn.
        const double turn = std::fmod(ui.ctx().time(), 1.0);
        rotated_glyph(painter, {x1 - 7, cy}, 14, icons::loader_2, c.text_muted,
                      float(turn * 2 * std::numbers::pi));
        // Asks for the next frame, since the spinner moves without any input.
        ui.ctx().request_repaint();
        break;
    }
    case Trail::None: break;
    }
    return item.enabled && r.clicked_or_activated();
}

WelcomeOutput show(Ui& ui, const WelcomePage& page) {
    WelcomeOutput out;
    const float width = ui.available_width();
    const float height = ui.available_height();
    // This test and the content width repeat those in `compute_layout`, which cannot run until the
    // footer's height is known. If they differed, the footer would be wrapped for another width
    // than the page is drawn with.
    const bool wide = ui.ctx().viewport().inner_width >= wide_from;
    const float content_width = std::min(std::max(width - 48, 0.0f), 760.0f);
    const FooterLayout footer = layout_footer(ui.fonts(), ui.colours(), page.footer, content_width, wide);
    const WelcomeLayout l =
        compute_layout(page.start.size(), page.connect.size(), width, ui.ctx().viewport().inner_width, footer.height);
    const float total = l.total_height + page_margin;

    const Response area = ui.allocate({width, height}, Sense::Hover, "tessel-ui-welcome");
    if (height >= total) {
        draw_page(ui, page, area.rect, l, footer, out);
        return out;
    }
    widgets::detail::CursorScope keep(ui.window());
    ImGui::SetCursorScreenPos(area.rect.min);
    // Must come directly before `BeginChild`. The page is placed by absolute coordinates, so the
    // child is told its scrollable height in advance.
    ImGui::SetNextWindowContentSize({0, total});
    if (ImGui::BeginChild("tessel-ui-welcome-scroll", area.rect.size(), false, ImGuiWindowFlags_NoNavInputs)) {
        drag_scroll();
        Ui inner(ui.ctx());
        // Inside the child the cursor's screen position already includes the scroll offset, so
        // everything placed from this rectangle moves with it.
        const Rect content = Rect::from_min_size(ImGui::GetCursorScreenPos(), {width, total});
        draw_page(inner, page, content, l, footer, out);
    }
    // ImGui requires this call even when `BeginChild` returned false.
    ImGui::EndChild();
    return out;
}

}  // namespace tessel_ui::chrome::welcome
