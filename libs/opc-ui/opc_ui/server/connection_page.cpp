/*
 * Builds and draws the page shown for a connection without a session. connection_page derives
 * glyph, title, sentence and chips from the snapshot and draws nothing, while connection_header
 * rebuilds that page on each call, lays it out and hangs the chips below the text panel. A pressed
 * chip reaches the caller only through the queue.
 */
#include <opc_ui/server/page.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace opc_ui::server {
namespace {

namespace icons = tessel_ui::icons;
using live::StateTone;

constexpr float chips_height = 14 + 30;  // the gap above the chips and their row

std::string state_body(const live::ConnSnapshot& conn) {
    // A recorded failure wins over the sentence for the state, whatever the tone is.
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

// At most one chip carries a true flag: the review for Untrusted and Rejected, the connect for
// LoginRefused, Failed and NotConnected. An unsaved connection that is Connecting gets no chips at
// all.
std::vector<views::Chip> state_chips(const live::ConnSnapshot& conn) {
    const StateTone tone = conn.state_tone;
    std::vector<views::Chip> chips;
    if (tone == StateTone::Untrusted || tone == StateTone::Rejected)
        chips.push_back({"Review certificate", std::string(icons::eye), true, action::ReviewCertificate{conn.id}});
    // Untrusted is left out, so reconnecting is not offered while the certificate decision is
    // open; Rejected offers both.
    if (tone == StateTone::Rejected || tone == StateTone::LoginRefused || tone == StateTone::Failed ||
        tone == StateTone::NotConnected)
        chips.push_back({tone == StateTone::NotConnected ? "Connect" : "Connect again", std::string(icons::plug),
                         tone != StateTone::Rejected, action::Connect{conn.id}});
    // The bench simulator has no saved connection to edit.
    if (conn.is_saved) {
        // After a refused login the same dialog opens at its credentials section.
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
    // With 44 kept back, an area 400 high leaves 356 for the placeholder to centre in. The
    // rectangle it returns places the chips, so it must be drawn first.
    ui.child(tessel_ui::Rect{area.min, {area.max.x, area.max.y - chips_height}},
             [&](tessel_ui::Ui& top) { panel = tessel_ui::widgets::empty_state(top, page.glyph, page.title, page.body); });
    // An empty rectangle gives no position to place chips against.
    if (panel.empty() || page.chips.empty()) return;
    views::chip_row(ui, std::move(page.chips), queue, panel.centre().x, panel.max.y);
}

}  // namespace opc_ui::server
