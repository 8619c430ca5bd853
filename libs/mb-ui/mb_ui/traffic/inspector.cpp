/*
 * Draws the contents of the inspector for one frame: the outcome, the request and response bytes
 * with their explained fields, and the timing, with a separate row of buttons for the foot. The
 * field rows arrive ready made in `InspectorInput`, so no frame is parsed here. The buttons carry
 * nothing out themselves; `frame_menu` reports what was pressed and the caller acts on it.
 */
#include <mb_ui/traffic/inspector.hpp>

#include <mb_ui/views/view_utils.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/rows.hpp>

#include <fmt/format.h>

namespace mb_ui::traffic {
namespace {

namespace w = tessel_ui::widgets;
namespace icons = tessel_ui::icons;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Ui;

// Draws a hairline on the top edge, the title on the left and, if given, the size on the right.
// The title is also passed to `allocate` to name the row, so sections in one pane should have
// different titles.
void section_header(Ui& ui, std::string_view title, std::optional<std::string> size) {
    const auto& c = ui.colours();
    const auto row = ui.allocate({ui.available_width(), 30}, tessel_ui::Sense::Hover, title);
    const auto painter = ui.painter();
    painter.hline(row.rect.min.x, row.rect.max.x, row.rect.min.y, {1, Colour::rgb(c.dark ? 0x2F3135 : 0xEFF0F3)});
    views::paint_text_at(painter, 0, title, FontId::proportional(11), c.text_secondary, row.rect.min.x + 12, row.rect.centre().y);
    if (size) views::paint_text_at(painter, 2, *size, FontId::proportional(11), c.text_muted, row.rect.max.x - 10, row.rect.centre().y);
}

// Draws the hex view with the field list beneath it. `source` refers to `rows` and the views point
// to `source` and `classes`, so all of them have to live until both widgets have been shown.
void frame_bytes(Ui& ui, std::span<const std::uint8_t> bytes, const std::vector<FieldRow>& rows, bool tcp, std::string_view salt) {
    const FieldRows source(rows);
    const auto classes = frame_classes(bytes, tcp);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        row.vertical([&](Ui& col) {
            w::hexview::HexView view;
            // The salt keeps the request and the response apart, which otherwise would have the
            // same id in one inspector.
            view.id = tessel_ui::Id::global("mb-hex").with(salt);
            view.bytes = bytes;
            view.classes = classes;
            view.fields = &source;
            view.compact = true;
            view.link = true;
            w::hexview::show(col, view);
            col.add_space(6);
            w::hexview::FieldList list;
            // The list takes the id of the hex view, and both set `link`; this is what ties a
            // field to its bytes.
            list.id = view.id;
            list.bytes = bytes;
            list.fields = &source;
            list.compact = true;
            list.link = true;
            w::hexview::field_list(col, list);
        });
    });
}

}  // namespace

// Shows the outcome as an icon and a text. The choice of icons mirrors `result_look` in the frame
// list, including the send icon for a successful broadcast to unit 0, and the two should be
// changed together.
void outcome_chip(Ui& ui, const mb_engine::FrameRecord& frame) {
    const auto& c = ui.colours();
    const auto [glyph, colour] = std::visit(
        [&](const auto& o) -> std::pair<std::string_view, Colour> {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Ok>)
                return frame.unit != 0 ? std::pair{icons::check_circle_2, c.good} : std::pair{icons::send, c.text_muted};
            else if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Exception>) return {icons::alert_triangle, c.warn};
            else if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Timeout>) return {icons::timer, c.bad};
            else return {icons::x_circle, c.bad};
        },
        frame.outcome.value);
    // `result_text` appends, so it is given a fresh string.
    std::string text;
    fmt::result_text(frame.outcome, frame.unit != 0, text);
    const auto row = ui.allocate({ui.available_width(), 20}, tessel_ui::Sense::Hover, "traffic-outcome");
    const auto painter = ui.painter();
    const float y = row.rect.centre().y;
    // The icon is centred in a slot 12 wide behind a margin of 12, hence the extra 6; the text
    // starts 5 after that slot.
    views::paint_text_at(painter, 1, glyph, FontId{12, tessel_ui::FontFamily::Icons}, colour, row.rect.min.x + 12 + 6, y);
    views::paint_text_at(painter, 0, text, FontId::proportional(12), c.text, row.rect.min.x + 12 + 12 + 5, y);
}

void inspector_body(Ui& ui, const InspectorInput& in) {
    const auto& c = ui.colours();
    const auto& f = in.frame;
    const bool tcp = in.layout == fmt::Layout::Mbap;
    ui.add_space(4);
    outcome_chip(ui, f);
    ui.add_space(6);
    section_header(ui, "Request", ::fmt::format("{} bytes", f.request.size()));
    frame_bytes(ui, f.request, in.request_rows, tcp, "req");
    ui.add_space(6);
    // Both conditions are needed: an empty response has no bytes to show, and `reply_rows` is
    // dereferenced in the other branch. The section keeps its title but gets no size, and a note
    // explains why there is no reply.
    if (f.response.empty() || !in.reply_rows) {
        section_header(ui, "Response", std::nullopt);
        ui.horizontal([&](Ui& row) {
            row.add_space(12);
            views::wrapped_note(row, no_reply_note(f), c, row.available_width() - 24);
        });
    } else {
        section_header(ui, "Response", ::fmt::format("{} bytes", f.response.size()));
        frame_bytes(ui, f.response, *in.reply_rows, tcp, "resp");
    }
    ui.add_space(6);
    section_header(ui, "Timing", std::nullopt);
    for (const auto& row : timing_rows(f, in.timing)) {
        // Tones other than Error and Muted take the colour of numbers.
        const Colour colour = row.tone == RowTone::Error ? c.bad : row.tone == RowTone::Muted ? c.text_muted : c.code_number;
        // An empty note is passed as no note at all. The view refers to `row.note`, which lives
        // until the end of this pass of the loop.
        w::value_row(ui, 0, row.key, row.value, colour,
                     row.note.empty() ? std::nullopt : std::optional<std::string_view>(row.note));
    }
    ui.add_space(16);
}

// Both flags stay false unless a button is pressed during this draw, so the result must be used at
// once.
FrameMenuOutput frame_menu(Ui& ui, bool has_reply) {
    FrameMenuOutput out;
    ui.horizontal([&](Ui& row) {
        w::ButtonSpec copy;
        copy.icon = icons::copy;
        copy.label = "Copy frames";
        copy.small = true;
        copy.icon_size = 12;
        if (w::button(row, copy).clicked_or_activated()) out.copy = true;
        // Without a reply there is nothing to decode, so the second button is left out rather than
        // disabled. Its spec starts as a copy of the first to keep the two at the same size.
        if (has_reply) {
            row.add_space(6);
            w::ButtonSpec decode = copy;
            decode.icon = icons::binary;
            decode.label = "Open in decoder";
            if (w::button(row, decode).clicked_or_activated()) out.decode = true;
        }
    });
    return out;
}

}  // namespace mb_ui::traffic
