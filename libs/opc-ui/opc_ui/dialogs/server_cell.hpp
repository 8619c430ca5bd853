// The "Server" value of the dialogs that send something: the connection's coloured tile with its
// initials, its name and, where the dialog names it, the endpoint after a middle dot.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string_view>

namespace opc_ui::dialogs {

// How a dialog names the connection it asks about.
struct ConnectionBadge {
    std::uint32_t color = 0;  // RGBA, red in the low byte
    std::string_view initials{};
    std::string_view name{};
    std::string_view endpoint{};  // shown after the name when not empty
};

// The connection `id` as the snapshot names it; one gone from the snapshot keeps `name` alone.
ConnectionBadge badge_of(const live::Snapshot& snapshot, std::string_view id, std::string_view name);

tessel_ui::Colour connection_colour(std::uint32_t rgba);

// A 14 x 14 tile (corner radius 3) in the connection's colour with the initials at 7.5 points, the
// name at 12 points in strong text, then " · {endpoint}" in secondary text when there is one.
void server_cell(tessel_ui::Ui& row, const ConnectionBadge& badge);

}  // namespace opc_ui::dialogs
