/*
 * Turns a connection snapshot into either the server page or the connection page, drawing at once
 * and putting requests on the caller's action queue. server_page picks its view from the state of
 * the Server nodes read; once facts exist, read_page draws the figures, the clock note and the
 * information panel and decides when to ask again. connection_page builds its content from the
 * snapshot without drawing, and connection_header lays that content out. No page state is kept
 * here between frames, so what is shown follows from the snapshot and the clock passed in.
 */
#include <opc_ui/server/page.hpp>

#include <opc_ui/server/info_panel.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/texts.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/metrics.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

namespace opc_ui::server {

namespace {

namespace icons = tessel_ui::icons;
using namespace std::chrono_literals;

// Beyond a second the offset is more than measuring noise.
constexpr std::int64_t clock_warning_above_ms = 1000;

// Both times are Unix milliseconds, so their difference is the age. Without a start time the value
// stays a dash and the note empty.
StatusCell up_cell(const server::ServerNodesFacts& facts, std::int64_t wall_ms) {
    StatusCell cell{"Up", "-", "", icons::clock};
    if (!facts.start_time) return cell;
    cell.value = views::format_age(wall_ms - *facts.start_time);
    cell.note = fmt::format("since {}", views::format_date_time(*facts.start_time));
    return cell;
}

// 255 is the top of the scale, and each lower level reads as degraded: 254 does so just as 10
// does. A server that gave no level keeps the dash and the bare node id.
StatusCell service_level_cell(const server::ServerNodesFacts& facts) {
    StatusCell cell{"ServiceLevel", "-", "i=2267", icons::activity};
    if (!facts.service_level) return cell;
    cell.value = std::to_string(*facts.service_level);
    cell.note = *facts.service_level == 255 ? "healthy, full data · i=2267" : "degraded · i=2267";
    return cell;
}

// An offset of -1500 gives "-1.50 s" with the warning tone. Exactly 1000 either way stays plain
// and 1001 warns, the same point at which clock_note_title begins to give a note, so the two
// limits belong together.
StatusCell clock_cell(const server::ServerNodesFacts& facts) {
    StatusCell cell{"Clock", "-", "server vs this computer", icons::timer};
    if (!facts.clock_offset) return cell;
    const std::int64_t offset = *facts.clock_offset;
    // Converted to double before the sign is dropped, because the most negative 64-bit integer has
    // no positive counterpart.
    const double size = std::abs(static_cast<double>(offset)) / 1000.0;
    cell.value = fmt::format("{}{:.2f} s", offset >= 0 ? "+" : "-", size);
    if (offset > clock_warning_above_ms || offset < -clock_warning_above_ms) cell.tone = CellTone::Warn;
    return cell;
}

// The choice is made before rounding: 9.96 prints as "10.0 ms", while 12.4 prints as "12 ms".
std::string round_trip_text(double ms) {
    return ms < 10.0 ? fmt::format("{:.1f} ms", ms) : fmt::format("{:.0f} ms", ms);
}

std::string_view channel_mode_text(store::SecurityMode mode) {
    switch (mode) {
    case store::SecurityMode::Sign: return "Sign";
    case store::SecurityMode::SignAndEncrypt: return "Encrypted";
    case store::SecurityMode::None: break;
    }
    return "None";
}

std::optional<tessel_ui::Colour> tone_colour(const tessel_ui::Ui& ui, CellTone tone) {
    switch (tone) {
    case CellTone::Good: return ui.colours().good;
    case CellTone::Bad: return ui.colours().bad;
    case CellTone::Warn: return ui.colours().warn;
    case CellTone::Plain: break;
    }
    return std::nullopt;
}

// One index serves both arrays because both hold six. Another figure means changing the size here,
// in the parameter and in status_cells.
void status_strip(tessel_ui::Ui& ui, const std::array<StatusCell, 6>& cells) {
    std::array<tessel_ui::widgets::metrics::Cell, 6> shown;
    for (std::size_t i = 0; i < cells.size(); ++i)
        shown[i] = {tone_colour(ui, cells[i].tone), cells[i].label, cells[i].value, cells[i].note, cells[i].icon};
    tessel_ui::widgets::metrics::show(ui, shown);
}

// Facts that are due for a refresh are still drawn, so the page does not fall back to the "Reading
// the server" view merely because it asks again.
void read_page(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
               std::vector<action::UiAction>& queue, const PageClock& clock) {
    // Asked on every frame until the newer read arrives: the plug-in sends one read at a time.
    if (refresh_due(facts, clock.now)) queue.emplace_back(action::ReadServerInfo{conn.id, true});
    // Without this an idle window might not be drawn again, and the refresh check above runs just
    // when the page is drawn.
    ui.ctx().request_repaint_after(repaint_delay(facts, clock.now));
    tessel_ui::widgets::scroll_area(ui, "server-page", [&](tessel_ui::Ui& area) {
        status_strip(area, status_cells(conn, facts, clock.wall_ms));
        if (const auto note = clock_note_title(facts.clock_offset)) clock_note(area, *note);
        info_panel(area, conn, facts, area.colours());
    });
}

}  // namespace

// The order here is the order on the strip. The state cell is good for a running server and bad
// for each other state, an unknown one included.
std::array<StatusCell, 6> status_cells(const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
                                       std::int64_t wall_ms) {
    return {
        StatusCell{"State", facts.state_name, "ServerStatus/State · i=2259", icons::gauge,
                   facts.running ? CellTone::Good : CellTone::Bad},
        up_cell(facts, wall_ms),
        service_level_cell(facts),
        clock_cell(facts),
        StatusCell{"Round trip", round_trip_text(facts.round_trip_ms), "last Read · refreshed every 5 s",
                   icons::arrow_left_right},
        StatusCell{"Channel", std::string(channel_mode_text(conn.mode)), conn.policy, icons::lock},
    };
}

// Facts read at 10.000 s are due at 15.000 s but not at 14.999 s. The steady clock keeps changes
// to the computer's time from moving that point.
bool refresh_due(const server::ServerNodesFacts& facts, std::chrono::steady_clock::time_point now) {
    return now - facts.read_at >= server_refresh_every;
}

// Facts 1.2 s old have 3.8 s left, cut to 1 s so that the "Up" age keeps moving; at 4.7 s the wait
// is 0.3 s; at 6 s the remainder is negative and becomes 0, a repaint at once.
std::chrono::nanoseconds repaint_delay(const server::ServerNodesFacts& facts, std::chrono::steady_clock::time_point now) {
    const std::chrono::nanoseconds left = server_refresh_every - (now - facts.read_at);
    return std::clamp<std::chrono::nanoseconds>(left, 0ns, 1s);
}

// Returns a reference, so the fallback is static to outlive the call. Otherwise the reference
// points into the snapshot's shared data and must not be kept longer than that.
const server::ServerNodesRead& server_nodes_of(const live::ConnSnapshot& conn) {
    static const server::ServerNodesRead not_read = server::ServerNodesNotRead{};
    return conn.live_share ? conn.live_share->server_nodes : not_read;
}

void server_page(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, std::vector<action::UiAction>& queue, const PageClock& clock) {
    namespace widgets = tessel_ui::widgets;
    // The visitor needs a branch for each alternative of ServerNodesRead; a new alternative does
    // not compile until it is handled here.
    std::visit(hvx_core::overloaded{
                   [&](const server::ServerNodesNotRead&) {
                       // Queued on each frame drawn in this state, until the snapshot shows
                       // another one. The next branch looks the same but queues nothing, since a
                       // read is already under way.
                       queue.emplace_back(action::ReadServerInfo{conn.id, false});
                       widgets::empty_state(ui, icons::refresh_cw, "Reading the server", "");
                   },
                   [&](const server::ServerNodesReading&) {
                       widgets::empty_state(ui, icons::refresh_cw, "Reading the server", "");
                   },
                   [&](const server::ServerNodesFailed& failed) {
                       // Nothing is queued after a failure, so drawing this page does not repeat a
                       // failing read.
                       widgets::empty_state(ui, icons::x_circle, failed.text,
                                            "The standard Server nodes could not be read.");
                   },
                   [&](const server::ServerNodesFacts& facts) { read_page(ui, conn, facts, queue, clock); },
               },
               server_nodes_of(conn));
}

std::string skew_seconds(std::int64_t offset_ms) {
    // Through unsigned so that the most negative offset has a size too.
    const std::uint64_t size = offset_ms < 0 ? 0 - static_cast<std::uint64_t>(offset_ms) : static_cast<std::uint64_t>(offset_ms);
    return fmt::format("{:.1f}", static_cast<double>(size) / 1000.0);
}

std::optional<std::string> clock_note_title(std::optional<std::int64_t> offset_ms) {
    // Both ends are exclusive: 1000 and -1000 give no note, 1001 and -1001 do.
    if (!offset_ms || (*offset_ms < clock_note_from_ms && *offset_ms > -clock_note_from_ms)) return std::nullopt;
    const views::CalloutUseRow& use = views::callout_use(views::CalloutUse::ServerClockOff);
    // The pattern comes from the callout table at run time, so fmt cannot check it while
    // compiling. It gets the size first and the direction second; a title that asks for a third
    // argument throws when the note is due.
    return fmt::format(fmt::runtime(use.title), skew_seconds(*offset_ms), *offset_ms > 0 ? "ahead of" : "behind");
}

// The table's title is still a pattern, so the finished one is passed in, while the body is used
// as it stands.
void clock_note(tessel_ui::Ui& ui, std::string_view title) {
    views::show_callout(ui, views::CalloutUse::ServerClockOff, title, views::callout_use(views::CalloutUse::ServerClockOff).body);
}

// --- The connection page

namespace {

using live::StateTone;

constexpr float chips_height = 14 + 30;  // the gap above the chips and their row

// A recorded failure wins over the sentence for the state. States without a sentence of their own
// repeat the state text that is also in the title.
std::string state_body(const live::ConnSnapshot& conn) {
    if (conn.failure) return *conn.failure;
    switch (conn.state_tone) {
    case StateTone::Untrusted: return "The server's certificate waits for your decision. Nothing was sent after GetEndpoints.";
    case StateTone::Connecting: return "Opening the session.";
    case StateTone::NotConnected: return "This connection is not open. Connect to start a session.";
    default: return conn.state_text;
    }
}

std::string_view state_glyph(StateTone tone) {
    switch (tone) {
    case StateTone::Untrusted: return icons::shield_alert;
    case StateTone::Rejected: return icons::shield_close;
    case StateTone::LoginRefused: return icons::user_2;
    case StateTone::Connecting: return icons::loader_2;
    case StateTone::NotConnected: return icons::plug;
    default: return icons::unplug;
    }
}

// At most one chip has its flag set to true: the certificate chip when there is one, otherwise the
// connect chip. That is why "Connect again" gets false after a rejected certificate.
std::vector<views::Chip> state_chips(const live::ConnSnapshot& conn) {
    const StateTone tone = conn.state_tone;
    std::vector<views::Chip> chips;
    if (tone == StateTone::Untrusted || tone == StateTone::Rejected)
        chips.push_back({"Review certificate", std::string(icons::eye), true, action::ReviewCertificate{conn.id}});
    // Untrusted and Connecting get no connect chip: the first waits for a decision on the
    // certificate, the second is already opening a session.
    if (tone == StateTone::Rejected || tone == StateTone::LoginRefused || tone == StateTone::Failed ||
        tone == StateTone::NotConnected)
        chips.push_back({tone == StateTone::NotConnected ? "Connect" : "Connect again", std::string(icons::plug),
                         tone != StateTone::Rejected, action::Connect{conn.id}});
    // The bench simulator has no saved connection to edit.
    if (conn.is_saved) {
        // After a refused login the edit dialog is asked to open at the credentials; in the other
        // states it gets AsOpened.
        const bool login = tone == StateTone::LoginRefused;
        chips.push_back({login ? "Fix credentials" : "Edit connection", std::string(icons::pencil), false,
                         action::EditConnection{conn.id, login ? action::DialogSection::Credentials
                                                               : action::DialogSection::AsOpened}});
    }
    return chips;
}

}  // namespace

ConnectionPage connection_page(const live::ConnSnapshot& conn) {
    return {state_glyph(conn.state_tone), fmt::format("{} \u00b7 {}", conn.name, conn.state_text), state_body(conn),
            state_chips(conn)};
}

void connection_header(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, std::vector<action::UiAction>& queue) {
    ConnectionPage page = connection_page(conn);
    const tessel_ui::Rect area = ui.max_rect();
    // The placeholder centres itself in what it is given: keep the chips' room out of it.
    tessel_ui::Rect panel;
    // In an area 600 high the placeholder gets the upper 556. The rectangle it returns is where
    // the chips attach, so this call has to come first.
    ui.child(tessel_ui::Rect{area.min, {area.max.x, area.max.y - chips_height}},
             [&](tessel_ui::Ui& top) { panel = tessel_ui::widgets::empty_state(top, page.glyph, page.title, page.body); });
    if (panel.empty() || page.chips.empty()) return;
    // The chips hang from the placeholder's bottom edge, around its horizontal centre. They are
    // moved out of `page`, so nothing may read them after this call.
    views::chip_row(ui, std::move(page.chips), queue, panel.centre().x, panel.max.y);
}

}  // namespace opc_ui::server
