/*
 * Shows one pasted message per frame and lets the user move through its fields. show draws the
 * strips, then the inspector panel with the bytes, then the field list in the space the panel
 * leaves. The choice of message and field lives in the paste state's view fields, which the small
 * accessors wrap. A click or arrow key is stored at the end of show and appears in the next frame,
 * together with a scroll request that is used up once.
 */
#include <opc_ui/decoder/view.hpp>

#include <opc_ui/trace/inspector_rows.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::decoder {
namespace {

using opc_core::codec::DecodedField;
using opc_core::codec::paste::PastedMessage;
using opc_core::codec::paste::PasteState;
using tessel_ui::Ui;
namespace hexview = tessel_ui::widgets::hexview;

// Together with chip_height this makes the 26 by which header_strip steps from row to row.
constexpr float chip_row_gap = 4;
// 6 above the first row of chips and 7 below the last, where the bottom line is drawn.
constexpr float strip_padding = 13;
constexpr float chip_inset = 12;
constexpr float chip_margin = 24;  // the inset on both sides

constexpr std::size_t hex_row_bytes = 16;
constexpr float hex_row_height = 20;
constexpr float hex_padding = 8;
constexpr float hex_min_height = 160;
constexpr float hex_max_height = 520;

using PastedFields = trace::DecodedFields;

// Rounds up to whole rows: 33 bytes need 3 rows, 3 * 20 + 8 = 68 high. Longer messages stop at
// half the window's height, itself kept between 160 and 520, and scroll inside the view.
float hex_height(const Ui& ui, std::size_t length) {
    const float rows = float((length + hex_row_bytes - 1) / hex_row_bytes);
    const float half_window = std::clamp(ui.ctx().viewport().inner_height / 2, hex_min_height, hex_max_height);
    return std::min(rows * hex_row_height + hex_padding, half_window);
}

std::string offset_text(const DecodedField& f) {
    if (f.end > f.start) return fmt::format("{}\u2013{}", f.start, f.end - 1);
    return fmt::format("{}", f.start);
}

// What the inspector shows of the selected message, for one frame.
struct BytesBody {
    // The references point at locals of show and at the paste state, so a body must not outlive
    // the frame that built it.
    const PastedMessage& message;
    std::span<const std::uint8_t> classes;
    const PastedFields& fields;
    // Must be a valid index into the message's fields: bytes_body uses it unchecked, and show
    // drops one that is out of range.
    std::optional<std::size_t> field;
    bool scroll = false;
    tessel_ui::Id hex_id;
};

void bytes_body(Ui& ui, const BytesBody& b, const tessel_ui::theme::Colours& c) {
    // The rows below space themselves; the hex view's lines are exactly 20 points apart.
    ui.set_spacing({0, 0});
    ui.add_space(4);
    trace::byte_legend(ui, c);
    hexview::HexView view;
    view.id = b.hex_id;
    view.bytes = b.message.bytes;
    view.classes = b.classes;
    if (b.field) {
        const DecodedField& f = b.message.decoded.fields[*b.field];
        // Cut to the bytes that exist; a field that occupies none leaves the hex view without a
        // selection.
        const hexview::ByteRange range = hexview::ByteRange{std::size_t(f.start), std::size_t(f.end)}.clamped(b.classes.size());
        if (!range.empty()) view.selection = range;
    }
    view.scroll_to_selection = b.scroll;
    view.max_height = hex_height(ui, b.message.bytes.size());
    hexview::show(ui, view);
    if (b.field) {
        const DecodedField& f = b.message.decoded.fields[*b.field];
        tessel_ui::widgets::section_header(ui, f.name.view(), std::nullopt, false);
        trace::detail_row(ui, "Offset", offset_text(f), true, c);
        if (!f.type_name.view().empty()) trace::detail_row(ui, "Type", f.type_name.view(), true, c);
        if (!f.value_text.empty()) trace::detail_row(ui, "Value", f.value_text, true, c);
    } else {
        trace::note_line(ui, tessel_ui::icons::info, "Click a field to see its bytes.", false, c);
    }
    ui.add_space(16);
}

// Arrow Up and Down move the field selection while no widget holds the keyboard.
std::optional<std::size_t> arrow_move(Ui& ui, std::optional<std::size_t> selected, std::size_t count) {
    // Returns before consuming anything, so the keys stay available to others when there is
    // nothing to select or a widget holds the keyboard.
    if (count == 0 || !tessel_ui::page_keys_free(ui.ctx())) return std::nullopt;
    auto& keys = ui.ctx().keys();
    // Both keys are consumed before the selection is looked at, so a press at the first or last
    // field is used up even though nothing moves.
    const bool up = keys.consume(tessel_ui::mods::none, tessel_ui::Key::Up);
    const bool down = keys.consume(tessel_ui::mods::none, tessel_ui::Key::Down);
    // Without a selection, Down starts at the first field and Up does nothing.
    if (down && !selected) return 0;
    if (up && selected && *selected > 0) return *selected - 1;
    if (down && selected && *selected + 1 < count) return *selected + 1;
    return std::nullopt;
}

}  // namespace

std::size_t selected_message(const PasteState& state) { return state.view_position; }

std::optional<std::size_t> selected_field(const PasteState& state) {
    if (state.view_second == 0) return std::nullopt;
    return state.view_second - 1;
}

bool scroll_requested(const PasteState& state) { return state.view_flag; }

void select_field(PasteState& state, std::optional<std::size_t> field) {
    state.view_second = field ? *field + 1 : 0;
    // Read and cleared by the next show, which brings the field's bytes into view once and then
    // leaves the user free to scroll.
    state.view_flag = true;
}

void select_message(PasteState& state, std::size_t message) {
    state.view_position = message;
    state.view_second = 0;
    state.view_flag = false;
}

// The pointer leads into the state's result, so it holds only until that result is replaced; the
// select functions leave it intact.
const std::vector<PastedMessage>* pasted_messages(const PasteState& state) {
    return std::get_if<std::vector<PastedMessage>>(&state.result);
}

std::string header_title(const PastedMessage& m) {
    if (m.chunks.size() > 1 && m.total_length != m.bytes.size())
        return fmt::format("{} bytes joined from {} pasted", views::format_grouped(double(m.bytes.size()), 0),
                           views::format_grouped(double(m.total_length), 0));
    return fmt::format("{} bytes", views::format_grouped(double(m.bytes.size()), 0));
}

// Fills rows from the left. With widths 100, 90 and 80 in 250, the limit is 226: the first two end
// at 200 and share row 0, the third would end at 290 and opens row 1.
ChipRows chip_rows(std::span<const float> widths, float available_width) {
    ChipRows out;
    float x = 0;
    std::size_t row = 0;
    for (const float w : widths) {
        // The test on x lets a chip wider than the whole strip stay in the row it starts, instead
        // of leaving an empty row before it.
        if (x > 0 && x + w > available_width - chip_margin) {
            ++row;
            x = 0;
        }
        out.row_of.push_back(row);
        x += w + chip_gap;
    }
    out.rows = row + 1;
    return out;
}

float header_height(std::size_t rows) {
    // Zero rows count as one, so the gaps between rows never go negative. One row gives 35, two
    // give 61.
    const float n = float(std::max<std::size_t>(rows, 1));
    return n * chip_height + (n - 1) * chip_row_gap + strip_padding;
}

void show(Ui& ui, PasteState& state, const tessel_ui::theme::Colours& c) {
    const auto* messages = pasted_messages(state);
    // The stored position may lie past the messages, so it is checked before it is used as an
    // index.
    if (!messages || selected_message(state) >= messages->size()) return;
    const PastedMessage& message = (*messages)[selected_message(state)];
    header_strip(ui, message, c);
    message_strip(ui, state, *messages);
    // The message strip may have picked another message.
    const PastedMessage& shown = (*messages)[selected_message(state)];
    error_banner(ui, shown, c);

    const auto& fields = shown.decoded.fields;
    std::optional<std::size_t> field = selected_field(state);
    // Only this frame's copy is dropped; the stored selection stays as it is.
    if (field && *field >= fields.size()) field.reset();
    const bool scroll = scroll_requested(state);
    // Cleared before drawing, because a click or key further down may set it again for the next
    // frame.
    state.view_flag = false;

    const auto kinds = trace::byte_kinds(shown.bytes.size(), fields);
    const auto classes = trace::byte_classes(kinds);
    const PastedFields source(fields);
    // The paste's revision and the message enter the ids of the hex view and the field list, so
    // another paste or message gets fresh ids rather than those of the bytes shown before. The
    // panel's id leaves them out and stays the same.
    const tessel_ui::Id salt = tessel_ui::Id::global(fmt::format("{}/{}", state.revision, selected_message(state)));
    const BytesBody body{shown, classes, source, field, scroll, tessel_ui::Id::global("decoder-hex-lines").with(salt.value())};
    const tessel_ui::Id panel_id = tessel_ui::Id::global("decoder-bytes");
    // The panel comes first because it returns the rectangle left over, in which the field list is
    // drawn.
    const tessel_ui::Rect rest = tessel_ui::widgets::inspector::panel(ui, panel_id, [&](Ui& panel) {
        panel.painter().rect_filled(panel.max_rect(), tessel_ui::Rounding(0), c.panel);
        const std::string count = fmt::format("{}", shown.bytes.size());
        tessel_ui::widgets::inspector::frame(panel, panel_id, {"Bytes", count, std::nullopt},
                                             [&](Ui& inner) { bytes_body(inner, body, c); });
    });

    std::optional<std::size_t> clicked;
    ui.child(rest, [&](Ui& area) {
        hexview::FieldList list;
        list.id = tessel_ui::Id::global("decoder-fields").with(salt.value());
        list.bytes = shown.bytes;
        list.fields = &source;
        list.selected = field;
        clicked = hexview::field_list(area, list).clicked;
    });
    // A click wins over the arrow keys, which are not even read in that frame.
    if (clicked) select_field(state, *clicked);
    else if (const auto moved = arrow_move(ui, field, fields.size())) select_field(state, *moved);
}

}  // namespace opc_ui::decoder
