/*
 * Classifies the bytes of a decoded message and draws the small rows around a hex view. Fields
 * become kinds, kinds become colour classes through byte_class, and the legend uses the same
 * mapping, so its colours match the bytes. The drawing functions follow one pattern: lay the text
 * out, allocate the space it needs, and paint only if that space is visible.
 */
#include <opc_ui/trace/inspector_rows.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/hexview.hpp>

#include <algorithm>
#include <array>

namespace opc_ui::trace {
namespace {

using opc_core::codec::DecodedField;
using opc_core::codec::Section;
using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr float inset = 12;
constexpr float caption_column = 80;
constexpr float min_wrap = 40;
constexpr float row_padding = 4;
constexpr float min_row_height = 23;
constexpr float first_line = 14;  // the caption centres on the value's first line

}  // namespace

// The section is decided first, so a DateTime inside a security header counts as Header, not Time.
// Only fields outside the three header sections reach the checks on name and type.
ByteKind field_kind(const DecodedField& field) {
    switch (field.section) {
    case Section::MessageHeader:
    case Section::SecurityHeader: return ByteKind::Header;
    case Section::SequenceHeader: return ByteKind::Sequence;
    default: break;
    }
    // The type id is the body's first field, at the top level; the decoder names it so.
    if (field.depth == 0 && field.name == std::string_view("TypeId")) return ByteKind::TypeId;
    if (field.type_name == std::string_view("DateTime")) return ByteKind::Time;
    if (field.type_name == std::string_view("StatusCode")) return ByteKind::Status;
    return ByteKind::Plain;
}

// Starts with every byte Plain, so gaps between fields stay Plain. Where leaf fields overlap, the
// later one in the span wins.
std::vector<ByteKind> byte_kinds(std::size_t length, std::span<const DecodedField> fields) {
    std::vector<ByteKind> kinds(length, ByteKind::Plain);
    for (const DecodedField& field : fields) {
        if (field.is_container) continue;
        // The end is cut to the length first and the start then cut to that end, so the range can
        // never be inverted. With 10 bytes, a field 8 to 14 fills 8 and 9, and a field 12 to 14
        // becomes the empty range 10 to 10.
        const std::size_t end = std::size_t(std::min<std::uint64_t>(field.end, length));
        const std::size_t start = std::size_t(std::min<std::uint64_t>(field.start, end));
        std::fill(kinds.begin() + std::ptrdiff_t(start), kinds.begin() + std::ptrdiff_t(end), field_kind(field));
    }
    return kinds;
}

std::vector<std::uint8_t> byte_classes(std::span<const ByteKind> kinds) {
    // Sized up front because the transform writes through a plain iterator and does not grow the
    // vector.
    std::vector<std::uint8_t> out(kinds.size());
    std::transform(kinds.begin(), kinds.end(), out.begin(), byte_class);
    return out;
}

void byte_legend(Ui& ui, const tessel_ui::theme::Colours& colours) {
    // Plain has no entry, as it is the class without a special meaning.
    static constexpr std::array<tessel_ui::widgets::hexview::LegendEntry, 5> entries{{
        {"header", byte_class(ByteKind::Header)},
        {"sequence", byte_class(ByteKind::Sequence)},
        {"TypeId", byte_class(ByteKind::TypeId)},
        {"time", byte_class(ByteKind::Time)},
        {"status", byte_class(ByteKind::Status)},
    }};
    const auto galley = ui.fonts().layout(tessel_ui::widgets::hexview::legend_job(colours, entries));
    ui.horizontal([&](Ui& row) {
        row.add_space(inset);
        const tessel_ui::Response r = row.allocate(galley->size, tessel_ui::Sense::Hover);
        if (r.visible) row.painter().galley(r.rect.min, *galley, colours.text_muted);
    });
    ui.add_space(2);
}

void note_line(Ui& ui, std::string_view icon, std::string_view text, bool error, const tessel_ui::theme::Colours& colours) {
    const tessel_ui::Colour colour = error ? colours.bad : colours.text_muted;
    ui.add_space(6);
    ui.horizontal([&](Ui& row) {
        row.add_space(inset);
        row.set_spacing({6, 0});
        const tessel_ui::Response cell = row.allocate({12, 14}, tessel_ui::Sense::Hover);
        if (cell.visible) row.painter().glyph(cell.rect.centre(), FontId{12, tessel_ui::FontFamily::Icons}, icon, colour);
        // Measured after the icon was allocated, so only the text's share is left: 300 points
        // remaining give 300 - 12 - 4 = 284. The lower bound keeps a very narrow panel from asking
        // for a zero or negative wrap width.
        const float wrap = std::max(min_wrap, row.available_width() - inset - 4);
        const auto galley = row.fonts().layout(TextJob::simple(text, FontId::proportional(11), colour, wrap));
        const tessel_ui::Response label = row.allocate(galley->size, tessel_ui::Sense::Hover, "note-line");
        if (label.visible) row.painter().galley(label.rect.min, *galley, colour);
    }, tessel_ui::CrossAlign::Start);
    // Start alignment keeps the icon beside the first line when the text wraps to several.
    ui.add_space(6);
}

// The value is laid out before the row is allocated, because its wrapped height decides the row's
// height.
void detail_row(Ui& ui, std::string_view caption, std::string_view value, bool monospace, const tessel_ui::theme::Colours& colours) {
    const FontId font = monospace ? FontId::monospace(12) : FontId::proportional(12);
    const float wrap = std::max(min_wrap, ui.available_width() - caption_column - inset);
    const auto shown = ui.fonts().layout(TextJob::simple(value, font, colours.text, wrap));
    // A value 30 points high gives 30 + 8 = 38; one of 15 or less stays at the minimum of 23.
    const float height = std::max(min_row_height, shown->size.y + 2 * row_padding);
    const tessel_ui::Response row = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover, caption);
    // Nothing after this affects the layout, so a row scrolled out of view skips the caption's
    // text layout and all painting.
    if (!row.visible) return;
    const tessel_ui::Painter painter = ui.painter();
    const tessel_ui::Rect r = row.rect;
    // The half point centres the one-point stroke inside the row's top point instead of across its
    // edge.
    painter.hline(r.min.x, r.max.x, r.min.y + 0.5f, tessel_ui::Stroke{1, colours.divider});
    const auto label = ui.fonts().layout(TextJob::simple(caption, FontId::proportional(11), colours.text_secondary));
    // A caption 12 points high is moved down by (14 - 12) / 2 = 1, which lines it up with the
    // value's first line however many lines follow.
    painter.galley({r.min.x + inset, r.min.y + row_padding + (first_line - label->size.y) / 2}, *label, colours.text_secondary);
    painter.galley({r.min.x + caption_column, r.min.y + row_padding}, *shown, colours.text);
}

}  // namespace opc_ui::trace
