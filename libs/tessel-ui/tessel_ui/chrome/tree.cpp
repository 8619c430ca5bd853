/*
 * Paints tree rows, the text lines that go with them and the rail's buttons; each function claims
 * its area first and paints only when that area is visible. A row is filled from both ends: the
 * "…" button, the link and the trailing parts move a right edge inwards, the icon and the count
 * move the label's start outwards, and the label is cut to what remains. Nothing is kept between
 * calls: hover, clicks and open menus come from the `Ui` and ImGui, and results go back in the
 * response.
 */
#include <tessel_ui/chrome/tree.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/letter_tile.hpp>

#include <hvx_core/ascii.hpp>

#include <imgui.h>

#include <algorithm>
#include <string>

namespace tessel_ui::chrome::tree {
namespace {

// The link pill, the same in both themes (premultiplied).
constexpr Colour link_fill = Colour::premultiplied(0x050c181a);
constexpr Colour link_fill_hovered = Colour::premultiplied(0x0a152b2e);

// Points per level. A chevron is centred 8 points into its level and a guide 7.5 points before
// pixel rounding, so guide `i` runs below the chevron of a row at depth `i`.
constexpr float indent_step = 16;

// In UTF-8 the second and later bytes of a character have the form 10xxxxxx.
bool is_continuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// The size test comes before the read, so the end of the text counts as a boundary and is not
// indexed. In a two-byte character, offsets 0 and 2 are boundaries and 1 is not.
bool on_boundary(std::string_view text, std::size_t at) {
    return at == 0 || at >= text.size() || !is_continuation(static_cast<unsigned char>(text[at]));
}

// Paints one trailing part ending at `right` and returns the width it takes.
float paint_part(const Painter& painter, Fonts& fonts, const theme::Colours& c, const TreePart& part, float right,
                 float cy) {
    // Returns the text's width so that the cases below can place a glyph or swatch to its left.
    auto text_at_right = [&](std::string_view text, FontId font, Colour colour) {
        const GalleyRef g = fonts.layout(TextJob::simple(text, font, colour));
        painter.galley_in({right - g->size.x, cy - g->size.y / 2}, *g, colour);
        return g->size.x;
    };
    switch (part.kind) {
    case PartKind::Muted: return text_at_right(part.text, FontId::proportional(11), c.text_muted);
    case PartKind::MutedMono: return text_at_right(part.text, FontId::monospace(12), c.text_muted);
    case PartKind::BadGlyph:
    // The text is placed first because its width decides where the glyph goes. The 12-point glyph
    // is centred 10 points left of the text, which leaves a 4-point gap: 4 + 12 gives the 16 added
    // to the width.
    case PartKind::WarnGlyph: {
        const Colour colour = part.kind == PartKind::BadGlyph ? c.bad : c.warn;
        const float w = text_at_right(part.extra, theme::medium(11), colour);
        painter.glyph({right - w - 10, cy}, 12, part.text, colour);
        return w + 16;
    }
    case PartKind::WarnText: return text_at_right(part.extra, theme::medium(11), c.warn);
    case PartKind::Glyph: painter.glyph({right - 6, cy}, 12, part.text, part.colour); return 12;
    // The halo of radius 5 reaches one point beyond the 8 counted here on either side; the 6
    // points that `show` leaves between parts absorb it.
    case PartKind::Dot: status_dot(painter, part.colour, {right - 4, cy}); return 8;
    // The 8-point square and a 4-point gap before the text make up the 12 added.
    case PartKind::Swatch: {
        const float w = text_at_right(part.text, FontId::proportional(11), c.text_muted);
        painter.rect_filled(Rect::from_centre_size({right - w - 8, cy}, {8, 8}), 2, part.colour);
        return w + 12;
    }
    }
    // Every enumerator returns above; this serves only a value outside the enum.
    return 0;
}

}  // namespace

// Offsets found in the folded copy are used on the label itself, which works because folding A to
// Z replaces bytes one for one. "MyTable" with the query "tab" gives {2, 5}.
std::optional<Match> query_match(std::string_view label, std::string_view query) {
    if (query.empty() || query.size() > label.size()) return std::nullopt;
    const std::string folded = hvx_core::ascii::lower(label);
    const std::size_t at = folded.find(hvx_core::ascii::lower(query));
    if (at == std::string::npos) return std::nullopt;
    const std::size_t end = at + query.size();
    // Only the first occurrence is tested. `show` cuts the label at both offsets, and a cut inside
    // a multi-byte character would leave broken text on both sides.
    if (!on_boundary(label, at) || !on_boundary(label, end)) return std::nullopt;
    return Match{at, end};
}

void status_dot(const Painter& painter, Colour colour, ImVec2 centre) {
    painter.circle_filled(centre, 5, colour.multiply(0.25f));
    painter.circle_filled(centre, 3, colour);
}

TreeRowResponse show(Ui& ui, const TreeRow& row) {
    const float width = ui.available_width();
    TreeRowResponse out;
    // A named row is recorded under its name, so tests find it.
    out.row = row.id.empty() ? ui.allocate({width, row_height}, Sense::Click) : ui.allocate({width, row_height}, Sense::Click, row.id);
    // The "…" button and the link lie over the row and take the pointer from it.
    ImGui::SetItemAllowOverlap();
    Context& ctx = ui.ctx();
    const Rect& rect = out.row.rect;
    const float x0 = rect.min.x, x1 = rect.max.x, y0 = rect.min.y, y1 = rect.max.y;
    const float cy = rect.centre().y;
    // The ids of the button and the link derive from the row's, so rows with equal labels keep
    // separate buttons.
    const Id row_id(out.row.id);

    // The right edge still free, moved left by each item placed there. In a row ending at x = 300
    // it starts at 292; a "…" button covers 272 to 292 and moves it to 266.
    float right = x1 - 8;
    Rect more_rect;
    if (row.more) {
        more_rect = Rect::from_centre_size({x1 - 18, cy}, {20, 20});
        out.more = ui.interact(more_rect, row_id.with("more").value(), Sense::Click);
        right = more_rect.min.x - 6;
    }
    // The button is registered before this return and the link after it, so a row out of view
    // still reports `more` but leaves `link` empty.
    if (!out.row.visible) return out;
    ctx.record(row.label, out.row);
    if (out.more) ctx.record(std::string(row.label) + "/more", *out.more);

    const theme::Colours& c = ui.colours();
    Fonts& fonts = ui.fonts();
    const Painter painter = ui.painter();
    // The button takes the pointer from the row, so its hover has to be counted as well or the
    // row's highlight would go out while the pointer is on the button.
    const bool more_hovered = out.more && out.more->hovered;

    if (row.selected) painter.rect_filled(rect, 0, c.selection);
    else if (out.row.hovered || more_hovered) painter.rect_filled(rect, 0, c.faint);

    const float xi = x0 + 6 + float(row.depth) * indent_step;
    // The depth is capped before the loop, so its cost depends on the width and not on the data: a
    // row 320 points wide draws at most 320 / 16 + 1 = 21 guides.
    if (row.guides && row.depth > 0) {
        // Guides further right than the row are not drawn: a very deep row shows what fits.
        const std::uint64_t levels = std::min<std::uint64_t>(row.depth, std::uint64_t(width / indent_step) + 1);
        for (std::uint64_t i = 0; i < levels; ++i) {
            // A filled column, not a line: it covers exactly the one pixel column (ImGui strokes
            // lines half a pixel off their coordinates).
            const float x = painter.round_to_pixel_centre(x0 + 6 + indent_step * float(i) + 7.5f);
            painter.rect_filled(Rect({x - 0.5f, y0}, {x + 0.5f, y1}), 0, c.border);
        }
    }

    if (row.expander != Expander::Leaf)
        painter.glyph({xi + 8, cy}, 12, row.expander == Expander::Collapsed ? icons::chevron_right : icons::chevron_down,
                      c.text_muted);

    // The box starts at the same offset whether or not there is a chevron, so leaves line up with
    // their expandable siblings. The label follows 42 points after `xi`, or 44 with a status
    // circle.
    const float box_width = row.icon_kind == RowIcon::StatusCircle ? 16 : 14;
    const Rect box = Rect::from_min_size({xi + 22, cy - 7}, {box_width, 14});
    switch (row.icon_kind) {
    case RowIcon::Glyph: painter.glyph(box.centre(), 14, row.icon, c.text_secondary); break;
    case RowIcon::LetterTile:
        widgets::letter_tile(painter, Rect::from_centre_size(box.centre(), {14, 14}), row.icon_colour, row.icon, 1);
        break;
    case RowIcon::StatusCircle:
        painter.circle_filled(box.centre(), 5, mix(row.icon_colour, c.panel, 0.3f));
        // A 1.5-point stroke at radius 4.25 covers radii 3.5 to 5, so the ring ends exactly at the
        // disc's edge.
        painter.circle_stroke(box.centre(), 4.25f, {1.5f, row.icon_colour});
        break;
    }
    float label_x = xi + 22 + box_width + 6;

    if (row.count) {
        const Colour text_colour = row.selected ? c.text : c.text_secondary;
        const GalleyRef g = fonts.layout(TextJob::simple(*row.count, theme::mono_medium(10.5f), text_colour));
        // The minimum keeps short counts in a pill of equal width: text 9 points wide gets 20,
        // text 30 points wide gets 38.
        const float pill_width = std::max(g->size.x + 8, 20.0f);
        const Rect pill({label_x, cy - 8}, {label_x + pill_width, cy + 8});
        painter.rect_filled(pill, 3, c.text.multiply(row.selected ? 0.12f : 0.07f));
        painter.galley_in({pill.centre().x - g->size.x / 2, cy - g->size.y / 2}, *g, text_colour);
        label_x += pill_width + 6;
    }

    if (row.link) {
        const GalleyRef g = fonts.layout(TextJob::simple(*row.link, theme::medium(11), c.link));
        const Rect pill({right - (g->size.x + 12), cy - 9}, {right, cy + 9});
        // Registered before painting, because the fill and the cursor depend on this frame's
        // hover.
        out.link = ui.interact(pill, row_id.with("link").value(), Sense::Click);
        ctx.record(std::string(row.label) + "/link", *out.link);
        painter.rect_filled(pill, 3, out.link->hovered ? link_fill_hovered : link_fill);
        if (out.link->hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        painter.galley_in({pill.min.x + 6, cy - g->size.y / 2}, *g, c.link);
        right = pill.min.x - 6;
    }

    // Walks backwards so that the last part ends up rightmost; an empty span runs no rounds. A dot
    // ending at 292 takes 8 + 6 points, so the part before it ends at 278.
    for (std::size_t i = row.parts.size(); i-- > 0;) right -= paint_part(painter, fonts, c, row.parts[i], right, cy) + 6;

    const FontId label_font = row.mono     ? FontId::monospace(12.5f)
                              : row.medium ? theme::medium(13)
                                           : FontId::proportional(13);
    TextJob job;
    const TextFormat plain = TextFormat::simple(label_font, c.text);
    // The pieces go into one job, so the label is laid out and cut as a single line whether or not
    // something is highlighted.
    if (const std::optional<Match> m = query_match(row.label, row.query)) {
        job.append(row.label.substr(0, m->begin), 0, plain);
        job.append(row.label.substr(m->begin, m->end - m->begin), 0, TextFormat::simple(theme::semibold(13), c.link));
        job.append(row.label.substr(m->end), 0, plain);
    } else {
        job.append(row.label, 0, plain);
    }
    // The hint follows the label in the same job, so a narrow row loses the hint first.
    if (row.hint) {
        TextFormat hint = TextFormat::simple(theme::mono_medium(10), row.selected ? c.text_secondary : c.text_muted);
        hint.extra_letter_spacing = 0.2f;
        job.append(*row.hint, 6, hint);
    }
    // Deep indentation or many parts can put `label_x` beyond `right`; the clamp then gives a
    // width of zero, not a negative one.
    job.wrap.max_width = std::max(right - label_x - 4, 0.0f);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    const GalleyRef label = fonts.layout(job);
    painter.galley({label_x, cy - label->size.y / 2}, *label, c.text);

    if (out.more) {
        // The menu is looked up under the button's id, so the caller must open it with that id. An
        // open menu keeps the button visible after the pointer has left the row. The button's room
        // is reserved even while it is not painted, so the label does not shift on hover.
        const bool open = popup::is_open(out.more->id);
        const bool lit = more_hovered || open;
        if (out.row.hovered || lit) {
            if (lit) painter.rect_filled(more_rect, 4, c.hover);
            painter.glyph(more_rect.centre(), 12, icons::more_horizontal, lit ? c.text : c.text_secondary);
        }
    }
    return out;
}

void detail_line(Ui& ui, const DetailLine& line) {
    const float width = ui.available_width();
    const Response r = ui.allocate({width, 22}, Sense::Hover);
    if (!r.visible) return;
    const theme::Colours& c = ui.colours();
    TextJob job;
    job.append(line.text, 0,
               TextFormat::simple(line.mono ? FontId::monospace(11) : FontId::proportional(11),
                                  line.dim ? c.text_muted : c.text_secondary));
    if (line.suffix) job.append(*line.suffix, 5, TextFormat::simple(FontId::proportional(11), c.text_muted));
    // Leaves 12 points free on both sides; the suffix belongs to the same job and is cut before
    // the text.
    job.wrap.max_width = std::max(width - 24, 0.0f);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    const GalleyRef g = ui.fonts().layout(job);
    ui.painter().galley({r.rect.min.x + 12, r.rect.centre().y - g->size.y / 2}, *g, c.text_secondary);
}

void no_matches(Ui& ui, std::string_view query) {
    const theme::Colours& c = ui.colours();
    std::string text = "Nothing matches \u201c";
    text += query;
    text += "\u201d.";
    // Laid out before the allocation because the line's height depends on it: 10 points above the
    // text and 10 below.
    const GalleyRef g = ui.fonts().layout(TextJob::simple(text, FontId::proportional(12), c.text_muted));
    const Response r = ui.allocate({ui.available_width(), g->size.y + 20}, Sense::Hover);
    if (!r.visible) return;
    ui.painter().galley_in({r.rect.min.x + 12, r.rect.min.y + 10}, *g, c.text_muted);
}

}  // namespace tessel_ui::chrome::tree

namespace tessel_ui::chrome {

Response rail_button(Ui& ui, const Rect& rect, const RailItem& item, bool indicator) {
    // The name identifies the button as well as filling its tooltip, so buttons of one rail need
    // different names.
    Response r = ui.interact(rect, item.name, Sense::Click);
    if (!r.visible) return r;
    const theme::Colours& c = ui.colours();
    const Painter painter = ui.painter();
    if (item.active || r.hovered) painter.rect_filled(rect, 6, c.hover);
    // The bar lies 3 to 5 points left of `rect`, so the caller must leave that room unclipped. For
    // a button 36 points high it is 22 high.
    if (item.active && indicator)
        painter.rect_filled(Rect({rect.min.x - 5, rect.min.y + 7}, {rect.min.x - 3, rect.max.y - 7}), 2, c.accent);
    painter.glyph(rect.centre(), 16, item.icon, item.active || r.hovered ? c.text : c.text_secondary);
    if (item.dot) painter.circle_filled({rect.centre().x + 6, rect.centre().y - 7}, 3.5f, c.bad);
    return tooltip(r, item.name, TooltipPlacement::right(), item.hint);
}

}  // namespace tessel_ui::chrome
