/*
 * Lays out and draws the views' two kinds of notice. `show_callout` takes the look of a use from
 * the table, `framed_callout` adds margins, fill and bottom line, and `callout` inside it places
 * the glyph, the paragraph and the extra area. `notice_callout` goes its own way: it lays out its
 * paragraph first, then allocates a row of that height and paints the panel into it. Heights
 * follow from the wrapped text, so in both kinds the background is sized after the layout.
 */
#include <opc_ui/views/callout.hpp>

#include <opc_ui/views/frames.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace opc_ui::views {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::Rect;

constexpr float frame_left = 12;
constexpr float frame_right = 8;
constexpr float frame_y = 4;
constexpr float min_height = 28;
constexpr float square = 14;
constexpr float text_spacing = 8;   // between the glyph's square and the paragraph
constexpr float title_gap = 4;      // between the title and the body
constexpr float extra_spacing = 6;  // between the text block and the extra area
// Puts a stacked extra area in line with the paragraph's left edge, 14 + 8 = 22 in.
constexpr float narrow_indent = square + text_spacing;
constexpr float narrow_extra_height = 28;
constexpr float text_size = 12;
constexpr float tint = 0.09f;

// Title and body form one job, so the body runs on after the title and the two wrap as one
// paragraph. The gap before the body is dropped when there is no title, and a width below zero
// counts as 0.
tessel_ui::TextJob paragraph(const CalloutSpec& spec, const tessel_ui::theme::Colours& c, float width) {
    tessel_ui::TextJob job;
    if (!spec.title.empty())
        job.append(spec.title, 0, tessel_ui::TextFormat::simple(FontId{text_size, FontFamily::InterSemibold}, c.text));
    job.append(spec.body, spec.title.empty() ? 0 : title_gap,
               tessel_ui::TextFormat::simple(FontId::proportional(text_size), c.text_secondary));
    job.wrap.max_width = std::max(width, 0.0f);
    return job;
}

// The glyph's square and the wrapped paragraph beside it, from `at`; returns the block's height.
float text_block(tessel_ui::Ui& ui, const CalloutSpec& spec, ImVec2 at, float width) {
    const auto& c = ui.colours();
    // `width` covers the glyph's column too: of 460, the paragraph gets 460 - 14 - 8 = 438.
    const auto galley = ui.fonts().layout(paragraph(spec, c, width - square - text_spacing));
    const float height = std::max(square, galley->size.y);
    const tessel_ui::Painter painter = ui.painter();
    // The square sits on the paragraph's first row.
    const float first_row = galley->rows.empty() ? square : galley->rows.front().height;
    // Centres the glyph on the first row, or on its own 14 when that row is lower: a row of 18
    // puts the centre 9 below the top, a row of 12 puts it 7 below.
    const ImVec2 centre{at.x + square / 2, at.y + std::max(square, first_row) / 2};
    painter.glyph(centre, FontId{square, FontFamily::Icons}, callout_glyph(spec.kind), spec.glyph_colour);
    painter.galley({at.x + square + text_spacing, at.y}, *galley, c.text_secondary);
    return height;
}

// Draws the extra area into `area`; returns the size it took (zero when it drew nothing).
ImVec2 extra_area(tessel_ui::Ui& ui, const CalloutExtra& extra, const Rect& area, bool from_right) {
    // Stays zero unless `extra` draws something; `callout` reads a zero size as "no extra area"
    // and then leaves out its spacing.
    ImVec2 used{0, 0};
    if (!extra) return used;
    ui.child(area, ui.make_id("callout-extra"), [&](tessel_ui::Ui& inner) {
        const auto draw = [&](tessel_ui::Ui& row) {
            // The size is taken after `extra` has run and from the row it drew in, because `area`
            // is only the room on offer, not what was used.
            extra(row);
            used = row.min_rect().size();
        };
        if (from_right) inner.right_to_left(draw);
        else inner.horizontal(draw);
    });
    return used;
}

}  // namespace

std::string_view callout_glyph(CalloutKind kind) {
    switch (kind) {
    case CalloutKind::Warning: return tessel_ui::icons::alert_triangle;
    case CalloutKind::Error: return tessel_ui::icons::x_circle;
    // Info shares the return after the switch, so a value outside the enumeration gets the info
    // glyph as well.
    case CalloutKind::Info: break;
    }
    return tessel_ui::icons::info;
}

Rect callout(tessel_ui::Ui& ui, const CalloutSpec& spec) {
    // Both side margins come off here although `framed_callout` draws them, so the spec must carry
    // the full width: 500 available leaves 480 for the content.
    const float width = std::max(0.0f, spec.available_width - frame_left - frame_right);
    const ImVec2 at = ui.cursor();
    float height = 0;
    // The limit is compared with the width before the margins come off: 480 available is still
    // wide, with 460 inside.
    if (spec.available_width >= callout_wide_from) {
        // The extra area is laid out first, at the row's right end, so the text knows what is left.
        const ImVec2 extra = extra_area(ui, spec.extra, Rect(at, {at.x + width, at.y + min_height}), true);
        // With 460 inside and a button 90 wide, the text block gets 460 - 90 - 6 = 364. Without an
        // extra area it keeps the whole width.
        const float text_width = extra.x > 0 ? width - extra.x - extra_spacing : width;
        height = std::max(text_block(ui, spec, at, text_width), extra.y);
    } else {
        // The order is the reverse of the wide case: the text comes first, because its height
        // decides where the extra area starts.
        height = text_block(ui, spec, at, width);
        const Rect below({at.x + narrow_indent, at.y + height + extra_spacing},
                         {at.x + width, at.y + height + extra_spacing + narrow_extra_height});
        // The extra area counts as a fixed row of 28, whatever height it drew: a text 40 high with
        // a button below makes 40 + 6 + 28 = 74, and without one stays 40.
        if (extra_area(ui, spec.extra, below, false).y > 0) height += extra_spacing + narrow_extra_height;
    }
    // The minimum is applied before the rounding, and the cursor moves by the same rounded size
    // that is returned, so the caller's frame agrees with the layout.
    const Rect used(at, {at.x + to_32nds(width), at.y + to_32nds(std::max(height, min_height))});
    ui.advance(used.size());
    return used;
}

void framed_callout(tessel_ui::Ui& ui, CalloutSpec spec, bool tinted) {
    const auto& c = ui.colours();
    // Replaces whatever width the caller set. It has to be read before the row opens and takes its
    // left margin, since `callout` subtracts both margins itself.
    spec.available_width = ui.available_width();
    // Opened before the content is drawn, so that the fill, whose height is known only afterwards,
    // still lies behind the glyph and the text.
    tessel_ui::widgets::ShapeSlot slot(ui);
    const ImVec2 top = ui.cursor();
    ui.add_space(frame_y);
    Rect inner;
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.add_space(frame_left);
        inner = callout(row, spec);
        row.add_space(frame_right);
    });
    ui.add_space(frame_y);
    // The bottom comes from the region `callout` returned, so the frame grows with the text; the
    // lowest callout of 28 makes a frame of 4 + 28 + 4 = 36.
    const Rect frame(top, {top.x + spec.available_width, inner.max.y + frame_y});
    slot.close([&] {
        if (tinted) ui.painter().rect_filled(frame, 0, tessel_ui::chrome::mix(spec.glyph_colour, c.panel, tint));
    });
    // The painter puts the line on the centre of a device pixel row.
    ui.painter().hline(frame.min.x, frame.max.x, frame.max.y - 0.5f, tessel_ui::Stroke{1, c.border});
    tessel_ui::Response recorded;
    recorded.rect = frame;
    ui.ctx().record("callout", recorded);
}

namespace {

// The rows must stand in the order of the `CalloutUse` enumerators, because `callout_use` takes
// the enumerator's number as the index: QueueOverflow is 4 and gets the fifth row. A use added in
// the middle needs its row at the same place, and the array's size raised with it.
constexpr std::array<CalloutUseRow, 7> uses{{
    {CalloutUse::ItemsNotGood, CalloutKind::Warning, CalloutTone::Warn, true, "{} of {} items are not Good.",
     "{}. Their values are shown but never as plain numbers."},
    {CalloutUse::PublishingPaused, CalloutKind::Info, CalloutTone::Info, false, "Publishing is paused.",
     "The items keep sampling on the server; nothing is published until you resume."},
    {CalloutUse::ConnectionEnded, CalloutKind::Info, CalloutTone::Info, false, "The connection ended.",
     "These are the last numbers the session had."},
    {CalloutUse::IntervalRevised, CalloutKind::Info, CalloutTone::Info, false,
     "Publishing interval revised: {} \u2192 {}.", "{}"},
    {CalloutUse::QueueOverflow, CalloutKind::Warning, CalloutTone::Warn, true, "{} overflows its queue.",
     "Sampled every {}, published every {}: {} {} for a queue of {}. The oldest is discarded and the next value "
     "carries the Overflow bit (0x0080)."},
    {CalloutUse::MixedUnits, CalloutKind::Info, CalloutTone::Info, false, "Mixed units",
     "({}) share one axis. Pick items with one unit for a readable scale."},
    {CalloutUse::ServerClockOff, CalloutKind::Info, CalloutTone::Info, false, "The server clock is {} s {} this computer.",
     "Fine for data; certificate checks and HistoryRead time ranges use the server's clock, so a skew of minutes "
     "breaks them."},
}};

}  // namespace

std::span<const CalloutUseRow> callout_uses() { return uses; }

// `use` must be one of the enumerators, since its number is used directly as the index.
const CalloutUseRow& callout_use(CalloutUse use) { return uses[static_cast<std::size_t>(use)]; }

void show_callout(tessel_ui::Ui& ui, CalloutUse use, std::string_view title, std::string_view body,
                  const CalloutExtra& extra) {
    // Only the look is taken from the row. Its title and body may hold "{}" patterns, so the
    // caller passes the finished texts.
    const CalloutUseRow& row = callout_use(use);
    const auto& c = ui.colours();
    CalloutSpec spec;
    spec.kind = row.kind;
    spec.glyph_colour = row.tone == CalloutTone::Warn ? c.warn : c.link;
    // The spec only views both texts, so they must live until this call returns.
    spec.title = title;
    spec.body = body;
    spec.extra = extra;
    framed_callout(ui, std::move(spec), row.tinted);
}

namespace {

constexpr float body_size = 12;
constexpr float code_size = 11.5f;
constexpr float icon_size = 14;
const ImVec2 icon_cell{14, 18};
constexpr float icon_gap = 8;
constexpr float inner_x = 10;
constexpr float inner_y = 8;
constexpr float outer_x = 12;
constexpr float outer_top = 4;
constexpr float outer_bottom = 10;
constexpr float rounding = 6;

tessel_ui::TextFormat format_of(SegmentStyle style, tessel_ui::Colour body, tessel_ui::Colour code, tessel_ui::Colour muted) {
    switch (style) {
    case SegmentStyle::Body: return tessel_ui::TextFormat::simple(FontId::proportional(body_size), body);
    case SegmentStyle::Code: return tessel_ui::TextFormat::simple(FontId::monospace(code_size), code);
    case SegmentStyle::Emphasis: return tessel_ui::TextFormat::simple(FontId{body_size, FontFamily::InterMedium}, code);
    // Muted code takes the last return, which also gives the function a result for a value outside
    // the enumeration.
    case SegmentStyle::MutedCode: break;
    }
    return tessel_ui::TextFormat::simple(FontId::monospace(code_size), muted);
}

}  // namespace

tessel_ui::TextJob segments_job(std::span<const TextSegment> segments, tessel_ui::Colour body, tessel_ui::Colour code,
                                tessel_ui::Colour muted) {
    tessel_ui::TextJob job;
    // No space is added between segments, so a blank between two pieces has to be part of one of
    // their texts.
    for (const TextSegment& s : segments) job.append(s.text, 0, format_of(s.style, body, code, muted));
    return job;
}

void notice_callout(tessel_ui::Ui& ui, std::string_view icon, std::span<const TextSegment> segments) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const float outer_width = std::max(0.0f, ui.available_width() - 2 * outer_x);
    // With 400 available the panel is 400 - 24 = 376 wide and the text 376 - 20 - 14 - 8 = 334.
    // Both widths stop at 0 in a very narrow ui.
    const float text_width = std::max(0.0f, outer_width - 2 * inner_x - icon_cell.x - icon_gap);
    tessel_ui::TextJob job = segments_job(segments, c.text_secondary, c.text, c.text_muted);
    job.wrap.max_width = text_width;
    const auto galley = ui.fonts().layout(job);
    // The glyph's cell sets the least height: a paragraph of one low row still makes a panel of 18
    // + 16 = 34.
    const float height = std::max(icon_cell.y, galley->size.y) + 2 * inner_y;

    ui.add_space(outer_top);
    // The row takes the full width, so the side margins belong to it; the panel is then cut out of
    // it.
    const tessel_ui::Response row = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover);
    const tessel_ui::Rect panel({row.rect.min.x + outer_x, row.rect.min.y}, {row.rect.min.x + outer_x + outer_width, row.rect.max.y});
    tessel_ui::Response recorded = row;
    // The record names the visible panel and not the wider row around it.
    recorded.rect = panel;
    ui.ctx().record("notice-callout", recorded);
    ui.add_space(outer_bottom);
    // The space is allocated and the record made before this return, so a panel scrolled out of
    // view keeps its height in the layout and only the painting is skipped.
    if (!ui.is_rect_visible(panel)) return;
    const tessel_ui::Painter p = ui.painter();
    p.rect_filled(panel, tessel_ui::Rounding(rounding), c.surface);
    const ImVec2 cell{panel.min.x + inner_x, panel.min.y + inner_y};
    p.glyph({cell.x + icon_cell.x / 2, cell.y + icon_cell.y / 2}, FontId{icon_size, FontFamily::Icons}, icon, c.text_muted);
    p.galley({cell.x + icon_cell.x + icon_gap, cell.y}, *galley, c.text_secondary);
}

}  // namespace opc_ui::views
