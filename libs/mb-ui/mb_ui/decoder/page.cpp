/*
 * Draws the offline decoder. show settles the map, brings the first-register text into the current
 * notation and then goes one of two ways: a request or exception known to recognise gets a banner
 * and a field breakdown, while other bytes go through refresh, which calls decode_blob only when
 * its key changed, and appear as banner, map bar, notes and table. DecoderState carries the map
 * name, the typed text, the last valid register and the cached decoding from frame to frame. Edits
 * in the map bar therefore reach the decoding one frame later.
 */
#include <mb_ui/decoder/page.hpp>

#include <mb_ui/traffic/fields.hpp>
#include <mb_ui/views/fields.hpp>

#include <mb_core/frame.hpp>
#include <mb_core/explain.hpp>
#include <mb_core/pdu.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/grid.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <hvx_core/byte_order.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::decoder {
namespace {

using tessel_ui::Colour;
using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Stroke;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;
namespace hexview = tessel_ui::widgets::hexview;

// Taken by choose_map when the current map is not loaded; without a map of this name the first
// loaded one is used.
constexpr std::string_view preferred_map = "cold-room-controller.mbmap.json";

std::string_view exception_name(std::uint8_t code) {
    return mb_core::pdu::exception_name(static_cast<mb_core::pdu::ExceptionCode>(code));
}

// Tells a request by its length. `fixed` is the length of a request with two 16-bit fields: 8 in
// RTU with its CRC, 12 in TCP with its MBAP header. Writes of several coils or registers add a
// byte count and that many bytes: two registers in RTU make 4 + 8 + 1 = 13. For functions 1 to 6
// `byte_count` is ignored.
bool is_request(std::uint8_t fc, std::size_t n, std::size_t fixed, std::uint8_t byte_count) {
    if (fc >= 1 && fc <= 6) return n == fixed;
    if (fc == 15 || fc == 16) return n > fixed && n == std::size_t(byte_count) + fixed + 1;
    return false;
}

// Strips spaces and tabs only. Blank text has to return early, because there is no first position
// to cut from.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Lets the cache key hold one number instead of a copy of the pasted bytes; the length is mixed in
// at the end.
std::uint64_t hash_bytes(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (auto b : bytes) h = (h ^ b) * 1099511628211ull;
    return h ^ bytes.size();
}

Colour banner_colour(const tessel_ui::theme::Colours& p, BannerKind kind) {
    return kind == BannerKind::Plain ? p.good : kind == BannerKind::Warning ? p.warn : p.bad;
}
std::string_view banner_icon(BannerKind kind) {
    return kind == BannerKind::Plain ? icons::check : kind == BannerKind::Warning ? icons::alert_triangle : icons::x_circle;
}
Colour note_colour(const tessel_ui::theme::Colours& p, NoteKind kind) {
    return kind == NoteKind::Information ? p.link : kind == NoteKind::Warning ? p.warn : p.bad;
}
std::string_view note_icon(NoteKind kind) {
    return kind == NoteKind::Information ? icons::info : kind == NoteKind::Warning ? icons::alert_triangle : icons::x_circle;
}

// A full-width band of `height` with a 1 px line along its bottom; returns its rectangle.
Rect band(Ui& ui, float height, const tessel_ui::theme::Colours& p, std::optional<Colour> fill = std::nullopt) {
    const Rect r = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover).rect;
    if (fill) ui.painter().rect_filled(r, 0, *fill);
    // Half a point above the edge, so that the one-point stroke lies inside this band and the next
    // one does not cover it.
    ui.painter().hline(r.min.x, r.max.x, r.max.y - 0.5f, Stroke{1, p.border});
    return r;
}

// The width of a column that shows `text` in the grid's monospace cells.
float text_column_width(Ui& ui, std::string_view text) {
    // The font has to be the one the grid's cells use, or the width does not fit the text; 24
    // points are added as room around it.
    const auto galley = ui.fonts().layout(TextJob::simple(text, FontId::monospace(12.5f), Colour()));
    return galley->size.x + 24;
}

}  // namespace

// Draws a tinted pill with icon and title, and the subtitle to its right. The title wraps and
// makes the band higher; the subtitle stays on one line and is clipped.
void banner(Ui& ui, const tessel_ui::theme::Colours& p, BannerKind kind, std::string_view title, std::optional<std::string_view> subtitle) {
    const Colour colour = banner_colour(p, kind);
    // 12 points are kept free on each side of the pill. Inside it, 25 points before the title hold
    // the icon and 8 follow it, which makes the 33 below.
    const float inner = ui.available_width() - 24;
    const auto title_galley = ui.fonts().layout(
        TextJob::simple(title, {11, FontFamily::InterMedium}, colour, std::max(40.0f, inner - 33)));
    // A title 14 points high gives a pill of 22 and a band of 34, the two minimums; one of 28
    // gives 36 and 48.
    const float pill_h = std::max(22.0f, title_galley->size.y + 8);
    const Rect r = band(ui, std::max(34.0f, pill_h + 12), p);
    const auto painter = ui.painter();
    const Rect pill = Rect::from_min_size({r.min.x + 12, r.centre().y - pill_h / 2}, {title_galley->size.x + 33, pill_h});
    painter.rect_filled(pill, 4, colour.multiply(0.12f));
    painter.glyph({pill.min.x + 14, pill.centre().y}, FontId{12, FontFamily::Icons}, banner_icon(kind), colour);
    painter.galley({pill.min.x + 25, pill.centre().y - title_galley->size.y / 2}, *title_galley, colour);
    if (subtitle && !subtitle->empty()) {
        const auto sub = ui.fonts().layout(TextJob::simple(*subtitle, FontId::proportional(12), p.text_muted));
        const float x = pill.max.x + 10;
        // The subtitle is dropped when 10 points or less remain for it: in a band from 0 to 400
        // its left edge must be below 378.
        if (x + 10 < r.max.x - 12)
            painter.with_clip(Rect({x, r.min.y}, {r.max.x - 12, r.max.y}))
                .galley({x, r.centre().y - sub->size.y / 2}, *sub, p.text_muted);
    }
}

// Draws one note as a band as high as its wrapped text. Warnings and problems get a faint tint of
// their colour over the panel; information has none.
void note_row(Ui& ui, const tessel_ui::theme::Colours& p, NoteKind kind, std::string_view text) {
    const Colour colour = note_colour(p, kind);
    const float width = ui.available_width();
    // The 48 points are 36 on the left for the icon and 12 on the right. The floor of 40 keeps a
    // wrap width that can be used in a very narrow window.
    const auto galley = ui.fonts().layout(TextJob::simple(text, FontId::proportional(12), p.text_secondary, std::max(40.0f, width - 48)));
    const std::optional<Colour> fill =
        kind == NoteKind::Information ? std::nullopt : std::optional(tessel_ui::chrome::mix(colour, p.panel, 0.09f));
    const Rect r = band(ui, galley->size.y + 16, p, fill);
    const auto painter = ui.painter();
    // The icon is placed by the first line, 8 points of margin and 7 down, so it stays at the top
    // of a note of several lines.
    painter.glyph({r.min.x + 19, r.min.y + 8 + 7}, FontId{14, FontFamily::Icons}, note_icon(kind), colour);
    painter.galley({r.min.x + 36, r.min.y + 8}, *galley, p.text_secondary);
}

// The row with the map choice, the first-register field and a line about the map. It writes to
// `state` only; `chosen` is the map resolved before the call, so a newly picked one shows in the
// next frame.
void map_bar(Ui& ui, const tessel_ui::theme::Colours& p, mb_core::Notation notation, DecoderState& state,
             const std::vector<std::string>& names, const mb_core::Map* chosen) {
    const Rect r = band(ui, 46, p);
    ui.child(Rect({r.min.x + 10, r.min.y + 7}, {r.max.x - 10, r.max.y - 1}), [&](Ui& area) {
        area.horizontal([&](Ui& row) {
            row.set_spacing({8, 0});
            const float w = row.available_width();
            // Below 500 points the drop-down gives way to the field beside it: a row of 400 leaves
            // it 180, and from 300 down it stays at 80.
            const float select_width = w >= 500 ? 280 : std::clamp(w - 220, 80.0f, 280.0f);
            // A name not in the list gives names.size(), an index that marks no entry; the check
            // after the select keeps it from being used.
            std::size_t index = std::find(names.begin(), names.end(), state.map_name) - names.begin();
            if (tessel_ui::widgets::select(row, "map", names, index, select_width) && index < names.size())
                state.map_name = names[index];
            const auto field = tessel_ui::widgets::text_input(row, state.first_text, "first", true, 92, false, state.first_invalid);
            // Parsed on each change, so first_invalid already fits the text when the warning below
            // the bar is drawn in this frame.
            if (field.changed) take_first_text(state, notation);
            // The description is left out unless 52 points remain. A longer text is cut at the
            // edge of its cell, not wrapped.
            if (chosen && row.available_width() - 12 >= 40) {
                const std::size_t count = chosen->registers.size();
                const std::string info = ::fmt::format("decode against a map · {} · {} register{} · {}", chosen->title, count,
                                                       count == 1 ? "" : "s", views::notation_name(notation));
                const auto galley = row.fonts().layout(TextJob::simple(info, FontId::proportional(12), p.text_muted));
                const auto cell = row.allocate({std::min(galley->size.x, row.available_width()), 30}, tessel_ui::Sense::Hover);
                row.painter().with_clip(cell.rect).galley({cell.rect.min.x, cell.rect.centre().y - galley->size.y / 2}, *galley, p.text_muted);
            }
        });
    });
}

// Gives a title for exceptions and requests, the frames without register values to line up with a
// map. Read replies and everything else return nothing and go on to decode_blob, as does an
// exception frame that fails check_rtu.
std::optional<RecognisedFrame> recognise(std::span<const std::uint8_t> b, bool tcp) {
    const std::size_t n = b.size();
    if (!tcp) {
        // Has to come first: the titles below say "CRC ok" without a test of their own, and the
        // bytes are indexed on the strength of it.
        if (!mb_core::frame::check_rtu(b)) return std::nullopt;
        const std::uint8_t fc = b[1];
        if ((fc & 0x80) && n == 5)
            return RecognisedFrame{true, ::fmt::format("RTU exception frame · unit {} · FC{:02} → {:02} {} · CRC ok", b[0],
                                                       fc & 0x7F, b[2], exception_name(b[2]))};
        // In a write of several values the byte count follows unit, function, address and
        // quantity, at index 6. The length test keeps shorter frames from being read past their
        // end.
        if (is_request(fc, n, 8, n > 6 ? b[6] : 0))
            return RecognisedFrame{false, ::fmt::format("RTU request frame · unit {} · FC{:02} {} · CRC ok", b[0], fc,
                                                        mb_core::frame::function_name(fc))};
        return std::nullopt;
    }
    // The length is tested before the header, and both before the function code at index 7 is
    // read.
    if (n < mb_core::frame::mbap_min_frame || !mb_core::frame::check_mbap(b)) return std::nullopt;
    const std::uint8_t fc = b[7];
    if ((fc & 0x80) && n == 9)
        return RecognisedFrame{true, ::fmt::format("Modbus TCP exception · tid {} · unit {} · FC{:02} → {:02} {}", hvx_core::be16(b, 0),
                                                   b[6], fc & 0x7F, b[8], exception_name(b[8]))};
    // The same layout as in RTU, moved by the six bytes that MBAP puts before the unit: the byte
    // count is at index 12.
    if (is_request(fc, n, 12, n > 12 ? b[12] : 0))
        return RecognisedFrame{false, ::fmt::format("Modbus TCP request · tid {} · unit {} · FC{:02} {}", hvx_core::be16(b, 0), b[6], fc,
                                                    mb_core::frame::function_name(fc))};
    return std::nullopt;
}

// Keeps the current map while it is loaded, then falls back to the preferred one and then to the
// first. The result is either empty or one of `names`; show relies on that when it looks the map
// up.
std::string choose_map(const std::vector<std::string>& names, const std::string& current) {
    if (names.empty()) return {};
    if (std::find(names.begin(), names.end(), current) != names.end()) return current;
    if (std::find(names.begin(), names.end(), preferred_map) != names.end()) return std::string(preferred_map);
    return names.front();
}

// Turns the typed text into first_register. Blank text means register 0 and is valid.
void take_first_text(DecoderState& state, mb_core::Notation notation) {
    const std::string text = trimmed(state.first_text);
    if (text.empty()) {
        state.first_register = 0;
        state.first_invalid = false;
        return;
    }
    if (const auto parsed = mb_core::parse_address(text, mb_core::RegisterKind::Holding, notation)) {
        state.first_register = *parsed;
        state.first_invalid = false;
    } else {
        // first_register keeps its last valid value, so the table stays in place while an address
        // is half typed.
        state.first_invalid = true;
    }
}

// Decodes again only when the bytes, the map, the first register or the notation changed, and
// returns whether it did. Whatever else comes to affect the rows has to join the key, or the old
// rows stay on screen.
bool refresh(DecoderState& state, std::span<const std::uint8_t> bytes, const mb_core::Map& map, mb_core::Notation notation) {
    // Maps are told apart by their address, not by their content.
    const CacheKey key{hash_bytes(bytes), &map, state.first_register, notation};
    if (state.key == key) return false;
    state.key = key;
    state.cache = decode_blob(bytes, map, state.first_register, notation, state.map_name);
    return true;
}

namespace {

// Shows a recognised frame as a hex view with its list of fields below. The fields are worked out
// on each call, not cached; `map` may be null, as requests and exceptions are shown without a map
// too.
void frame_view(Ui& ui, const tessel_ui::theme::Colours& p, std::span<const std::uint8_t> bytes, bool tcp, const mb_core::Map* map,
                mb_core::Notation notation) {
    // The widgets get pointers to `source`, so these locals have to outlive both draws.
    const auto rows = traffic::fields::breakdown(bytes, tcp, nullptr, map, notation);
    const traffic::FieldRows source(rows);
    const auto classes = traffic::frame_classes(bytes, tcp);
    ui.add_space(10);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        row.vertical([&](Ui& col) {
            hexview::HexView view;
            view.id = tessel_ui::Id::global("mb-hex").with("dec");
            view.bytes = bytes;
            view.classes = classes;
            view.fields = &source;
            view.max_height = 160;
            view.link = true;
            hexview::show(col, view);
            col.add_space(10);
            hexview::FieldList list;
            // The list shares the id, bytes and fields of the hex view, and both have `link` set;
            // change them together.
            list.id = view.id;
            list.bytes = bytes;
            list.fields = &source;
            list.link = true;
            hexview::field_list(col, list);
        });
    });
    (void)p;
}

// Draws the cached rows without decoding anything. Cells are filled on demand, by row and column
// index.
void values_table(Ui& ui, const tessel_ui::theme::Colours& p, const BlobDecoding& cache) {
    namespace grid = tessel_ui::widgets::grid;
    // The order here is what the case numbers below refer to; a column moved or added needs its
    // case changed as well. The address column is at least 110 points and grows with the widest
    // address of the decoding.
    const std::vector<tessel_ui::widgets::GridColumn> columns{
        {"address", std::nullopt, std::max(110.0f, text_column_width(ui, cache.widest_address)), false, false},
        {"name", std::nullopt, 260, false, true},
        {"raw", std::string("hex"), 140, false, false},
        {"value", std::nullopt, 170, false, false},
        {"status", std::nullopt, 220, false, true},
    };
    const auto id = tessel_ui::Id::global("mb-dec-values");
    grid::show(ui, id, id.with("scroll"), columns, cache.rows.size(), std::nullopt, std::nullopt, false,
               [&](std::size_t row, std::size_t column, grid::GridCell& cell) {
                   const DecodedRow& r = cache.rows[row];
                   const auto* missing = std::get_if<DecodedRow::Missing>(&r.status);
                   switch (column) {
                       case 0:
                           cell.text = r.address;
                           cell.text_colour = missing ? p.text_muted : p.code_number;
                           break;
                       case 1:
                           cell.text = r.name;
                           cell.suffix = " " + r.type_text;
                           // A row that is not missing keeps the colour the grid has put into the
                           // cell.
                           cell.text_colour = missing ? p.text_muted : cell.text_colour;
                           cell.suffix_colour = missing ? p.text_muted : p.text_secondary;
                           break;
                       case 2:
                           // A missing register has no raw words, so the reason takes their place.
                           // Its value and unit are empty too, which leaves the next column blank.
                           cell.text = missing ? missing->reason : r.raw;
                           cell.text_colour = missing ? p.text_muted : p.text_secondary;
                           break;
                       case 3:
                           cell.text = r.value;
                           cell.text_colour = p.code_number;
                           if (!r.unit.empty()) {
                               cell.suffix = " " + r.unit;
                               cell.suffix_colour = p.text_secondary;
                           }
                           break;
                       default:
                           // Missing rows get no status, neither "ok" nor "invalid"; the reason in
                           // the hex column says it already.
                           if (missing) break;
                           cell.font = 2;
                           if (const auto* problem = std::get_if<DecodedRow::Problem>(&r.status)) {
                               cell.text = "invalid · " + problem->text;
                               cell.leading = grid::CellGlyph{std::string(icons::x_circle), p.bad};
                           } else {
                               cell.text = "ok";
                               cell.leading = grid::CellGlyph{std::string(icons::check_circle_2), p.good};
                           }
                           break;
                   }
               });
}

}  // namespace

// Draws one frame of the decoder. `in.palette` must be set; `in.maps` may be null and then counts
// as having no maps.
void show(Ui& ui, const DecoderInputs& in, DecoderState& state, std::string_view decoder_id, std::span<const std::uint8_t> bytes) {
    const tessel_ui::theme::Colours& p = *in.palette;
    ui.set_spacing({0, 0});
    // Matters only for recognise and the field breakdown. decode_blob tries both framings whatever
    // the decoder id says.
    const bool tcp = decoder_id == "mb-tcp";

    // Only entries that hold a loaded map are listed; the others could not be decoded against.
    std::vector<std::string> names;
    if (in.maps)
        for (const auto& [name, entry] : *in.maps)
            if (const auto* loaded = std::get_if<std::shared_ptr<const mb_core::Map>>(&entry); loaded && *loaded)
                names.push_back(name);
    // Done on each call, so a map that has gone from the list is replaced before anything uses its
    // name.
    state.map_name = choose_map(names, state.map_name);
    const mb_core::Map* map = nullptr;
    // The name comes from the list just built, so the entry exists and holds a map. The raw
    // pointer is good as long as `in.maps` keeps its shared pointer.
    if (!state.map_name.empty()) map = std::get<std::shared_ptr<const mb_core::Map>>(in.maps->at(state.map_name)).get();

    if (bytes.empty()) {
        tessel_ui::widgets::empty_state(ui, icons::binary, "Paste hex above",
                                        "An RTU frame like 0A 03 28 … or a Modbus TCP frame with its MBAP header; a "
                                        "positional blob reads too (4 hex digits per register, as gateways publish over MQTT).");
        return;
    }
    // After a change of notation the text is written anew from the register, so the field still
    // means the same address. Text that could not be parsed stays as typed. This has to come
    // before the map bar, which parses edits in the new notation.
    if (state.first_text_notation != in.notation) {
        if (!state.first_invalid)
            state.first_text = mb_core::format_address(state.first_register, mb_core::RegisterKind::Holding, in.notation);
        state.first_text_notation = in.notation;
    }

    // Tried before the check for a map, so requests and exceptions are shown even when none is
    // loaded.
    if (const auto frame = recognise(bytes, tcp)) {
        if (frame->exception) {
            banner(ui, p, BannerKind::Warning, frame->title, std::nullopt);
        } else {
            // An exception has no addresses to look up, so only a request gets the map bar.
            banner(ui, p, BannerKind::Plain, frame->title, ::fmt::format("map {}", state.map_name));
            map_bar(ui, p, in.notation, state, names, map);
        }
        frame_view(ui, p, bytes, tcp, map, in.notation);
        return;
    }

    if (!map) {
        tessel_ui::widgets::empty_state(ui, icons::file_json, "No map", "Add a register map to the maps folder to decode against it.");
        return;
    }
    // Has to run before the banner, notes and table, which all read the cache; the check above
    // makes sure there is a map to pass.
    refresh(state, bytes, *map, in.notation);
    if (const auto& header = state.cache.header)
        banner(ui, p, header->kind, header->text,
               ::fmt::format("map {} · first register {}", state.map_name,
                             mb_core::format_address(state.first_register, mb_core::RegisterKind::Holding, in.notation)));
    map_bar(ui, p, in.notation, state, names, map);
    // Comes after the map bar to judge the text typed in this frame. The banner and the rows go on
    // showing the last valid register meanwhile.
    if (state.first_invalid) {
        const std::string text = ::fmt::format("First register:  “{}” is not an address in this notation.", trimmed(state.first_text));
        const Rect r = band(ui, 30, p, tessel_ui::chrome::mix(p.warn, p.panel, 0.09f));
        ui.painter().text({r.min.x + 12, r.centre().y - 8}, FontId::proportional(12), p.warn, text);
    }
    for (const auto& note : state.cache.notes) note_row(ui, p, note.kind, note.text);
    // There are no rows for an exception or a map without matching registers; the banner and notes
    // then stand alone.
    if (!state.cache.rows.empty()) values_table(ui, p, state.cache);
}

}  // namespace mb_ui::decoder
