// The connection page: what the server page shows instead of a view that needs a session while the
// connection has none. It says why (the connection's state and its last failure) and offers what
// can be done next: review the server's certificate, connect again, fix the saved connection.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/views/chip_row.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::server {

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
