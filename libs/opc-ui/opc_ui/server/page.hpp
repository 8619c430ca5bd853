// The server page of a connection with an active session: what the server says about itself in its
// standard Server nodes, as a strip of six figures over a note on a skewed clock, and under them the
// information panel (session, channel, build, limits, namespaces, diagnostics), all in one scrolling
// area. It asks for the nodes on first sight and again every 5 s while it is drawn, so a hidden page
// reads nothing.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/server/server_nodes.hpp>

#include <tessel_ui/ui.hpp>

#include <array>
#include <chrono>
#include <cstdint>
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
void server_page(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, std::vector<UiAction>& queue, const PageClock& clock);

}  // namespace opc_ui::server
