// The top of the Bus page above the timeline: the six key figures of the line, a card for each unit
// that is disabled or does not answer with the buttons that change that, and the USB adapter's
// latency timer with the command that lowers it.
#include <mb_ui/bus/figures.hpp>
#include <mb_ui/bus/panel.hpp>
#include <mb_ui/bus/timing.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/fields.hpp>
#include <mb_ui/writes/write_widgets.hpp>

#include <hvx_core/host_port.hpp>
#include <hvx_core/thousands.hpp>

#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/metrics.hpp>

#include <fmt/format.h>

#include <imgui.h>

#include <array>
#include <cmath>

namespace mb_ui::bus {
namespace {

namespace icons = tessel_ui::icons;
namespace w = tessel_ui::widgets;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;
using mb_engine::engine::Command;

Colour info_blue(const Ui& ui) { return ui.ctx().dark() ? Colour::rgb(0x6B9BFA) : Colour::rgb(0x2A63D6); }
Colour card_rule(const Ui& ui) { return ui.ctx().dark() ? Colour::rgb(0x393B40) : Colour::rgb(0xE4E6EB); }

// A 1-px line across the bottom of `rect`, on the pixel grid.
void bottom_rule(Ui& ui, const Rect& rect) {
    const auto p = ui.painter();
    // Half a pixel is taken off the bottom edge before rounding, which puts the line on the last
    // pixel row inside the rectangle rather than on the first one below it.
    p.hline(rect.min.x, rect.max.x, p.round_to_pixel_centre(rect.max.y - 0.5f), {1, card_rule(ui)});
}

// A tty name that is safe to paste into a shell command line.
bool plain_tty_name(std::string_view name) {
    // An empty name is refused, and so is one with a slash, space, quote or other character
    // outside the list: "ttyUSB0" passes, "a b" and "dev/x" do not. The comparisons are on plain
    // ASCII ranges, so the locale has no say.
    if (name.empty()) return false;
    for (const char ch : name)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-'))
            return false;
    return true;
}

// True for the RTU transport alone; RTU over TCP also carries RTU frames but has no local adapter,
// so it answers false.
bool serial_port(const mb_engine::model::ConnectionModel& c) {
    return std::holds_alternative<mb_engine::RtuTransport>(c.profile.transport.value);
}

w::ButtonSpec small_badge(std::optional<std::string_view> glyph, std::string_view label) {
    w::ButtonSpec spec;
    spec.icon = glyph;
    spec.label = label;
    spec.small = true;
    return spec;
}

// A card's frame: `notice` gets the room for the notice block, `buttons` follow it on its row (under
// it below 480 points); the fill, when given, goes under both, and a rule along the bottom.
template <class Notice, class Buttons>
void card(Ui& ui, std::optional<Colour> fill, std::string_view id, Notice&& notice, Buttons&& buttons) {
    // The 20 points come off the right side, and the floor of 40 keeps the width positive in a
    // very narrow panel.
    const float width = std::max(ui.available_width() - 20, 40.0f);
    const bool stacked = ui.available_width() < 480;
    const ImVec2 top = ui.cursor();
    auto draw = [&](Ui& inner) {
        inner.add_space(4);
        if (stacked) {
            notice(inner, width - 20);
            inner.add_space(4);
            inner.horizontal([&](Ui& row) {
                row.add_space(12);
                buttons(row);
            });
        } else {
            inner.horizontal([&](Ui& row) {
                row.add_space(12);
                // The side-by-side layout sets 260 points aside for the buttons, plus the 12 inset
                // and an 8 gap. With 600 available, width is 580 and the notice gets 300; at the
                // 480 limit it still gets 180, and below that the buttons move under it.
                row.vertical([&](Ui& column) { notice(column, width - 12 - 8 - 260); });
                row.add_space(12);
                buttons(row);
            });
        }
        inner.add_space(4);
    };
    // The content goes on the upper channel, so the fill, known only once it is laid out, sits under it.
    const auto splitter_list = ui.painter().draw_list();
    // Split and Merge must stay paired around the layout on the same draw list. Nothing between
    // them may return early, or the list would be left split.
    ImDrawListSplitter split;
    split.Split(splitter_list, 2);
    split.SetCurrentChannel(splitter_list, 1);
    // The id scope lives only inside this lambda, so it closes as soon as the content is laid out
    // and does not reach the next card.
    const Ui inner = [&] {
        const tessel_ui::IdScope scope(id);
        return ui.vertical(draw);
    }();
    split.SetCurrentChannel(splitter_list, 0);
    // The height comes from the laid-out content but is at least 28 points, so a card with hardly
    // any content still shows as a band.
    const Rect rect({top.x, top.y}, {top.x + width, std::max(inner.min_rect().max.y, top.y + 28)});
    if (fill) ui.painter().rect_filled(rect, 0, *fill);
    split.Merge(splitter_list);
    // Drawn after the merge, so the rule lies over the fill instead of being covered by it.
    bottom_rule(ui, rect);
}

}  // namespace

// Kind 0 shows the info glyph, 1 the triangle and any other value the cross; the colour is the
// caller's choice and is not tied to the kind. Title and body go into one text job so that they
// wrap as a single paragraph. Only the rectangle of the returned response is filled in, so it
// cannot be asked about clicks.
tessel_ui::Response notice_block(Ui& ui, std::uint8_t kind, Colour glyph_colour, std::string_view title, std::string_view body,
                                 float width) {
    const auto& c = ui.colours();
    const std::string_view glyph = kind == 0 ? icons::info : kind == 1 ? icons::alert_triangle : icons::x_circle;
    tessel_ui::Response out;
    const Ui row = ui.horizontal([&](Ui& line) {
        writes::glyph_box(line, glyph, 14, glyph_colour);
        line.add_space(8);
        tessel_ui::TextJob job;
        // 22 is the 14-point glyph plus the 8-point gap beside it.
        job.wrap.max_width = std::max(width - 22, 40.0f);
        if (!title.empty()) job.append(title, 0, tessel_ui::TextFormat::simple(tessel_ui::theme::medium(12), c.text));
        job.append(body, title.empty() ? 0 : 4, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_secondary));
        writes::text_item(line, job, c.text_secondary);
    }, tessel_ui::CrossAlign::Start);
    out.rect = row.min_rect();
    return out;
}

void metrics_strip(Ui& ui, BusFrame& f) {
    const auto& c = ui.colours();
    const auto& conn = f.connection;
    const auto& profile = conn.profile;
    // Without line settings the default ones stand in, so the port and t3.5 cells have something
    // to show on every transport.
    const mb_core::LineSettings line = f.line.value_or(mb_core::LineSettings{});
    std::array<std::string, 6> values, notes;
    std::array<w::metrics::Cell, 6> cells;

    const std::string line_words = line_text(line);
    std::string_view port_glyph = icons::usb;
    std::visit(
        [&](const auto& t) {
            using T = std::decay_t<decltype(t)>;
            // The choice is made at compile time by transport type. The last branch takes whatever
            // is not named above it, so a newly added transport would be shown as "pty" until it
            // gets a branch of its own.
            if constexpr (std::is_same_v<T, mb_engine::RtuTransport>) {
                // The device name of the adapter that was found is preferred; the configured path
                // is the fallback while there is none.
                values[0] = f.state.adapter.adapter ? f.state.adapter.adapter->device : t.path;
                notes[0] = f.state.adapter.adapter && f.state.adapter.adapter->label ? fmt::format("{} · {}", line_words, *f.state.adapter.adapter->label)
                                                                      : line_words;
            } else if constexpr (std::is_same_v<T, mb_engine::RtuOverTcpTransport>) {
                values[0] = hvx_core::host_port(t.host, t.port);
                notes[0] = fmt::format("{} · RTU over TCP", line_words);
                port_glyph = icons::ethernet_port;
            } else {
                values[0] = "pty";
                notes[0] = fmt::format("{} · simulator", line_words);
            }
        },
        profile.transport.value);
    cells[0] = {std::nullopt, "Port", values[0], notes[0], port_glyph};

    // Counts the read blocks of one cycle over the units that take part. A unit is left out when
    // its flag or its status says disabled, and one without a plan adds nothing: plans of 3 and 2
    // blocks give "5 reads".
    std::size_t reads = 0;
    for (const auto& unit : conn.units) {
        if (!unit.enabled || unit_state(unit) == UnitState::Disabled) continue;
        if (const auto plan = f.state.read_plan.find(unit.unit); plan != f.state.read_plan.end()) reads += plan->second.size();
    }
    values[1] = fmt::format("{:.0f} ms", conn.stats.cycle_ms);
    notes[1] = fmt::format("every {} ms · {} reads", profile.interval_ms, reads);
    cells[1] = {std::nullopt, "Cycle", values[1], notes[1], icons::timer};

    values[2] = fmt::format("{:.0f}%", conn.stats.occupancy_pct);
    cells[2] = {conn.stats.occupancy_pct > 60.0f ? std::optional<Colour>(c.warn) : std::nullopt, "Bus busy", values[2],
                "of the last 10 s", icons::activity};

    std::tie(values[3], notes[3]) = inter_frame_delay(line, profile.inter_frame_us);
    cells[3] = {std::nullopt, "t3.5", values[3], notes[3], icons::waves_horizontal};

    std::optional<Colour> latency_colour;
    // The cell has two sources. A serial port whose latency timer could be read shows that timer;
    // otherwise it shows the measured mean wait, or a dash when no reply in the window gave one.
    // The note under the figure changes with the source, since the two do not measure the same
    // thing.
    if (serial_port(conn) && f.state.adapter.adapter && f.state.adapter.adapter->latency_known) {
        const auto ms = f.state.adapter.adapter->latency_ms;
        values[4] = fmt::format("{} ms", ms);
        notes[4] = ms >= 3 ? "FTDI latency timer · 1 ms is safe" : "FTDI latency timer";
        // The warning starts at 3 ms, the same limit at which adapter_panel offers its command;
        // change both together.
        if (ms >= 3) latency_colour = c.warn;
    } else {
        values[4] = f.state.mean_wait_us ? fmt::format("{:.0f} ms", *f.state.mean_wait_us / 1000.0) : std::string("\u2014");
        notes[4] = serial_port(conn) ? "adapter + turnaround" : "converter + network + turnaround";
    }
    cells[4] = {latency_colour, "Adapter latency", values[4], notes[4], icons::clock};

    // Clamped and rounded before the cast, because converting a negative double to an unsigned
    // integer is undefined and a plain cast would cut 1499.6 down to 1499.
    const double lost = std::max(0.0, std::round(double(conn.stats.timeout_ms)));
    const auto timeouts = conn.stats.timeout_count;
    values[5] = fmt::format("{} ms", hvx_core::thousands::grouped(std::uint64_t(lost)));
    notes[5] = fmt::format("{} timeout{} · last minute", timeouts, timeouts == 1 ? "" : "s");
    cells[5] = {timeouts != 0 ? std::optional<Colour>(c.bad) : std::nullopt, "Lost to timeouts", values[5], notes[5], icons::x_circle};
    w::metrics::show(ui, cells);
}

// Draws a card only for units whose status is disabled or not answering. The buttons send commands
// through the sink and leave the record alone, so a card stays until the record itself reports
// another state.
void unit_cards(Ui& ui, BusFrame& f) {
    const auto& c = ui.colours();
    const auto& conn = f.connection;
    for (const auto& unit : conn.units) {
        const UnitState state = unit_state(unit);
        if (state != UnitState::Disabled && state != UnitState::NoReply) continue;
        // The unit number makes the scope distinct, which keeps apart the equally labelled buttons
        // of several cards.
        const std::string id = fmt::format("bus-card-{}", unit.unit);
        if (state == UnitState::Disabled) {
            const std::string title = fmt::format("Unit {} · {} is disabled.", unit.unit, unit.name);
            // The callbacks capture locals of this loop by reference. That works because card runs
            // them before it returns; it must not store them for later.
            card(
                ui, std::nullopt, id,
                [&](Ui& inner, float width) {
                    return notice_block(inner, 0, info_blue(ui), title, "The scheduler skips it; the other devices get the bus back.", width);
                },
                [&](Ui& row) {
                    if (w::button(row, small_badge(std::nullopt, "Enable unit")).clicked_or_activated())
                        f.view.sink.send(Command{Command::SetUnitEnabled{unit.unit, true, conn.profile.id}});
                });
            continue;
        }
        const auto recent = f.state.recent_timeouts.find(unit.unit);
        // A unit missing from the table becomes an empty optional, which sends backoff_seconds to
        // its fallback on the run of missed replies.
        const std::optional<RecentTimeouts> entry =
            recent == f.state.recent_timeouts.end() ? std::nullopt : std::optional<RecentTimeouts>(recent->second);
        const std::string title = fmt::format("Unit {} · {} does not answer.", unit.unit, unit.name);
        // For example, 3 timeouts of 500 ms cost 1500 ms. If the newest ended at 100 s and the
        // next try is at 104.2 s, the gap less 0.25 is 3.95, so the step is 4 s; at 101.5 s the
        // remaining 2.7 s shows as 3 s.
        const std::string body =
            no_reply_body(card_timeouts(conn, unit, f.state.recent_timeouts), conn.profile.timeout_ms,
                          backoff_seconds(entry, next_try_us(unit), no_reply_run(unit)), seconds_until(next_try_us(unit), f.now_us));
        const Colour background = ui.ctx().dark() ? Colour::rgb(0x1E1F22) : Colour::rgb(0xFFFFFF);
        card(
            ui, tessel_ui::chrome::mix(c.bad, background, 0.09f), id,
            [&](Ui& inner, float width) { return notice_block(inner, 2, c.bad, title, body, width); },
            [&](Ui& row) {
                if (w::button(row, small_badge(icons::ban, "Disable unit")).clicked_or_activated())
                    f.view.sink.send(Command{Command::SetUnitEnabled{unit.unit, false, conn.profile.id}});
                row.add_space(6);
                if (w::button(row, small_badge(icons::refresh_cw, "Try now")).clicked_or_activated())
                    f.view.sink.send(Command{Command::TryNow{unit.unit, conn.profile.id}});
            });
    }
}

// Shows nothing unless the port is serial, an adapter was found, its timer is known and stands at
// 3 ms or more, and its name passes plain_tty_name.
void adapter_panel(Ui& ui, BusFrame& f) {
    if (!serial_port(f.connection) || !f.state.adapter.adapter) return;
    const auto& adapter = *f.state.adapter.adapter;
    if (!adapter.latency_known || adapter.latency_ms < 3) return;
    // The command is pasted into a root shell: offer it only for a name no shell would read as more
    // than a name.
    if (!plain_tty_name(adapter.device)) return;
    const auto& c = ui.colours();
    const std::string headline = fmt::format("Adapter latency timer at {} ms.", adapter.latency_ms);
    const std::string explanation = fmt::format(
        "The FTDI holds every short reply up to {} ms before the host sees it, about half of each read here. Set it to 1 ms:",
        adapter.latency_ms);
    // The write goes through tee because sudo would not cover a shell redirection: the user's own
    // shell opens the target of ">".
    const std::string command = fmt::format("echo 1 | sudo tee /sys/bus/usb-serial/devices/{}/latency_timer", adapter.device);
    const float width = std::max(ui.available_width() - 20, 40.0f);
    const ImVec2 top = ui.cursor();
    bool copy = false;
    const Ui block = ui.vertical([&](Ui& inner) {
        inner.add_space(6);
        inner.horizontal([&](Ui& row) {
            row.add_space(12);
            writes::glyph_box(row, icons::info, 14, info_blue(ui));
            row.add_space(8);
            // Leaves out the 12 inset, 22 for glyph and gap, the 8 before the button and 90 for
            // the button: a width of 580 leaves 448 for the text.
            const float column_width = std::max(width - 12 - 22 - 8 - 90, 60.0f);
            row.vertical([&](Ui& column) {
                tessel_ui::TextJob job;
                job.wrap.max_width = column_width;
                job.append(headline, 0, tessel_ui::TextFormat::simple(tessel_ui::theme::medium(12), c.text));
                job.append(explanation, 4, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_secondary));
                writes::text_item(column, job, c.text_secondary);
                column.add_space(4);
                // The command is laid out before its box is allocated, since the box takes its
                // size from the text: 10 wider and 4 taller, with the text drawn 5 and 2 in.
                // Wrapping at 10 less than the column keeps the box inside it.
                const auto galley = column.fonts().layout(
                    tessel_ui::TextJob::simple(command, FontId::monospace(12), c.text, std::max(column_width - 10, 40.0f)));
                const auto box = column.allocate({galley->size.x + 10, galley->size.y + 4}, tessel_ui::Sense::Hover, "bus-cmd");
                column.painter().rect_filled(box.rect, 3, c.text.multiply(0.07f));
                column.painter().galley_in({box.rect.min.x + 5, box.rect.min.y + 2}, *galley, c.text);
            });
            row.add_space(8);
            copy = w::button(row, small_badge(icons::copy, "Copy")).clicked_or_activated();
        }, tessel_ui::CrossAlign::Start);
        inner.add_space(6);
    });
    bottom_rule(ui, Rect(top, {top.x + width, block.min_rect().max.y}));
    // The click is only noted during layout and acted on here, once the block and its rule are
    // drawn.
    if (copy) {
        tessel_ui::copy_text(command);
        f.view.sink.toast("Command copied", "Paste it in a terminal", icons::copy);
    }
}

}  // namespace mb_ui::bus
