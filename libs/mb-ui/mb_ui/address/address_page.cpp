/*
 * Draws the ad-hoc address page for one connection, once per frame, from state that the caller
 * keeps in AddressViewState. show_address copies what it needs out of the engine state, promotes a
 * finished read to the one shown, parses the form's text into a target, and only then draws the
 * form and sends reads. The form helpers report clicks and leave acting on them to show_address.
 * Reads go out as commands through the sink, and their answers are found in a later frame by
 * request id. Writes only open a dialog, and map edits work on a copy that is saved and then
 * loaded again by the engine.
 */
#include <mb_ui/address/address_page.hpp>

#include <mb_ui/store/connection_store.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/notices.hpp>
#include <mb_ui/views/widgets.hpp>
#include <mb_ui/writes/write_dialog.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <cmath>
#include <ctime>

namespace mb_ui::address {
namespace {

namespace icons = tessel_ui::icons;
using mb_engine::engine::Command;
using mb_engine::model::RequestEntry;
using mb_engine::model::RequestResult;
using tessel_ui::FontId;
using tessel_ui::Sense;

// A table painted by the page: weighted columns, a 22 px header and 22 px rows.
void table(tessel_ui::Ui& ui, std::span<const std::string_view> headers, std::span<const float> weights,
           const std::vector<Row>& rows) {
    // Lays out the whole grid by hand in one allocated area. There must be at least as many
    // weights as headers, because a cell looks up the edges of its column in left. With no rows
    // the header is still painted.
    const auto& p = ui.colours();
    const float width = ui.available_width();
    const auto area = ui.allocate({width, 22.0f * float(rows.size() + 1)}, Sense::Hover);
    const auto painter = ui.painter();
    float sum = 0;
    for (float w : weights) sum += w;
    // Keeps the division below finite when there are no weights or they add up to zero.
    sum = std::max(sum, 0.001f);
    // left holds one edge more than there are columns, so column i runs from left[i] to left[i +
    // 1]. With a width of 460 and weights 1, 1.2, 1.2, 1.2 the columns are 100, 120, 120 and 120
    // wide.
    std::vector<float> left(weights.size() + 1, area.rect.min.x);
    for (std::size_t i = 0; i < weights.size(); ++i) left[i + 1] = left[i] + weights[i] * width / sum;
    // The first column is aligned left and the others right, so that digits line up at the end.
    // The 20 taken off the text width is the 10 px padding on both sides.
    auto cell = [&](std::size_t column, float y, std::string_view text, FontId font, tessel_ui::Colour colour) {
        const float column_width = left[column + 1] - left[column];
        const auto galley = tessel_ui::widgets::one_line(ui.fonts(), text, font, colour, column_width - 20);
        const float x = column == 0 ? left[column] + 10 : left[column + 1] - 10 - galley->size.x;
        painter.galley({x, y + (22 - galley->size.y) / 2}, *galley, colour);
    };
    for (std::size_t c = 0; c < headers.size(); ++c) cell(c, area.rect.min.y, headers[c], FontId::proportional(11), p.text_muted);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const float y = area.rect.min.y + 22.0f * float(r + 1);
        // The half pixel puts a 1 px line on the middle of a pixel row instead of across two.
        painter.hline(area.rect.min.x, area.rect.max.x, std::floor(y) + 0.5f, {1, p.divider});
        // Cells beyond the last header are dropped, and a row with fewer cells leaves the rest of
        // its line blank.
        for (std::size_t c = 0; c < rows[r].size() && c < headers.size(); ++c)
            cell(c, y, rows[r][c], FontId::monospace(12), c == 0 ? p.text_secondary : p.code_number);
    }
}

// The form row: 46 high with 12 at each end and 8 between the fields and buttons, a 1 px line
// along its bottom.
namespace metrics {
constexpr float form_height = 46;
constexpr float form_margin = 12;
constexpr float form_gap = 8;
constexpr float field_height = 30;  // the toolkit's text fields and selects
}  // namespace metrics

// What the form's buttons asked for in this frame.
struct FormClicks {
    bool read = false;
    bool poll = false;  // the Poll toggle was switched
};

// The form: unit, function, address, quantity, Read, the Poll toggle and its interval.
FormClicks form_row(tessel_ui::Ui& ui, plugin::AddressViewState& state, bool valid, bool waiting) {
    FormClicks clicks;
    // The row takes the full width so that the line along its bottom reaches both edges; only the
    // fields are set in by the margin.
    const auto row = ui.allocate({ui.available_width(), metrics::form_height}, Sense::Hover);
    const tessel_ui::Rect inner({row.rect.min.x + metrics::form_margin, row.rect.min.y},
                                {row.rect.max.x - metrics::form_margin, row.rect.max.y});
    ui.child(inner, [&](tessel_ui::Ui& area) {
        // Centres the fields in the row: (46 - 30) / 2 leaves 8 px above and below them.
        area.add_space((metrics::form_height - metrics::field_height) / 2);
        area.horizontal([&](tessel_ui::Ui& line) {
            line.set_spacing({metrics::form_gap, 0});
            tessel_ui::widgets::labelled_input(line, "unit", state.unit, 76, true);
            tessel_ui::widgets::select(line, "function", std::span<const std::string_view>(table_names), state.table, 230);
            tessel_ui::widgets::labelled_input(line, "address", state.address, 130, true);
            tessel_ui::widgets::labelled_input(line, "quantity", state.count, 100, true);
            tessel_ui::widgets::ButtonSpec read;
            read.icon = icons::refresh_cw;
            read.label = "Read";
            read.kind = tessel_ui::widgets::ButtonKind::Primary;
            // Read is disabled while an answer is awaited, in step with send_reads, which would
            // drop the request anyway.
            read.enabled = valid && !waiting;
            clicks.read = tessel_ui::widgets::button(line, read).clicked_or_activated();
            tessel_ui::widgets::ButtonSpec poll;
            // The icon shows what a click will do, while the label shows the state as it is now.
            poll.icon = state.polling ? icons::pause : icons::play;
            poll.label = state.polling ? "Polling" : "Poll";
            poll.active = state.polling;
            poll.enabled = valid || state.polling;  // polling can always be switched off
            // The click is only reported. show_address flips state.polling afterwards, so the
            // button changes its look in the next frame.
            clicks.poll = tessel_ui::widgets::button(line, poll).clicked_or_activated();
            tessel_ui::widgets::select(line, "every", std::span<const std::string_view>(interval_names), state.interval, 110);
        });
    });
    const auto painter = ui.painter();
    // Rounding to a pixel centre keeps the line sharp when the row ends between pixels.
    painter.hline(row.rect.min.x, row.rect.max.x, painter.round_to_pixel_centre(row.rect.max.y - 0.5f), {1, ui.colours().border});
    return clicks;
}

// Sends a read when one was asked for, or when polling and the last read finished at least the
// interval after it was sent; never while one waits, so a slow device is read back to back and
// never twice at once. Asks for the frame that sends the next poll. True while a read waits.
bool send_reads(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::AddressViewState& state, const std::string& id,
                const AddressTarget& target, bool asked, bool waiting) {
    using namespace std::chrono_literals;
    const double now = ui.ctx().time();
    // An index past the end of the list falls back to the last interval. The result is in seconds,
    // like the clock of the UI context that it is compared with.
    const double interval = intervals_ms[std::min<std::size_t>(state.interval, intervals_ms.size() - 1)] / 1000.0;
    // The interval counts from sending, not from the answer. With 1 s and a read sent at 10.0, an
    // answer at 10.3 puts the next read at 11.0, while an answer at 12.5 lets the next one go in
    // the frame that sees it. If nothing was sent yet, polling starts at once.
    const bool poll_due = state.polling && (!state.request_id || now - state.sent_at >= interval);
    if (!waiting && (asked || poll_due)) {
        // This id is the link between the command and its result: show_address looks for it among
        // the connection's requests in later frames.
        const std::uint64_t request = view.sink.next_write_id();
        mb_engine::engine::RequestOperation op{mb_engine::engine::RequestRead{target.address, target.quantity, target.table}};
        view.sink.send(Command{Command::Request{target.unit, request, std::move(op), id}});
        state.request_id = request;
        state.sent_at = now;
        // The caller gets the new value back, so the page already counts as reading in the frame
        // that sent the request.
        waiting = true;
    }
    if (state.polling) {
        // Recomputed after a possible send, so a read that has just gone out leaves a full
        // interval. Sent at 10.0 with 1 s and now at 10.4, 0.6 s are left and the repaint is asked
        // for in 0.61 s; the extra 10 ms make that frame fall after the due time. When the
        // interval is over but the answer is not here, the page looks again every 10 ms.
        const auto left = std::chrono::duration<double>(interval + state.sent_at - now);
        ui.ctx().request_repaint_after(left < 1ms ? 10ms : std::chrono::duration_cast<std::chrono::nanoseconds>(left + 10ms));
    } else if (waiting) {
        // Without polling nothing else here schedules a frame, so a single read asks for one every
        // 100 ms until its answer is found.
        ui.ctx().request_repaint_after(100ms);
    }
    return waiting;
}

// The Write block's form row; true when Write was pressed.
bool write_form(tessel_ui::Ui& ui, const AddressTarget& target, plugin::AddressViewState& state, mb_core::Notation notation,
                bool live_plant) {
    // Edits state.value_text and reports the press. It is meant for tables that can be written:
    // show_address calls it for neither discrete inputs nor input registers, so the branch without
    // a type picker is the one for coils.
    bool pressed = false;
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({8, 0});
        if (target.table == mb_core::RegisterKind::Holding) {
            tessel_ui::widgets::select(row, "type", std::span<const std::string_view>(write_type_names), state.write_type, 140);
            tessel_ui::widgets::labelled_input(row, "value", state.value_text, 150, true);
        } else {
            constexpr std::string_view states[] = {"OFF", "ON"};
            const auto trimmed = hvx_core::unicode::trim(state.value_text);
            const bool empty = trimmed.empty();
            // The select works on an index and the state keeps text, so "1" becomes index 1, ON,
            // and back.
            std::size_t on = trimmed == "1" ? 1 : 0;
            // An empty text is filled in even when nobody touched the select: it shows OFF, so "0"
            // is stored. That also enables the Write button below, which needs a value.
            if (tessel_ui::widgets::select(row, "value", std::span<const std::string_view>(states), on, 130) || empty)
                state.value_text.assign(1, on ? '1' : '0');
        }
        const std::string label = fmt::format("Write {}…", mb_core::format_address(target.address, target.table, notation));
        tessel_ui::widgets::ButtonSpec write;
        write.icon = icons::send;
        write.label = label;
        write.kind = live_plant ? tessel_ui::widgets::ButtonKind::Danger : tessel_ui::widgets::ButtonKind::Default;
        // Only an empty value is held back here; the text itself is handed to the write dialog.
        write.enabled = !hvx_core::unicode::trim(state.value_text).empty();
        pressed = tessel_ui::widgets::button(row, write).clicked_or_activated();
    });
    return pressed;
}

// A simulator serves its registers and has no master link, so nothing here would ever be answered:
// the page is only this note.
void simulator_note(tessel_ui::Ui& ui) {
    // Starts at the cursor rather than at the top of the page, so the note sits 10 px below
    // whatever was already drawn.
    const tessel_ui::Rect page = ui.max_rect();
    const tessel_ui::Rect inset({page.min.x + 10, ui.cursor().y + 10}, {page.max.x - 10, page.max.y});
    ui.child(inset, [](tessel_ui::Ui& area) {
        views::notice_strip(area, views::Tone::Info, "The simulator has no master link.",
                            "Read or write its addresses from a connection to it, or edit its values in the Simulator tab.");
    });
}

}  // namespace

std::int64_t local_now_secs() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Adding the offset to the Unix time makes plain division give local clock fields: at UTC+2 it
    // adds 7200. The offset is the one in force now, daylight saving included.
    return std::int64_t(now) + local.tm_gmtoff;
}

// Takes both clocks as arguments, so the text depends on nothing but its input. now_us must come
// from the same clock as read.time_us, while local_secs is wall time as local_now_secs gives it.
std::string read_title(const RequestEntry& read, mb_core::Notation notation, std::uint64_t now_us, std::int64_t local_secs) {
    const bool bits = views::bit_table(read.table);
    std::string title = fmt::format("unit {} · {} {}{} · FC{:02} {}", read.unit, read.count, bits ? "bit" : "register",
                                    read.count == 1 ? "" : "s", mb_core::read_function(read.table),
                                    mb_core::format_address(read.start, read.table, notation));
    if (read.count >= 2) {
        // Added in 32 bits and capped, so a range running past the end cannot wrap round to a low
        // address: 65530 with a count of 10 gives 65539, shown as 65535.
        const auto end = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t(read.start) + read.count - 1, 65535));
        title += fmt::format("–{}", mb_core::format_address(end, read.table, notation));
    }
    if (const auto* done = std::get_if<RequestResult::Done>(&read.result.value)) {
        // Rounds up to whole milliseconds, so 12300 µs reads as 13 ms and a very quick answer is
        // not shown as 0 ms.
        const std::uint64_t ms = (std::uint64_t(done->latency_us) + 999) / 1000;
        // The comparison guards the unsigned subtraction: an entry stamped later than now_us
        // counts as read just now instead of ages ago.
        const std::int64_t ago = now_us > read.time_us ? std::int64_t((now_us - read.time_us) / 1'000'000) : 0;
        // In C++ the remainder of a negative number is negative, hence the second step. A result
        // of -100 becomes 86300, which prints as 23:58:20.
        const std::int64_t day = (((local_secs - ago) % 86400) + 86400) % 86400;
        title += fmt::format(" · {} ms · read {:02}:{:02}:{:02}", ms, day / 3600, day / 60 % 60, day % 60);
    } else if (std::holds_alternative<RequestResult::Pending>(read.result.value)) {
        title += " · reading…";
    }
    return title;
}

void save_map_and_reload(plugin::ViewSink& sink, const std::string& file, mb_core::Map map, halvex::request::ShowToast saved_toast) {
    // The callback runs after this function has returned, so it owns its copies of the file name
    // and the toast. It uses the view and sink it is handed then, not the ones of this frame.
    sink.save_map(file, std::move(map), [file, saved_toast = std::move(saved_toast)](const hvx_core::Status& saved, plugin::ViewCtx& view) {
        if (!saved) return view.sink.toast("Could not save the map", fmt::format("{}: {}", file, saved.error()), icons::x_circle);
        // The store is not touched here. The engine reads the written file again, which keeps the
        // loaded map and the file the same.
        view.sink.send(Command{Command::ReloadMap{file}});
        view.sink.toast(saved_toast);
    });
}

// Looks the file up in the store, edits a copy and hands it to save_map_and_reload. Each way out
// shows a toast, so a click never passes without an answer.
void add_to_map_file(plugin::ViewCtx& view, const std::string& file, const AddressTarget& target, const plugin::AddressViewState& state) {
    const auto& maps = view.store().maps;
    const auto entry = maps.find(file);
    // A file that is not in the store, an entry that holds something other than a map, and a null
    // map all end in the same toast.
    const auto* loaded = entry == maps.end() ? nullptr : std::get_if<std::shared_ptr<const mb_core::Map>>(&entry->second);
    if (!loaded || !*loaded) return view.sink.toast("No map to add to", file, icons::x_circle);
    // The loaded map is shared and const, so the register goes into a copy. If the address is
    // taken, the copy is simply dropped.
    mb_core::Map copy = **loaded;
    const auto result = add_to_map(copy, target, state.write_type, state.word_order);
    if (const auto* present = std::get_if<AlreadyPresent>(&result))
        return view.sink.toast("Not added", fmt::format("{}: {} is already at this address", file, present->name), icons::x_circle);
    save_map_and_reload(view.sink, file, std::move(copy),
                        {fmt::format("{} added to the map", std::get<Added>(result).name),
                         fmt::format("{} · read-only until Access is rw", file), std::string(icons::file_plus)});
}

void show_address(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::AddressViewState& state, const std::string& id) {
    // May be null; the form and the results still work then, and only the Write block and the Add
    // button are left out.
    const auto* profile = view.saved(id);
    // A snapshot taken in one go. The entries are copied, so the drawing code below holds no
    // reference into the engine state.
    struct Live {
        std::optional<RequestEntry> last;   // of the last read sent
        std::optional<RequestEntry> shown;  // of the finished read shown
        std::uint64_t now_us = 0;
        bool simulator = false;
        bool link_down = false;  // not connected, or the last connect failed
    };
    auto live = view.read_state([&](const mb_engine::shared::EngineState& s) {
        Live l;
        l.now_us = mb_engine::shared::engine_now_us();
        const auto* c = s.connection(id);
        l.simulator = c && c->profile.transport.is_simulator();
        using mb_engine::conn::ConnState;
        // An unknown connection does not count as down, and neither does one in a state other than
        // these two, so no Connect button is offered for it.
        l.link_down = c && (std::holds_alternative<ConnState::Disconnected>(c->state.value) ||
                            std::holds_alternative<ConnState::Failed>(c->state.value));
        if (c)
            for (const auto& r : c->requests) {
                // Two separate tests, because one entry can be both: once a read has been taken
                // over as the shown one, the two ids are equal.
                if (r.request_id == state.request_id) l.last = r;
                if (r.request_id == state.shown_id) l.shown = r;
            }
        return l;
    });
    // Returns before the form and send_reads, so a simulator is never polled, whatever the state
    // says.
    if (live.simulator) return simulator_note(ui);
    // A finished read becomes the one shown; until then the one shown before stays.
    if (live.last && !std::holds_alternative<RequestResult::Pending>(live.last->result.value)) {
        // live.shown was looked up with the old id, so it is replaced as well; otherwise this
        // frame would still draw the previous result. An error counts as finished too.
        state.shown_id = state.request_id;
        live.shown = live.last;
    }
    // With request 7 sent and 6 still shown the page is waiting; once shown_id is 7 too, it is
    // not.
    bool waiting = state.request_id && state.shown_id != state.request_id;
    // Parsed before form_row draws the fields, so text typed in this frame counts from the next
    // one. This order lets the form enable its buttons by the result.
    const auto target = parse_target(state.unit, state.address, state.count, state.table, view.notation());
    // Polling stops as soon as the fields make no valid target, and correcting them does not start
    // it again. This keeps a half-typed address from being polled.
    if (!target) state.polling = false;
    const FormClicks clicks = form_row(ui, state, target.has_value(), waiting);
    bool asked = clicks.read;
    if (clicks.poll) {
        state.polling = !state.polling;
        // Switching polling on asks for a read at once instead of sitting out the rest of an
        // interval; switching it off asks for nothing.
        asked = asked || state.polling;
    }
    if (target) {
        waiting = send_reads(ui, view, state, id, *target, asked, waiting);
    } else if (!hvx_core::unicode::trim(state.address).empty()) {
        // An empty address is a form not filled in yet, not a mistake to point out.
        views::notice_strip(ui, views::Tone::Warning, "", target.error());
    }
    // The engine keeps a read until the link is up; say why it does not come, or why it failed.
    const bool failed = live.shown && std::holds_alternative<RequestResult::Error>(live.shown->result.value);
    // The strip is drawn only when the link matters to a read, and its result is true when its
    // Connect button was used. The condition order matters, since notice_strip draws as it is
    // evaluated.
    if (live.link_down && (waiting || failed) &&
        views::notice_strip(ui, views::Tone::Warning, "Not connected.", "Reads and writes wait for the link.",
                            views::connect_button()))
        view.sink.send(Command{Command::Start{id}});
    // The read shown, else the one still waiting for its answer.
    const std::optional<RequestEntry>& shown = live.shown ? live.shown : live.last;
    const auto& p = ui.colours();
    ui.add_space(8);
    // The connection id is part of the name, which gives each connection a scroll area of its own.
    tessel_ui::widgets::scroll_area(ui, fmt::format("address-body{}", id).c_str(), [&](tessel_ui::Ui& outer) {
        const tessel_ui::Rect inner({outer.max_rect().min.x + 12, outer.max_rect().min.y}, {outer.max_rect().max.x - 12, outer.max_rect().max.y});
        outer.child(inner, [&](tessel_ui::Ui& body) {
            body.set_spacing({0, 4});
            const auto notation = view.notation();
            if (!shown) {
                body.add_space(10);
                // "Reading…" covers the frame that sent the first read: the snapshot was taken
                // before the send and has no entry for it yet.
                tessel_ui::widgets::paint_text(body, waiting ? "Reading…" : "Type an address and Read. Nothing is written until you confirm a write.",
                                               FontId::proportional(12), p.text_muted);
                body.add_space(10);
            } else {
                const auto& read = *shown;
                tessel_ui::widgets::section_header(body, read_title(read, notation, live.now_us, local_now_secs()), std::nullopt, true);
                // A read still pending takes neither branch, as its title already says that it is
                // being read.
                if (const auto* failed = std::get_if<RequestResult::Error>(&read.result.value)) {
                    body.add_space(6);
                    body.horizontal([&](tessel_ui::Ui& row) {
                        row.set_spacing({8, 0});
                        const auto box = row.allocate({14, 14}, Sense::Hover);
                        row.painter().glyph(box.rect.centre(), 14, icons::x_circle, p.bad);
                        tessel_ui::widgets::paint_text(row, fmt::format("Read failed: {}", failed->text), FontId::proportional(12), p.bad);
                    });
                    body.add_space(6);
                } else if (std::holds_alternative<RequestResult::Done>(read.result.value)) {
                    const bool bits = views::bit_table(read.table);
                    const auto rows = value_rows(read, notation);
                    constexpr std::string_view reg_headers[] = {"address", "hex", "uint16", "int16"};
                    constexpr std::string_view bit_headers[] = {"address", "bit", "state"};
                    constexpr float ones[] = {1, 1, 1, 1};
                    if (bits) table(body, bit_headers, std::span<const float>(ones, 3), rows);
                    else table(body, reg_headers, ones, rows);
                    // A 32-bit value needs two registers, so a read of one shows no second table.
                    if (!bits && rows.size() >= 2) {
                        tessel_ui::widgets::section_header(body, "32-bit, from each register", std::nullopt, true);
                        body.add_space(4);
                        body.horizontal([&](tessel_ui::Ui& row) {
                            // The same choice is used further down for the value to write and for
                            // a register added to the map.
                            tessel_ui::widgets::select(row, "word order", std::span<const std::string_view>(word_order_names), state.word_order, 170);
                        });
                        body.add_space(4);
                        constexpr std::string_view pair_headers[] = {"addresses", "uint32", "int32", "float32"};
                        constexpr float pair_weights[] = {1, 1.2f, 1.2f, 1.2f};
                        table(body, pair_headers, pair_weights, pair_rows(read, state.word_order, notation));
                    }
                }
            }
            // What is left needs both a valid target and a saved profile. The results above stay
            // visible while the address is being edited.
            if (!target || !profile) return;
            tessel_ui::widgets::section_header(body, "Write", std::nullopt, true);
            body.add_space(4);
            body.set_spacing({8, 8});
            const bool input_table = target->table == mb_core::RegisterKind::Discrete || target->table == mb_core::RegisterKind::Input;
            // Tested before the table, so a read-only connection gives its own reason even for a
            // discrete input.
            if (profile->read_only) {
                tessel_ui::widgets::paint_text(body, fmt::format("{} is read-only: every write is hidden.", profile->name),
                                               FontId::proportional(12), p.text_secondary);
            } else if (input_table) {
                tessel_ui::widgets::paint_text(body, fmt::format("{}s are read-only by the protocol.",
                                                                 target->table == mb_core::RegisterKind::Discrete ? "Discrete input" : "Input register"),
                                               FontId::proportional(12), p.text_secondary);
            } else {
                if (write_form(body, *target, state, notation, profile->live_plant)) {
                    // The shown read goes along so that the dialog can tell the old value, which
                    // works only if it begins at the target.
                    const auto written = write_register(*target, state.write_type, state.word_order, notation, shown ? &*shown : nullptr);
                    writes::WriteConfirm dialog;
                    dialog.connection = id;
                    dialog.value_text = std::string(hvx_core::unicode::trim(state.value_text));
                    dialog.own_register = written.reg;
                    // Left unset when no matching words were read, so that unknown is not mistaken
                    // for a value.
                    if (!written.words.empty()) dialog.was = written.words;
                    dialog.unit = target->unit;
                    // Pressing Write sends nothing to the device; it hands the filled-in dialog to
                    // the sink.
                    view.sink.open_write(std::move(dialog));
                }
                tessel_ui::widgets::paint_text(body, profile->live_plant
                                                         ? fmt::format("{} is a live plant: the write asks you to type the address.", profile->name)
                                                         : std::string("The write dialog shows the frame before anything is sent."),
                                               FontId::proportional(11), p.text_muted);
            }
            // Also reached for read-only connections and input tables, since adding changes a map
            // file and not the device. The first device with the target's unit wins, and the break
            // keeps it to one button.
            for (const auto& device : profile->devices) {
                if (device.unit != target->unit) continue;
                tessel_ui::widgets::ButtonSpec add;
                add.icon = icons::file_plus;
                const std::string label = fmt::format("Add to {}", device.map_file);
                add.label = label;
                add.kind = tessel_ui::widgets::ButtonKind::Quiet;
                add.small = true;
                if (tessel_ui::widgets::button(body, add).clicked_or_activated()) add_to_map_file(view, device.map_file, *target, state);
                break;
            }
        });
    });
}

}  // namespace mb_ui::address
