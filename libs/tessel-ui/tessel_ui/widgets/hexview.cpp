/*
 * Draws a byte buffer as rows of hex pairs and reports which byte and field the pointer is on.
 * Each call to show builds a fresh Plan from the caller's data and the stored hover, then hands it
 * to either the scrolling 16-byte form or the compact form that wraps to the width. Both find the
 * rows inside the clip rectangle, have the plan derive classes for just those bytes, and turn each
 * row into one text job. The hover read at the start dates from an earlier write, so a change made
 * here is stored and a repaint requested. Byte hits are mapped to fields only after the form has
 * drawn.
 */
#include <tessel_ui/widgets/hexview.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/detail/imgui_item.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/panic.hpp>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tessel_ui::widgets::hexview {
namespace {

constexpr std::size_t normal_row_bytes = 16;
constexpr float normal_row_height = 20;
constexpr float text_inset = 12;

// Factors on the accent colour. Plan::strength picks a single one per byte, so overlapping shades
// do not add up.
constexpr float selection_strength = 0.28f;
constexpr float hover_strength = 0.14f;
constexpr float group_strength = 0.08f;

struct Shade {
    ByteRange range;
    float strength = 0;
};

// The class of each byte of `range`: 0, then for every field in order that has a range and is no
// group, its class over its range (later fields overwrite earlier ones).
std::vector<std::uint8_t> classes_over(ByteRange range, const FieldSource& fields) {
    // The result is indexed from range.start, not from the start of the data, and range.end must
    // not lie before range.start.
    std::vector<std::uint8_t> out(range.end - range.start, 0);
    for (std::size_t i = 0; i < fields.len(); ++i) {
        const HexField f = fields.get(i);
        if (!f.range || f.group) continue;
        // Clamping the end against the already clamped start turns an inverted or outside range
        // into an empty fill. For range 32..64, a field at 30..36 becomes 32..36 and fills entries
        // 0 to 3.
        const std::size_t start = std::clamp(f.range->start, range.start, range.end);
        const std::size_t end = std::clamp(f.range->end, start, range.end);
        std::fill(out.begin() + std::ptrdiff_t(start - range.start), out.begin() + std::ptrdiff_t(end - range.start), f.colour_class);
    }
    return out;
}

struct LengthField {
    ByteRange range;
    std::uint8_t colour_class = 0;
};

// What the rows are built from: the shaded ranges in priority order, the length fields, the
// selection and the classes.
struct Plan {
    std::size_t len = 0;
    std::span<const std::uint8_t> bytes;
    std::span<const std::uint8_t> classes;   // from byte `classes_from` on
    std::size_t classes_from = 0;
    const FieldSource* derive_from = nullptr; // the fields, when the caller gave no classes
    std::vector<std::uint8_t> own_classes;
    std::optional<ByteRange> selection;
    std::vector<Shade> shades;
    std::vector<LengthField> lengths;

    std::uint8_t class_of(std::size_t i) const {
        // The first test must come before the subtraction, which would wrap for an index below
        // classes_from. Bytes beyond a short class list get class 0.
        return i >= classes_from && i - classes_from < classes.size() ? classes[i - classes_from] : 0;
    }
    // Derives the classes of the bytes about to be drawn from the fields: the whole payload's would
    // cost a pass over every byte in every frame.
    void shown_bytes(ByteRange shown) {
        // Does nothing when the caller supplied classes. Otherwise it must run before row_job,
        // since until then class_of returns 0 for every byte. Afterwards `classes` points into
        // own_classes, so a copy of the Plan would still refer to the vector of the Plan it was
        // copied from.
        if (!derive_from) return;
        own_classes = classes_over(shown, *derive_from);
        classes = own_classes;
        classes_from = shown.start;
    }
    float strength(std::size_t i) const {
        // The first match wins, which makes the push order in plan_of the priority: selection,
        // then hover, then group.
        for (const Shade& s : shades)
            if (s.range.contains(i)) return s.strength;
        return 0;
    }
    // Returns an index rather than a flag so that row_job can tell whether two neighbouring bytes
    // belong to the same length field.
    std::optional<std::size_t> length_of(std::size_t i) const {
        for (std::size_t k = 0; k < lengths.size(); ++k)
            if (lengths[k].range.contains(i)) return k;
        return std::nullopt;
    }
};

std::optional<ByteRange> field_range(const FieldSource& fields, std::size_t index, std::size_t len) {
    // An index beyond the list gives no range here, because FieldSource::get requires a valid one;
    // a remembered hover or selection may outlive a longer list.
    if (index >= fields.len()) return std::nullopt;
    const HexField f = fields.get(index);
    if (!f.range) return std::nullopt;
    return f.range->clamped(len);
}

// The enclosing group of `start`: the nearest earlier field that is shallower and a group.
std::optional<ByteRange> group_range(const FieldSource& fields, std::size_t start, std::size_t len) {
    if (start >= fields.len()) return std::nullopt;
    const unsigned depth = fields.get(start).depth;
    // Walks backwards from the field just before `start`. Shallower fields that are not groups are
    // passed over, and a depth of 0 finds nothing. With depths 0 (group), 1 (group), 2, the field
    // at index 2 gets the group at index 1.
    for (std::size_t j = start; j-- > 0;) {
        const HexField f = fields.get(j);
        if (f.depth < depth && f.group) {
            // The search ends at the nearest group even if it has no range; an outer group is not
            // shaded in its place.
            if (!f.range) return std::nullopt;
            return f.range->clamped(len);
        }
    }
    return std::nullopt;
}

Plan plan_of(const HexView& v, const LinkState& link) {
    Plan plan;
    plan.len = v.bytes.size();
    plan.bytes = v.bytes;
    // Classes from the caller take precedence over the fields, and in that case shown_bytes leaves
    // them untouched.
    if (v.classes) plan.classes = *v.classes;
    else plan.derive_from = v.fields;
    if (v.selection) plan.selection = *v.selection;
    else if (v.selected_field && v.fields) plan.selection = field_range(*v.fields, *v.selected_field, plan.len);
    if (plan.selection) plan.shades.push_back({*plan.selection, selection_strength});
    if (v.link && v.fields) {
        // A hovered list row wins over the hover this view stored earlier, so a list hover that
        // was never cleared would hide the view's own.
        const std::optional<std::size_t> hovered = link.list_hovered ? link.list_hovered : link.hex_hovered;
        if (hovered)
            if (const auto r = field_range(*v.fields, *hovered, plan.len)) plan.shades.push_back({*r, hover_strength});
    }
    if (v.show_group && v.fields) {
        std::optional<std::size_t> start = v.selected_field;
        // Without a selected field, the deepest field at the first selected byte stands in for it,
        // so a plain byte selection can still show its group.
        if (!start && plan.selection) start = field_at(*v.fields, plan.selection->start);
        if (start)
            if (const auto r = group_range(*v.fields, *start, plan.len)) plan.shades.push_back({*r, group_strength});
    }
    if (v.fields) {
        for (std::size_t i = 0; i < v.fields->len(); ++i) {
            const HexField f = v.fields->get(i);
            if (f.length && f.range) plan.lengths.push_back({f.range->clamped(plan.len), f.colour_class});
        }
    }
    return plan;
}

// One row of bytes [first, end) as one text job: a section per byte and per gap.
TextJob row_job(const Plan& plan, const theme::Colours& c, std::size_t first, std::size_t end, float size) {
    TextJob job;
    job.text.reserve((end - first) * 3);
    job.sections.reserve((end - first) * 2);
    const FontId font = FontId::monospace(size);
    // Each byte yields its hex pair and then a one-space gap with its own format, except that the
    // last byte has no gap. An empty row gives an empty job.
    for (std::size_t i = first; i < end; ++i) {
        const std::uint8_t cls = plan.class_of(i);
        const float s = plan.strength(i);
        const std::optional<std::size_t> lf = plan.length_of(i);
        TextFormat byte;
        byte.font = font;
        // Selected bytes drop their class colour for the plain text colour. The class 7 underline
        // below is separate and stays.
        byte.colour = plan.selection && plan.selection->contains(i) ? c.text : class_colour(c, cls);
        if (s > 0) byte.background = c.accent.multiply(s);
        if (lf) byte.underline = Stroke{1, class_colour(c, plan.lengths[*lf].colour_class).multiply(0.7f)};
        else if (cls == 7) byte.underline = Stroke{1, c.field_border};
        job.append(hvx_core::hex::spaced(plan.bytes.subspan(i, 1)), 0, byte);
        if (i + 1 == end) break;
        TextFormat gap;
        gap.font = font;
        gap.colour = c.text_secondary;
        const float next = plan.strength(i + 1);
        // The gap is shaded only when both neighbours are, and with the weaker strength: between a
        // selected byte (0.28) and a hovered one (0.14) it gets 0.14.
        if (s > 0 && next > 0) gap.background = c.accent.multiply(std::min(s, next));
        // The underline crosses the gap only inside one length field, so adjacent fields 2..4 and
        // 4..6 show a break between bytes 3 and 4.
        if (lf && plan.length_of(i + 1) == lf) gap.underline = byte.underline;
        job.append(" ", 0, gap);
    }
    return job;
}

// The rows of `pitch` points, `count` in all, that lie between `top` and `bottom` measured from
// the first row's top; none when the span is empty.
struct RowSpan {
    std::size_t first = 0;
    std::size_t end = 0;
};

RowSpan rows_in(float top, float bottom, float pitch, std::size_t count) {
    // Written as negated comparisons so that NaN also ends up with no rows.
    if (!(bottom > top) || !(pitch > 0)) return {};
    // Clamps while still a double, because converting a negative or too large value to size_t is
    // undefined.
    const auto row = [&](double r) { return std::size_t(std::clamp(r, 0.0, double(count))); };
    // Partly visible rows count: with a pitch of 22, a span from 50 to 120 gives floor(2.27) = 2
    // and ceil(5.45) = 6, so rows 2 to 5 are drawn.
    const std::size_t first = row(std::floor(double(top) / pitch));
    return {first, std::max(first, row(std::ceil(double(bottom) / pitch)))};
}

// The byte column under a pointer `d` points right of the text start, for glyphs `cw` wide.
std::optional<std::size_t> hit_column(float d, float cw, std::size_t count) {
    if (!(cw > 0) || d < -cw / 2) return std::nullopt;
    // A column is three glyphs wide, two digits and a gap, and reaches half a glyph to either side
    // of its digits. With cw = 7, column 1 starts at 17.5: d = 17 gives 20.5 / 21, column 0, and d
    // = 20 gives 23.5 / 21, column 1.
    const double col = std::floor((double(d) + cw / 2) / (3.0 * cw));
    if (col < 0 || col >= double(count)) return std::nullopt;
    return std::size_t(col);
}

LinkState read_link(Context& ctx, Id view) {
    const LinkState* s = ctx.memory().get<LinkState>(link_id(view));
    // Returns a copy, with both halves empty when nothing is stored yet, so show can compare
    // against it after drawing.
    return s ? *s : LinkState{};
}

void normal_form(Ui& ui, const HexView& v, Plan& plan, HexViewOutput& out) {
    const theme::Colours& c = ui.colours();
    // The glyph is measured in the font and size row_job is given below. If the two differed,
    // hit_column would drift further off with each column.
    const float cw = ui.fonts().layout(TextJob::simple("0", FontId::monospace(12), c.text))->size.x;
    const std::size_t len = v.bytes.size();
    // Rounds up, so 33 bytes take three rows and no bytes take none.
    const std::size_t rows = (len + normal_row_bytes - 1) / normal_row_bytes;
    float height = float(rows) * normal_row_height + 8;
    // NaN means no limit and is tested explicitly, since a comparison with it would not express
    // that. The default infinity leaves the height as it is.
    if (!std::isnan(v.max_height)) height = std::min(height, v.max_height);
    const Rect area = ui.allocate({ui.available_width(), std::max(height, 0.0f)}, Sense::Hover).rect;
    if (area.height() <= 0 || area.width() <= 0) return;
    const float pitch = normal_row_height + ui.spacing().y;
    const Sense sense = v.fields ? Sense::Click : Sense::Hover;
    const Id scroll_id = v.id.with("hex");

    detail::CursorScope keep(ui.window());
    if (v.scroll_to_selection && plan.selection) {
        const std::size_t r = plan.selection->start / normal_row_bytes;
        // Must precede BeginChild, as it applies to the next window begun. The negative x leaves
        // the horizontal scroll alone.
        ImGui::SetNextWindowScroll({-1.0f, float(r > 0 ? r - 1 : 0) * normal_row_height});
    }
    ImGui::SetCursorScreenPos(area.min);
    ImGui::SetNextWindowContentSize({0, rows > 0 ? float(rows) * pitch - ui.spacing().y : 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild(scroll_id.value(), area.size(), false);
    ImGui::PopStyleVar();
    {
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        Ui body(ui.ctx());
        const Painter painter = body.painter();
        // The area's own rectangle as the windows around it clip it: an area taller than the
        // window it sits in (no height limit) shows only the rows inside that window.
        const Rect visible = body.clip_rect();
        // CursorStartPos already includes the scroll offset, so subtracting it from the clip
        // rectangle gives positions within the content, as rows_in expects.
        const ImVec2 origin = w->DC.CursorStartPos;
        const RowSpan shown = rows_in(visible.min.y - origin.y, visible.max.y - origin.y, pitch, rows);
        const std::size_t first = shown.first, end = shown.end;
        // Has to come before the loop, which colours from these classes. Both ends are cut to the
        // data because the last row may be partial: 33 bytes in rows 0..3 give 0..33, not 0..48.
        plan.shown_bytes({std::min(first * normal_row_bytes, len), std::min(end * normal_row_bytes, len)});
        const ImVec2 m = ImGui::GetIO().MousePos;
        const bool pointer = ImGui::IsMousePosValid(&m);
        for (std::size_t r = first; r < end; ++r) {
            const float top = origin.y + float(r) * pitch;
            const Rect band({visible.min.x, top}, {visible.max.x, top + normal_row_height});
            // The row number is part of the id, so each row keeps its own interaction state while
            // scrolling.
            const Response resp = body.interact(band, scroll_id.with(std::uint64_t(r)).value(), sense);
            const std::size_t row_first = r * normal_row_bytes;
            const std::size_t row_end = std::min(row_first + normal_row_bytes, len);
            if (resp.hovered && pointer)
                if (const auto col = hit_column(m.x - (band.min.x + text_inset), cw, row_end - row_first)) {
                    out.hovered_byte = row_first + *col;
                    // A click counts only over a byte; one in the margin or after a short last row
                    // reports nothing.
                    if (resp.clicked) out.clicked_byte = out.hovered_byte;
                }
            const GalleyRef g = body.fonts().layout(row_job(plan, c, row_first, row_end, 12));
            painter.galley({band.min.x + text_inset, std::round(band.centre().y - g->size.y / 2)}, *g, c.text_secondary);
        }
    }
    // ImGui wants EndChild after every BeginChild, whatever that returned, which is why the result
    // is not checked.
    ImGui::EndChild();
}

void compact_form(Ui& ui, const HexView& v, Plan& plan, HexViewOutput& out) {
    const theme::Colours& c = ui.colours();
    const ImVec2 glyph = ui.fonts().layout(TextJob::simple("0", FontId::monospace(12.5f), c.text))->size;
    const float cw = glyph.x, lh = glyph.y;
    const float width = ui.available_width();
    std::size_t per_row = 1;
    // At least one byte per row, however narrow the space. A width of 300 and a glyph of 7.5 give
    // (300 - 24) / 22.5 = 12.27, so 12 bytes.
    if (cw > 0) per_row = std::size_t(std::max(1.0, std::floor((double(width) - 2 * text_inset) / (3.0 * cw))));
    const std::size_t len = v.bytes.size();
    // Empty data still takes one row, so the view keeps a line of height.
    const std::size_t rows = std::max<std::size_t>(1, (len + per_row - 1) / per_row);
    const Response r = ui.allocate({width, float(rows) * lh + 8}, v.fields ? Sense::Click : Sense::Hover);
    const Rect& area = r.rect;
    const ImVec2 m = ImGui::GetIO().MousePos;
    if (r.hovered && ImGui::IsMousePosValid(&m) && lh > 0) {
        // The text starts one point below the top of the area; hit testing, rows_in and drawing
        // must all use that same offset.
        const double row = std::floor((double(m.y) - (area.min.y + 1)) / lh);
        if (row >= 0 && row < double(rows)) {
            const std::size_t first = std::size_t(row) * per_row;
            // Bytes really in this row: the last row may be short, and with empty data the count
            // is 0, so no column is hit.
            const std::size_t count = first < len ? std::min(per_row, len - first) : 0;
            if (const auto col = hit_column(m.x - (area.min.x + text_inset), cw, count)) {
                out.hovered_byte = first + *col;
                if (r.clicked) out.clicked_byte = out.hovered_byte;
            }
        }
    }
    if (!r.visible) return;
    const Painter painter = ui.painter();
    const Rect clip = ui.clip_rect();
    const RowSpan shown = rows_in(clip.min.y - (area.min.y + 1), clip.max.y - (area.min.y + 1), lh, rows);
    plan.shown_bytes({std::min(shown.first * per_row, len), std::min(shown.end * per_row, len)});
    for (std::size_t i = shown.first; i < shown.end; ++i) {
        const float top = area.min.y + 1 + float(i) * lh;
        const std::size_t first = std::min(i * per_row, len);
        const std::size_t end = std::min(first + per_row, len);
        const GalleyRef g = ui.fonts().layout(row_job(plan, c, first, end, 12.5f));
        painter.galley({area.min.x + text_inset, top}, *g, c.text_secondary);
    }
}

}  // namespace

ByteRange ByteRange::clamped(std::size_t len) const {
    // The start is cut first and the end never falls below it. With len 10, 4..20 becomes 4..10,
    // 12..15 becomes 10..10 and 8..3 becomes 8..8.
    const std::size_t s = std::min(start, len);
    return {s, std::max(s, std::min(end, len))};
}

HexField HexFieldList::get(std::size_t index) const {
    if (index >= fields.size()) hvx_core::panic(fmt::format("field {} of a list of {}", index, fields.size()));
    return fields[index];
}

Id link_id(Id view) { return view.with("hexview-link"); }

Colour class_colour(const theme::Colours& c, std::uint8_t colour_class) {
    // Class 7 is also tested by number where row_job and the compact field list underline it, so
    // renumbering must cover those places.
    switch (colour_class) {
    case 1: return c.code_function;
    case 2: return c.code_string;
    case 3: return c.code_key;
    case 4: return c.code_keyword;
    case 5: return c.code_number;
    case 6: return c.good;
    case 7: return c.text_muted;
    default: return c.text_secondary;
    }
}

std::vector<std::uint8_t> colour_classes(std::size_t len, const FieldSource& fields) { return classes_over({0, len}, fields); }

std::optional<std::size_t> field_at(const FieldSource& fields, std::size_t offset) {
    std::optional<std::size_t> best;
    unsigned best_depth = 0;
    for (std::size_t i = 0; i < fields.len(); ++i) {
        const HexField f = fields.get(i);
        if (!f.range || !f.range->contains(offset)) continue;
        // Groups take part too: with a group 0..10 at depth 0 and a field 2..4 at depth 1, offset
        // 3 finds the field and offset 7 the group.
        if (!best || f.depth >= best_depth) {
            best = i;
            best_depth = f.depth;
        }
    }
    return best;
}

HexViewOutput show(Ui& ui, const HexView& v) {
    Context& ctx = ui.ctx();
    const LinkState link = v.link ? read_link(ctx, v.id) : LinkState{};
    Plan plan = plan_of(v, link);
    HexViewOutput out;
    if (v.compact) compact_form(ui, v, plan, out);
    else normal_form(ui, v, plan, out);
    if (v.fields) {
        if (out.hovered_byte) out.hovered_field = field_at(*v.fields, *out.hovered_byte);
        if (out.clicked_byte) out.clicked_field = field_at(*v.fields, *out.clicked_byte);
        if (out.hovered_field) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    // Written only on a change, including to "none" when the pointer leaves, so a still pointer
    // causes no endless repaints. The list's half is put back as read, and the repaint lets a list
    // drawn earlier in the frame catch up.
    if (v.link && link.hex_hovered != out.hovered_field) {
        ctx.memory().put(link_id(v.id), LinkState{link.list_hovered, out.hovered_field});
        ctx.request_repaint();
    }
    return out;
}

}  // namespace tessel_ui::widgets::hexview
