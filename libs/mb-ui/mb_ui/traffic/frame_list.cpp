/*
 * Paints the logged frames of one connection as a grid under a header row, with an inspector panel
 * for the shown frame. `frame_list` copies the connection under the engine's lock, and `draw_list`
 * then works from that copy: it refreshes the listed rows, fills the inspector cache, draws the
 * panel and gives the grid the space left over. The rows are positions in the copied ring, while
 * the selection is kept as a frame's `seq`. A click is stored after the panel has been drawn, so
 * the inspector follows it on the next draw. A wish to decode a reply is parked in
 * `state.hand_over` until `take_hand_over` passes it to the sink.
 */
#include <mb_ui/traffic/frame_list.hpp>

#include <mb_ui/views/serial_adapter.hpp>
#include <mb_ui/views/view_utils.hpp>
#include <mb_ui/traffic/inspector.hpp>
#include <mb_ui/traffic/list_model.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/fields.hpp>
#include <mb_ui/views/widgets.hpp>

#include <mb_core/pdu.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/grid.hpp>
#include <tessel_ui/widgets/inspector.hpp>

#include <fmt/format.h>


namespace mb_ui::traffic {
namespace {

namespace w = tessel_ui::widgets;
namespace icons = tessel_ui::icons;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Ui;

// Lays the text out without painting it, so that the header can measure its parts before choosing
// which ones fit. The job's last argument is left at its default, as only the width is used.
float text_width(Ui& ui, std::string_view text, FontId font) {
    return ui.fonts().layout(tessel_ui::TextJob::simple(text, font, {}))->size.x;
}

// The header row: the count, the error summary, " · newest first", the pause mark and the legend,
// the optional parts dropped by width.
void header_row(Ui& ui, const TrafficState& state, std::size_t total, std::optional<std::uint8_t> fixed_unit,
                fmt::Layout layout, const ListPalette& p) {
    const auto row = ui.allocate({ui.available_width(), 32}, tessel_ui::Sense::Hover, "traffic-head");
    const auto painter = ui.painter();
    const FontId font = FontId::proportional(12);
    const FontId mono = FontId::monospace(11);
    const FontId small = FontId::proportional(11);
    const std::string count = hvx_core::thousands::grouped(state.rows.size());
    const std::string frames = fixed_unit ? ::fmt::format(" frames for unit {}", *fixed_unit) : std::string(" frames");
    // `total` counts the frames kept for the connection, while the leading count is of the listed
    // rows. With 3 errors among 1200 frames the summary is "3 errors" followed by " in " and the
    // grouped total; without errors it is the grouped total and " kept".
    const std::string first = state.errors ? ::fmt::format("{} errors", state.errors) : hvx_core::thousands::grouped(total) + " kept";
    const std::string second = state.errors ? " in " + hvx_core::thousands::grouped(total) : std::string();
    const std::string_view newest = " \u00b7 newest first";
    struct Run {
        std::string text;
        FontId font;
        Colour colour;
    };
    // The legend shows the names of the byte groups in the colours the hex cells use, so it
    // depends on the layout: MBAP for TCP, otherwise unit, function and CRC.
    std::vector<Run> legend;
    if (layout == fmt::Layout::Mbap) legend = {{"MBAP", mono, p.mbap}, {" header", small, p.muted}};
    else
        legend = {{"unit", mono, p.unit}, {" \u00b7 ", small, p.muted}, {"function", mono, p.function},
                  {" \u00b7 ", small, p.muted}, {"CRC", mono, p.muted}, {" low byte first", small, p.muted}};
    float legend_width = 0;
    for (const auto& run : legend) legend_width += text_width(ui, run.text, run.font);
    const FontId bold{12, tessel_ui::FontFamily::InterSemibold};
    const float count_width = text_width(ui, count, bold) + text_width(ui, frames, font);
    // A gap of 12, an icon of 12 and the word. These figures must agree with the steps `x` takes
    // where the pause mark is painted below, or the fit is worked out for the wrong width.
    const float paused_width = state.paused ? 12 + 12 + text_width(ui, " paused", font) : 0;
    const auto fit = fit_header(row.rect.width(), count_width, paused_width,
                                text_width(ui, first, font) + text_width(ui, second, font), text_width(ui, newest, font), legend_width);
    const float y = row.rect.centre().y;
    float x = row.rect.min.x + 12;
    // Paints one text at `x` and moves `x` to its right edge, so the order of the `put` calls is
    // the order on screen. Gaps are added to `x` by hand between calls.
    const auto put = [&](std::string_view text, FontId f, Colour c) { x = views::paint_text_at(painter, 0, text, f, c, x, y).max.x; };
    put(count, bold, p.text);
    put(frames, font, p.text);
    if (fit.errors) {
        x += 12;
        put(first, font, state.errors ? p.amber : p.secondary);
        if (!second.empty()) put(second, font, p.secondary);
    }
    if (fit.newest_first) put(newest, font, p.secondary);
    if (state.paused) {
        x += 12;
        // The icon is centred on `x + 6`, the middle of a slot 12 wide, and does not move `x`
        // itself; the slot is added afterwards.
        views::paint_text_at(painter, 1, icons::pause, FontId{12, tessel_ui::FontFamily::Icons}, p.amber, x + 6, y);
        x += 12;
        put(" paused", font, p.amber);
    }
    if (fit.legend) {
        // The legend is aligned to the right, so it starts at its measured width plus a margin of
        // 12 from the edge and has its own running position `lx`.
        float lx = row.rect.max.x - 12 - legend_width;
        for (const auto& run : legend) {
            const auto r = views::paint_text_at(painter, 0, run.text, run.font, run.colour, lx, y);
            // The underline is chosen by the text of the run, so renaming the "CRC" entry of the
            // legend without changing this test would lose it.
            if (run.text == "CRC") painter.hline(r.min.x, r.max.x, r.max.y, {1, p.crc_underline});
            lx = r.max.x;
        }
    }
}

// Joins the texts of the runs [from, to) with single blanks and drops their colours, since a grid
// cell takes one colour for its text and one for its suffix. `to` must not exceed `runs.size()`.
std::string cell_hex(const std::vector<HexRun>& runs, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (!out.empty()) out += ' ';
        out += runs[i].text;
    }
    return out;
}

// The hex cell as the grid draws it: the header bytes in their colour, the rest after them.
void fill_hex(w::grid::GridCell& cell, std::span<const std::uint8_t> bytes, fmt::Layout layout, const ListPalette& p) {
    const auto runs = hex_cell(bytes, layout, p.hex());
    // The first 7 runs form the MBAP header, the first one the RTU unit address. The minimum
    // covers frames shorter than their header, which then get no suffix. For the RTU runs 01, 03,
    // 00 the text becomes "01" and the suffix " 03 00".
    const std::size_t head = std::min<std::size_t>(runs.size(), layout == fmt::Layout::Mbap ? 7 : 1);
    cell.text = cell_hex(runs, 0, head);
    cell.text_colour = layout == fmt::Layout::Mbap ? p.mbap : p.unit;
    if (head < runs.size()) {
        cell.suffix = " " + cell_hex(runs, head, runs.size());
        cell.suffix_colour = p.secondary;
    }
}

struct ResultLook {
    std::string_view glyph;
    Colour colour;
};
// Picks the icon and colour of the result column. `outcome_chip` in the inspector makes the same
// choice with the theme's colours, so a change here belongs there too.
ResultLook result_look(const mb_engine::FrameRecord& f, const ListPalette& p) {
    return std::visit(
        [&](const auto& o) -> ResultLook {
            using T = std::decay_t<decltype(o)>;
            // A successful frame to unit 0 is a broadcast that no device answers, so it gets the
            // muted send icon instead of the green tick. The last branch takes all outcomes not
            // named here, including a CRC mismatch, and a newly added outcome would land there as
            // a red cross.
            if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Ok>)
                return f.unit != 0 ? ResultLook{icons::check_circle_2, p.green} : ResultLook{icons::send, p.muted};
            else if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Exception>) return {icons::alert_triangle, p.amber};
            else if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Timeout>) return {icons::timer, p.red};
            else return {icons::x_circle, p.red};
        },
        f.outcome.value);
}

// Fills one grid cell. The case numbers are positions in the list of `columns()`, so inserting or
// moving a column there means renumbering here; `default` serves the result column, the ninth. The
// summary and result texts are appended to `cell.text`, which therefore has to arrive empty.
void fill_cell(w::grid::GridCell& cell, std::size_t column, const mb_engine::FrameRecord& f,
               const mb_engine::model::ConnectionModel& c, fmt::Layout layout, mb_core::Notation notation,
               std::int64_t offset, const ListPalette& p) {
    // Unit 0 is the Modbus broadcast address. It changes the wording of the summary, the empty
    // response and the result.
    const bool reply_expected = f.unit != 0;
    switch (column) {
        case 0:
            // `offset` carries the engine's clock over to local microseconds since 1970, the form
            // `time_of_day` expects.
            cell.text = fmt::time_of_day(std::int64_t(f.start_us) + offset);
            cell.text_colour = p.mbap;
            if (!is_ok(f)) cell.leading = w::grid::CellGlyph{std::string(icons::x_circle), p.red};
            break;
        case 1:
            cell.text = ::fmt::format("{}", f.unit);
            cell.text_colour = p.number;
            break;
        case 2: {
            // Clearing bit 0x80 shows an exception code as its function: 0x83 becomes 3 and is
            // shown as "03 Read HR".
            const std::uint8_t code = f.fc & 0x7F;
            const auto name = fmt::short_function_name(code);
            // The blank after the number is added just when a name follows, because the suffix is
            // drawn directly behind the text.
            cell.text = name.empty() ? ::fmt::format("{:02}", code) : ::fmt::format("{:02} ", code);
            cell.text_colour = p.number;
            if (!name.empty()) {
                cell.suffix = std::string(name);
                cell.suffix_colour = p.muted;
            }
            break;
        }
        case 3:
            fmt::request_summary(f.request, reply_expected, layout, notation, unit_map(c, f.unit), cell.text);
            cell.text_colour = p.text;
            cell.font = 2;
            break;
        case 4: fill_hex(cell, f.request, layout, p); break;
        case 5:
            // An empty response is told apart by the unit: for a broadcast it is normal, for other
            // units the reply is absent.
            if (f.response.empty()) {
                cell.text = reply_expected ? "no reply" : "no reply expected";
                cell.text_colour = p.muted;
            } else fill_hex(cell, f.response, layout, p);
            break;
        case 6:
            cell.text = ::fmt::format("{} \u2192 {}", f.request.size(), f.response.size());
            cell.text_colour = p.number;
            break;
        case 7:
            // The comparison comes first so that an end before the start gives 0.0 and not the
            // result of a subtraction below zero. Microseconds become milliseconds with one
            // decimal: 12345 is shown as 12.3.
            cell.text = ::fmt::format("{:.1f}", double(f.end_us > f.start_us ? f.end_us - f.start_us : 0) / 1000.0);
            cell.text_colour = p.number;
            break;
        default: {
            fmt::result_text(f.outcome, reply_expected, cell.text);
            cell.text_colour = p.text;
            const auto look = result_look(f, p);
            cell.leading = w::grid::CellGlyph{std::string(look.glyph), look.colour};
            break;
        }
    }
}

// The columns are built once and handed out by reference on each draw. Their order fixes the
// column numbers that `fill_cell` switches on.
const std::vector<w::GridColumn>& columns() {
    static const std::vector<w::GridColumn> list{
        {"time", std::nullopt, 124, false, false},         {"unit", std::nullopt, 52, true, false},
        {"FC", std::nullopt, 100, false, false},           {"summary", std::nullopt, 190, false, true},
        {"request", std::string("hex"), 196, false, false}, {"response", std::string("hex"), 196, false, false},
        {"bytes", std::nullopt, 78, true, false},          {"ms", std::nullopt, 62, true, false},
        {"result", std::nullopt, 220, false, false}};
    return list;
}

// The shown frame: the selected one while it is listed, else the newest listed one.
std::size_t shown_row(const TrafficState& state, const Ring& ring) {
    // The selection is looked up by `seq`, since a frame's position changes as the ring moves on.
    // If the selected frame is filtered out or gone, row 0 is shown but the selection is kept, so
    // the frame is shown again once it is listed. The caller must make sure the list is not empty,
    // as 0 is returned for that too.
    if (state.selected)
        for (std::size_t i = 0; i < state.rows.size(); ++i)
            if (state.rows[i] < ring.size() && ring[state.rows[i]].seq == *state.selected) return i;
    return 0;
}

// Explains the shown frame's bytes field by field and keeps the result in `state.inspector`, which
// is always set on return.
void refresh_inspector(TrafficState& state, const mb_engine::FrameRecord& f, const mb_engine::model::ConnectionModel& c,
                       fmt::Layout layout, mb_core::Notation notation) {
    // The frame's `seq` and the notation are the key of the cache. While both stay the same the
    // rows are reused, which spares parsing the frame on each draw.
    if (state.inspector && state.inspector->stamp == f.seq && state.inspector->notation == notation) return;
    const bool tcp = layout == fmt::Layout::Mbap;
    const auto* map = unit_map(c, f.unit);
    // The parsed request gives the reply its start address, as a read reply carries register
    // values without saying where they begin. If the request cannot be parsed this stays empty and
    // a null pointer is passed on.
    std::optional<mb_core::pdu::Request> request;
    if (const auto pdu = request_pdu(f.request, layout); !pdu.empty())
        if (auto parsed = mb_core::pdu::parse_request(pdu)) request = std::move(*parsed);
    InspectorCache cache;
    cache.stamp = f.seq;
    cache.notation = notation;
    cache.request_rows = fields::breakdown(f.request, tcp, nullptr, map, notation);
    // Without a response `reply_rows` stays unset, and the inspector then shows a note in place of
    // the bytes.
    if (!f.response.empty()) cache.reply_rows = fields::breakdown(f.response, tcp, request ? &*request : nullptr, map, notation);
    state.inspector = std::move(cache);
}

// The list and its inspector, drawn from the copy of the connection; what the user asked of the
// shown frame comes back in `acted`, `copy` and `decode`.
void draw_list(Ui& ui, plugin::ViewCtx& view, std::string_view connection, std::optional<std::uint8_t> fixed_unit, TrafficState& state,
               const ListPalette& p, bool& copy, bool& decode, std::optional<mb_engine::FrameRecord>& acted) {
    const auto& c = state.copy.connection;
    // The offset is computed on the first draw and kept in the state, so the times of frames
    // already listed do not shift between draws.
    if (!state.local_offset_us)
        state.local_offset_us = views::local_micros_since(std::int64_t(mb_engine::shared::engine_now_us()));
    forget_renumbered(state, c);
    // The rows have to be refreshed before the header is drawn, because it shows their count.
    refresh_rows(state, c, state.copy.version, page_filter(state, fixed_unit), fixed_unit);
    header_row(ui, state, c.frames.size(), fixed_unit, frame_layout(c.profile), p);
    // An empty ring and a filter that matches nothing get different notices. The return also
    // guards the code below, which indexes the rows without a further test.
    if (state.rows.empty()) {
        if (c.frames.empty())
            views::empty_notice(ui, icons::arrow_left_right, "No frames yet", "Frames appear here as the scheduler polls.");
        else views::empty_notice(ui, icons::arrow_left_right, "No frame matches", "Clear the filters or turn off Errors only.");
        return;
    }
    const std::size_t shown = shown_row(state, c.frames);
    const auto& frame = c.frames[std::min<std::size_t>(state.rows[shown], c.frames.size() - 1)];
    // The layout is taken from the frame together with the profile, whereas the header's legend
    // goes by the profile alone. The cells of the grid do the same for each row.
    const auto layout = frame_layout(c.profile, frame);
    refresh_inspector(state, frame, c, layout, view.notation());
    const auto panel_id = tessel_ui::Id::global("traffic-insp");
    const std::string subtitle = ::fmt::format("#{} \u00b7 unit {} \u00b7 {}", frame.seq, frame.unit,
                                               fmt::time_of_day(std::int64_t(frame.start_us) + *state.local_offset_us));
    const tessel_ui::Rect area(ui.cursor(), ui.max_rect().max);
    // The panel is drawn first, since it returns the rectangle that is left for the grid.
    ui.child(area, [&](Ui& below) {
        const auto rest = w::inspector::panel(below, panel_id, [&](Ui& pane) {
            // `state.inspector` is read without a test because `refresh_inspector` has just filled
            // it. The reply rows go in as a pointer, null when there was no response.
            InspectorInput in{frame, state.inspector->request_rows, state.inspector->reply_rows ? &*state.inspector->reply_rows : nullptr,
                              layout, LinkTiming{layout == fmt::Layout::Rtu ? frame_line(c.profile) : std::nullopt,
                                                 c.profile.inter_frame_us, c.profile.timeout_ms}};
            w::inspector::frame(pane, panel_id, {"Frame", std::string_view(subtitle), std::nullopt},
                                [&](Ui& body) { inspector_body(body, in); },
                                [&](Ui& foot) {
                                    const auto asked = frame_menu(foot, !frame.response.empty());
                                    copy = asked.copy;
                                    decode = asked.decode;
                                });
        });
        w::GridOutput out;
        // The whole connection uses 0 and a fixed unit its number plus one, so unit 0 gives 1 and
        // unit 17 gives 18. Without the added one, the list of unit 0 would share its grid id with
        // that of the whole connection.
        const auto id = views::grid_id("traffic-list", connection, fixed_unit.value_or(0) + (fixed_unit ? 1 : 0));
        below.child(rest, [&](Ui& grid) {
            out = w::grid::show(grid, id, id.with("scroll"), columns(), state.rows.size(), shown, std::nullopt, false,
                                [&](std::size_t row, std::size_t column, w::grid::GridCell& cell) {
                                    const auto position = state.rows[row];
                                    // A position outside the copied ring leaves the cell blank
                                    // instead of reading past the end.
                                    if (position >= c.frames.size()) return;
                                    const auto& f = c.frames[position];
                                    fill_cell(cell, column, f, c, frame_layout(c.profile, f), view.notation(),
                                              *state.local_offset_us, p);
                                });
        });
        // Both the clicked row and its ring position are checked before use. The `seq` is stored
        // rather than the row number, which would point to another frame as soon as a newer one is
        // listed.
        if (out.clicked && *out.clicked < state.rows.size() && state.rows[*out.clicked] < c.frames.size())
            state.selected = c.frames[state.rows[*out.clicked]].seq;
    });
    // `frame` refers into the copied connection, so the caller gets a frame of its own to work
    // with after this function returns.
    if (copy || decode) acted = frame;
    if (decode) state.hand_over = hand_over(frame, layout);
}

}  // namespace

// The first value of each pair is for the dark theme, the second for the light one. The values are
// assigned by position, so their order must follow the fields of `ListPalette`.
ListPalette ListPalette::of(bool dark) {
    const auto rgb = [&](std::uint32_t d, std::uint32_t l) { return Colour::rgb(dark ? d : l); };
    return {rgb(0xDFE1E5, 0x1E1F22), rgb(0xB4B8BF, 0x4F5361), rgb(0x959AA2, 0x6B6F7C), rgb(0x2AACB8, 0x1750EB),
            rgb(0x56A8F5, 0x00627A), rgb(0xCF8E6D, 0x0033B3), rgb(0xC77DBB, 0x871094), rgb(0x4E5157, 0xC9CCD6),
            rgb(0x5FB865, 0x3F8F46), rgb(0xE2B45C, 0xA36B00), rgb(0xE5675F, 0xC9372C)};
}

void frame_list(Ui& ui, plugin::ViewCtx& view, std::string_view connection, std::optional<std::uint8_t> fixed_unit,
                TrafficState& state) {
    const ListPalette p = ListPalette::of(ui.colours().dark);
    // These stay false and `acted` stays empty when the connection is not present in the copy, so
    // the code after the drawing does nothing.
    bool copy = false, decode = false;
    std::optional<mb_engine::FrameRecord> acted;
    // The lock is held for the copy only; the list draws from the copy.
    view.read_state([&](const mb_engine::shared::EngineState& live) {
        plugin::take_copy(state.copy, live, connection, plugin::WithFrames::Yes);
    });
    if (state.copy.present) draw_list(ui, view, connection, fixed_unit, state, p, copy, decode, acted);
    // Copying is finished here. Decoding is not: `draw_list` has already put it into
    // `state.hand_over`, where it waits for `take_hand_over`.
    if (copy && acted) {
        const std::string text = copy_text(*acted);
        tessel_ui::copy_text(text);
        view.sink.toast("Frames copied", ::fmt::format("#{} \u00b7 unit {}", acted->seq, acted->unit), icons::copy);
    }
}

void take_hand_over(plugin::ViewSink& sink, TrafficState& state) {
    // The request is taken out of the state before the sink is called, so one press leads to one
    // hand-over, and a second call finds nothing and returns.
    auto hand = std::exchange(state.hand_over, std::nullopt);
    if (!hand) return;
    // The start address is passed on just for register reads; for other replies the decoder gets
    // no first register.
    sink.decode(std::move(hand->hex), hand->register_read ? std::optional<std::uint16_t>(hand->start) : std::nullopt);
}

}  // namespace mb_ui::traffic
