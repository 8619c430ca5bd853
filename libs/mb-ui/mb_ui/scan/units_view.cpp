/*
 * Draws the unit scan page and turns its clicks into engine commands or requests kept in the view
 * state. Each frame, show_units picks out the report of this connection, reads the form, draws the
 * toolbar, any notices and the status block, refreshes the cached rows and draws the table or an
 * empty notice. Start and Stop leave through the view's sink, and their effect is seen when a
 * later scan section arrives. ScanViewState carries the typed fields, the last form error, the row
 * cache and its key from frame to frame.
 */
#include <mb_ui/scan/units_view.hpp>

#include <mb_ui/scan/form.hpp>
#include <mb_ui/scan/status.hpp>
#include <mb_ui/scan/unit_table.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/views/notices.hpp>
#include <mb_ui/views/widgets.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/fade_scope.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/switch.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <string_view>

namespace mb_ui::scan {
namespace {

namespace icons = tessel_ui::icons;
namespace w = tessel_ui::widgets;
using mb_engine::engine::Command;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// The engine's probe is a read of holding register 0, so that is the one probe offered: a choice
// the engine would not follow would only mislead.
constexpr std::array<std::string_view, 1> probe_options{"FC03 holding 0 \u00d7 1"};
constexpr std::string_view switch_label = "Exception counts as present";
constexpr std::string_view estimated = "estimated ";

// The form as read for one frame: either complete scan settings or the message saying what is
// wrong with the fields.
struct Form {
    std::expected<mb_engine::scanner::UnitScan, std::string> scan;
    std::string estimate;  // "—" while a field is wrong
    // Empty while a field is wrong, so callers cannot take an invalid text for a timeout.
    std::optional<std::uint32_t> timeout_ms() const {
        return scan ? std::optional(scan->timeout_ms) : std::nullopt;
    }
};

// The three texts are from, to and timeout, in the order of the toolbar's captions. The estimate
// is worked out after parsing succeeds; until then it stays a dash, which worst_case_note passes
// on as "worst case —".
Form read_form(const plugin::ScanViewState& state) {
    Form f{read_unit_form(state.form[0], state.form[1], state.form[2], state.exception_counts), "\u2014"};
    if (f.scan) f.estimate = estimate_text(*f.scan);
    return f;
}

// Built before the layout, because the label decides the button's width and "Stop" and "Start"
// differ.
w::ButtonSpec start_stop(bool running) {
    w::ButtonSpec spec;
    spec.icon = running ? icons::square : icons::play;
    spec.label = running ? "Stop" : "Start";
    spec.kind = running ? w::ButtonKind::Default : w::ButtonKind::Primary;
    spec.icon_size = 14;
    return spec;
}

// Used both to measure the item in the toolbar and to draw it, so the width reserved is that of
// the text shown.
TextJob estimate_job(const tessel_ui::theme::Colours& c, std::string_view estimate) {
    TextJob job = TextJob::single(estimated, TextFormat::simple(FontId::proportional(12), c.text_muted));
    job.append(estimate, 0, TextFormat::simple(FontId::monospace(12), c.code_number));
    return job;
}

// The estimate item: "estimated " and the estimate, or only the estimate wrapped to a narrow item.
void estimate_label(Ui& ui, const Rect& item, std::string_view estimate) {
    const auto& c = ui.colours();
    auto full = ui.fonts().layout(estimate_job(c, estimate));
    // Half a point of tolerance keeps rounding from triggering the narrow form. When the slot
    // really is narrower, the word "estimated" is dropped and the estimate alone wraps within it.
    if (full->size.x > item.width() + 0.5f)
        full = ui.fonts().layout(TextJob::simple(estimate, FontId::monospace(12), c.code_number, item.width()));
    ui.painter().galley({item.min.x, std::round(item.centre().y - full->size.y / 2)}, *full, c.text_muted);
}

// The toolbar; true when Start or Stop was clicked.
bool toolbar(Ui& ui, plugin::ScanViewState& state, bool running, std::string_view estimate) {
    const auto& c = ui.colours();
    const float estimate_width = ui.fonts().layout(estimate_job(c, estimate))->size.x;
    const auto button = start_stop(running);
    // The order is fixed by the toolbar's item numbers: the switch must stay at switch_item, the
    // estimate at 5 and the button last, since the loop below chooses what to draw by index.
    const auto layout = toolbar_layout({92, 92, 104, 214, 256, estimate_width, w::button_width(ui, button)},
                                       ui.available_width());
    float height = 0;
    for (const float h : layout.row_heights) height += h;
    const auto bar = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover, "scan-units-toolbar");
    ui.painter().hline(bar.rect.min.x, bar.rect.max.x, bar.rect.max.y - 0.5f, {1, c.border});
    // Running sums of the row heights: rows of 40 and 54 give offsets 0, 40 and 94 from the bar's
    // top. A slot's row number indexes this list directly.
    std::vector<float> tops{bar.rect.min.y};
    for (const float h : layout.row_heights) tops.push_back(tops.back() + h);

    bool clicked = false;
    // The same limit at which toolbar_layout raises the switch's row to 54. The switch then gets
    // 38 instead of 30, room for a wrapped label.
    const bool narrow = layout.content_width < 256;
    for (std::size_t i = 0; i < toolbar_items; ++i) {
        const auto& slot = layout.slots[i];
        // One point is left out for the line along the bottom. In a single row of 46 that leaves
        // 45, so a 30-high item starts 7.5 down, which is rounded to a whole point; the switch is
        // fixed at 6 instead.
        const float row_top = tops[slot.row], row_height = layout.row_heights[slot.row] - 1;
        const float item_height = i == switch_item ? (narrow ? 38.0f : 30.0f) : 30.0f;
        const float top = i == switch_item ? row_top + 6 : std::round(row_top + (row_height - item_height) / 2);
        const float left = bar.rect.min.x + 12 + slot.x;
        const Rect item({left, top}, {left + slot.width, top + item_height});
        // The estimate is plain text without interaction, so it is painted directly and needs no
        // child area or id.
        if (i == 5) {
            estimate_label(ui, item, estimate);
            continue;
        }
        // The id comes from the item's index, not its position, so a field keeps its identity when
        // the toolbar wraps differently.
        ui.child(item, ui.make_id(std::uint64_t(i)), [&](Ui& cell) {
            switch (i) {
                case 0:
                case 1:
                case 2: {
                    static constexpr std::array<std::string_view, 3> captions{"from", "to", "timeout"};
                    if (!running) {
                        w::labelled_input(cell, captions[i], state.form[i], slot.width, false);
                        break;
                    }
                    // Read-only and dimmed, the typed text (which the toolkit's field hands to
                    // ImGui) included.
                    cell.set_enabled(false);
                    cell.set_opacity(0.5f);
                    {
                        // The inner braces end the fade right after the field, so it does not
                        // reach the items drawn next.
                        const tessel_ui::FadeScope fade(0.5f);
                        w::labelled_input(cell, captions[i], state.form[i], slot.width, false);
                    }
                    break;
                }
                case 3: w::select(cell, "probe", probe_options, state.probe_choice, slot.width); break;
                case switch_item:
                    // The switch is one 19-point line: centred in its box until its label wraps.
                    if (!narrow) cell.add_space(std::floor((item_height - 19) / 2));
                    // The switch stays usable during a scan. A change applies to the next start,
                    // because the count and the table follow the flag stored with the running
                    // scan.
                    w::switch_::show(cell, state.exception_counts, switch_label, "");
                    break;
                // This is the button, item 6: the estimate at 5 was handled before the child area
                // was opened.
                default: clicked = w::button(cell, button).clicked_or_activated(); break;
            }
        });
    }
    return clicked;
}

// A notice across the panel: the icon note 12 in from the left and 8 from the right, at least 28
// high with 4 above and below, over `fill` when there is one, a border line along its bottom.
void notice(Ui& ui, std::string_view id, const views::IconNote& note, std::optional<tessel_ui::Colour> fill) {
    const auto& c = ui.colours();
    const float width = ui.available_width();
    // The note's own layout: the glyph's 14 points and 8 of gap before the text.
    const auto body = ui.fonts().layout(
        TextJob::simple(note.body, FontId::proportional(12), c.text_secondary, std::max(0.0f, width - 20 - 22)));
    // The text is laid out here just to find the height; the note itself is drawn by icon_note_in.
    // The minimum of 14 is the glyph's height, for a body that is shorter.
    const float text_height = std::max(14.0f, body->size.y);
    // A text 16 high would need 24 and gets the minimum of 28, while one that wraps to 32 makes
    // the strip 40 high.
    const float height = std::max(28.0f, text_height + 8);
    const auto strip = ui.allocate({width, height}, tessel_ui::Sense::Hover, id);
    // The fill has to come before the note, or it would cover it.
    if (fill) ui.painter().rect_filled(strip.rect, 0, *fill);
    const float top = std::round(strip.rect.min.y + (height - text_height) / 2);
    views::icon_note_in(ui, Rect({strip.rect.min.x + 12, top}, {strip.rect.max.x - 8, strip.rect.max.y - 4}), note);
    ui.painter().hline(strip.rect.min.x, strip.rect.max.x, strip.rect.max.y - 0.5f, {1, c.border});
}

std::vector<std::uint32_t> response_times(const mb_engine::model::ConnectionModel& connection) {
    std::vector<std::uint32_t> out;
    for (const auto& unit : connection.units) out.push_back(unit.latency_avg);
    return out;
}

// Everything is measured before the block is allocated, because the note may wrap and the tallest
// of the three texts sets the height. The count is left out entirely when there is no report.
void status_block(Ui& ui, const mb_engine::model::ScanState* report, std::uint64_t now_us,
                  const mb_engine::model::ConnectionModel& connection, std::string_view estimate) {
    const auto& c = ui.colours();
    const float width = ui.available_width();
    const float inner = std::max(0.0f, width - 24);
    const std::string status = status_text(report, now_us);
    const std::string count = report ? fmt::format("{}", present_count(*report)) : std::string();
    const std::string note = per_socket_probes(connection.profile) ? std::string("each probe is its own socket transaction")
                                                                   : worst_case_note(estimate);
    auto& fonts = ui.fonts();
    const auto status_galley = fonts.layout(TextJob::simple(status, FontId::proportional(12), c.text_secondary));
    TextJob count_job = TextJob::single(count, TextFormat::simple(FontId::monospace(12), c.code_number));
    count_job.append(" present", 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
    const auto count_galley = report ? fonts.layout(std::move(count_job)) : nullptr;
    // The note gets what the other two leave. With 576 inside, a status 100 wide and a count 60
    // wide use 184 with their gaps, so the note wraps at 392; on a very narrow panel the width is
    // held at 0.
    float used = status_galley->size.x + 12 + (count_galley ? count_galley->size.x + 12 : 0.0f);
    const auto note_galley =
        fonts.layout(TextJob::simple(note, FontId::proportional(12), c.text_muted, std::max(0.0f, inner - used)));
    const float row = std::max({status_galley->size.y, note_galley->size.y, count_galley ? count_galley->size.y : 0.0f});

    // From the top: 8 of margin, the 4-high track, 6 of gap, the text row and 8 below. The track
    // and centre computed next use the same numbers.
    const auto block = ui.allocate({width, 8 + 4 + 6 + row + 8}, tessel_ui::Sense::Hover, "scan-units-status");
    const auto painter = ui.painter();
    const float left = block.rect.min.x + 12;
    const Rect track({left, block.rect.min.y + 8}, {left + inner, block.rect.min.y + 12});
    painter.rect_filled(track, 2, c.text.multiply(0.08f));
    // A total of 0 would divide by zero, so the bar is left empty. The share is capped at 1, which
    // keeps the fill inside the track.
    if (report && report->total != 0) {
        const float share = std::min(1.0f, float(report->progress) / float(report->total));
        painter.rect_filled(Rect(track.min, {track.min.x + inner * share, track.max.y}), 2, c.accent);
    }
    const float centre = track.max.y + 6 + row / 2;
    float x = left;
    // Draws one text centred on the row and moves x past it by the same 12 that was reckoned into
    // the note's width.
    const auto place = [&](const tessel_ui::Galley& g, tessel_ui::Colour fallback) {
        painter.galley({x, std::round(centre - g.size.y / 2)}, g, fallback);
        x += g.size.x + 12;
    };
    place(*status_galley, c.text_secondary);
    if (count_galley) place(*count_galley, c.text_secondary);
    place(*note_galley, c.text_muted);
    painter.hline(block.rect.min.x, block.rect.max.x, block.rect.max.y - 0.5f, {1, c.border});
}

std::vector<KnownDevice> known_devices(const mb_engine::model::ConnectionModel& connection) {
    std::vector<KnownDevice> out;
    for (const auto& unit : connection.units) out.push_back({unit.unit, unit.name});
    return out;
}

// Rebuilt only when the engine's state or the report's findings moved: the map guess decodes values.
void refresh_rows(plugin::ScanViewState& state, const plugin::ViewCtx& view, const plugin::ConnectionCopy& live,
                  const mb_engine::model::ConnectionModel& connection, const mb_engine::model::ScanState* report) {
    // The number of findings stands for their content, so a finding that arrives changes the key
    // even if the version does not. No report counts as 0.
    const std::pair key(live.version, report ? report->units.size() : std::size_t{0});
    if (state.rows_key == key) return;
    // Stored before the null check, so that a missing report clears the rows once and later frames
    // return early.
    state.rows_key = key;
    state.rows.clear();
    if (!report) return;
    state.rows = build_rows(report->units, known_devices(connection), view.store().maps);
}

}  // namespace

void show_units(Ui& ui, plugin::ViewCtx& view, const plugin::ConnectionCopy& live,
                const std::optional<mb_engine::model::ScanState>& scan, plugin::ScanViewState& state) {
    const auto& connection = live.connection;
    const std::string& id = connection.profile.id;
    const auto* report = unit_report(scan, id);
    // This is true for an address-range probe on the connection too, whereas the report is null
    // then. The button therefore reads "Stop" and stops either kind.
    const bool running = scan_running(scan, id);
    // Read before the toolbar draws its fields, so text typed in this frame reaches the estimate
    // and a start in the next one.
    const Form form = read_form(state);

    if (toolbar(ui, state, running, form.estimate)) {
        if (running) {
            view.sink.send(Command{Command::StopScan{}});
        } else if (form.scan) {
            // An accepted start clears the last error. Otherwise the message stays on screen, even
            // after the field has been corrected, until Start is clicked with a valid form.
            state.error.reset();
            view.sink.send(Command{Command::StartScan{mb_engine::scanner::ScanSettings{*form.scan}, id}});
        } else {
            state.error = form.scan.error();
        }
    }
    const auto& c = ui.colours();
    if (state.error)
        notice(ui, "scan-units-error", {views::Tone::Warning, c.warn, "", *state.error},
               tessel_ui::chrome::mix(c.warn, c.panel, 0.09f));
    const auto times = response_times(connection);
    const auto& adapter = state.adapter.adapter;
    // A latency that is not marked as known is passed on as absent, so the hint does not rest on a
    // meaningless number.
    const auto latency = adapter && adapter->latency_known ? std::optional(adapter->latency_ms) : std::nullopt;
    if (const auto hint = latency_hint(latency, times, form.timeout_ms()))
        notice(ui, "scan-latency-hint", {views::Tone::Info, c.link, "", *hint}, std::nullopt);
    status_block(ui, report, live.changed_at_us, connection, form.estimate);

    // This must come before the table, whose input is a span over state.rows and would dangle if
    // the rows were rebuilt while it was in use.
    refresh_rows(state, view, live, connection, report);
    if (state.rows.empty()) {
        views::empty_notice(ui, icons::radar, report ? "No unit answered" : "No scan yet",
                            "Start probes every unit ID in the range with one read; a reply or an exception means a "
                            "device is there. Polling of this line pauses while it runs.");
        return;
    }
    TableInput input{state.rows, state.exception_counts, form.timeout_ms().value_or(0)};
    if (report) {
        // The shown scan's own settings replace the form's, so editing the timeout or the switch
        // afterwards does not alter results already on screen. std::get fits here because
        // unit_report lets through unit scans alone.
        const auto& units = std::get<mb_engine::scanner::UnitScan>(report->settings.value);
        input.exception_counts = units.exception_counts;
        input.timeout_ms = units.timeout_ms;
    }
    const auto clicks = unit_table(ui, id, input);
    // Requests are written on a click and left alone otherwise, so a frame without one does not
    // erase a request still waiting in the state.
    if (clicks.open) state.open_request = clicks.open;
    if (clicks.add) state.add_request = clicks.add;
}

}  // namespace mb_ui::scan
