// The server page of a connection with an active session: what the server says about itself in its
// standard Server nodes, as a strip of six figures over a note on a skewed clock, and under them the
// information panel (session, channel, build, limits, namespaces, diagnostics), all in one scrolling
// area. It asks for the nodes on first sight and again every 5 s while it is drawn, so a hidden page
// reads nothing.
//
// The note the server page shows about a server whose clock is off from this computer's by more
// than a second: harmless for values, but certificate checks and history time ranges run on the
// server's clock.
//
// The connection page: what the server page shows instead of a view that needs a session while the
// connection has none. It says why (the connection's state and its last failure) and offers what
// can be done next: review the server's certificate, connect again, fix the saved connection.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/server/server_nodes.hpp>
#include <opc_ui/views/chip_row.hpp>

#include <tessel_ui/ui.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::server {

inline constexpr std::chrono::seconds server_refresh_every{5};

// Both clocks at drawing time: the steady one for the refresh, the wall one (Unix ms) for "Up".
struct PageClock {
    std::chrono::steady_clock::time_point now;
    std::int64_t wall_ms = 0;
};

enum class CellTone : std::uint8_t { Plain, Good, Bad, Warn };

struct StatusCell {
    std::string_view label;
    std::string value;
    std::string note;
    std::string_view icon;
    CellTone tone = CellTone::Plain;
};

// State, Up, ServiceLevel, Clock, Round trip, Channel.
std::array<StatusCell, 6> status_cells(const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
                                       std::int64_t wall_ms);

// True once the facts are 5 whole seconds old.
bool refresh_due(const server::ServerNodesFacts& facts, std::chrono::steady_clock::time_point now);

// How long until the page must be drawn again: at most a second, and no later than the refresh.
std::chrono::nanoseconds repaint_delay(const server::ServerNodesFacts& facts, std::chrono::steady_clock::time_point now);

// The connection's published Server nodes state; NotRead before anything was published.
const server::ServerNodesRead& server_nodes_of(const live::ConnSnapshot& conn);

// Draws the page of `conn`, queueing the reads it needs.
void server_page(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, std::vector<action::UiAction>& queue, const PageClock& clock);

// Below this the offset is measuring noise and gets no note.
inline constexpr std::int64_t clock_note_from_ms = 1001;

// The size of an offset in seconds with one decimal, without its sign: "12.3" for -12345.
std::string skew_seconds(std::int64_t offset_ms);

// "The server clock is 1.0 s ahead of this computer." for an offset (the server's clock minus
// ours) of at least `clock_note_from_ms` either way; none below that or while no offset is known.
std::optional<std::string> clock_note_title(std::optional<std::int64_t> offset_ms);

// The info callout with `title` and the sentence on what a skew breaks.
void clock_note(tessel_ui::Ui& ui, std::string_view title);

// --- The connection page

// The page's glyph, title, sentence and chips, from the connection's state alone.
struct ConnectionPage {
    std::string_view glyph;
    std::string title;  // "{name} · {status}"
    std::string body;   // the last failure's detail, else a sentence for the state
    std::vector<views::Chip> chips;
};

ConnectionPage connection_page(const live::ConnSnapshot& conn);

// Draws the page centred in the ui's area; a pressed chip's action goes onto `queue`.
void connection_header(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, std::vector<action::UiAction>& queue);

}  // namespace opc_ui::server
