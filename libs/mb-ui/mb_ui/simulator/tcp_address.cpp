/*
 * Draws an editable address draft each frame and turns a confirmed draft into one queued action.
 * The draft, the saved address it began from, the last refusal and the field's focus stay in the
 * view state between frames. The row first restarts a stale draft, then lays out its widgets, and
 * only after that checks the text and queues it, so a new refusal shows from the following frame.
 */
#include <mb_ui/simulator/tcp_address.hpp>

#include <mb_ui/connection_dialog/endpoint_check.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/widgets.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/fonts.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <cmath>

namespace mb_ui::simulator {
namespace {

using tessel_ui::FontId;

constexpr float address_row_height = 44;
constexpr float address_field_height = 32;  // the text field's own height
constexpr float address_field_width = 220;

// 12-point text on the middle line of the row's field.
void address_row_text(tessel_ui::Ui& row, std::string_view text, tessel_ui::Colour colour) {
    const auto galley = row.fonts().layout(tessel_ui::TextJob::simple(text, FontId::proportional(12), colour));
    const auto slot = row.allocate({galley->size.x, address_field_height}, tessel_ui::Sense::Hover);
    row.painter().galley({slot.rect.min.x, std::round(slot.rect.centre().y - galley->size.y / 2)}, *galley, colour);
}

}  // namespace

// Splits at the last colon, so an IPv6 host keeps its own: "[::1]:5020" gives the host "[::1]",
// which then loses its brackets, and the port "5020". Without a colon the whole text is the host
// and the port is empty. A host problem is reported before a port problem.
std::optional<std::string_view> tcp_address_problem(std::string_view text) {
    const std::string_view address = hvx_core::unicode::trim(text);
    const std::size_t colon = address.rfind(':');
    std::string_view host = address.substr(0, colon);
    const std::string_view port = colon == std::string_view::npos ? std::string_view{} : address.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const auto messages = connection_dialog::check_endpoint(host, port, "Enter the address to listen on, as host:port.");
    return messages.host ? messages.host : messages.port;
}

void tcp_address_row(tessel_ui::Ui& ui, plugin::SimulatorViewState& state, std::string_view saved, const std::string& id,
                     plugin::ViewSink& sink) {
    // Typing survives from frame to frame, but once `saved` differs from the address the draft
    // began with, the text and its refusal are replaced.
    if (state.tcp_address_of != saved) {
        state.tcp_address = std::string(saved);
        state.tcp_address_of = std::string(saved);
        state.tcp_address_problem.reset();
    }
    const auto& c = ui.colours();
    const auto band = ui.allocate({ui.available_width(), address_row_height}, tessel_ui::Sense::Hover);
    // Half a unit above a whole coordinate centres the 1-wide line: a band ending at 100.3 draws
    // at 99.5, covering 99 to 100.
    ui.painter().hline(band.rect.min.x, band.rect.max.x, std::floor(band.rect.max.y) - 0.5f, {1, c.border});
    const float inset = (address_row_height - address_field_height) / 2;
    const tessel_ui::Rect inner({band.rect.min.x + 12, band.rect.min.y + inset}, {band.rect.max.x - 8, band.rect.max.y - inset});
    bool save = false;
    ui.child(inner, [&](tessel_ui::Ui& area) {
        area.horizontal([&](tessel_ui::Ui& row) {
            row.set_spacing({8, 0});
            address_row_text(row, "TCP address", c.text_secondary);
            const auto field = tessel_ui::widgets::text_input(row, state.tcp_address, "host:port", true, address_field_width, false,
                                                              state.tcp_address_problem.has_value());
            if (field.changed) state.tcp_address_problem.reset();
            // Enter is recognised by the focus held last frame and gone in this one, so the stored
            // flag must be read before the next line overwrites it.
            save = state.tcp_address_focused && !field.has_focus && views::enter_pressed(row.ctx().keys());
            state.tcp_address_focused = field.has_focus;
            tessel_ui::widgets::ButtonSpec button;
            button.icon = tessel_ui::icons::save;
            button.label = "Save";
            button.enabled = hvx_core::unicode::trim(state.tcp_address) != saved;
            // The button call stands first in the `||` so that it is drawn even when Enter already
            // asked for the save; an unchanged address is not saved either way.
            save = (tessel_ui::widgets::button(row, button).clicked_or_activated() || save) && button.enabled;
            if (state.tcp_address_problem) address_row_text(row, *state.tcp_address_problem, c.bad);
        });
    });
    if (!save) return;
    state.tcp_address_problem = tcp_address_problem(state.tcp_address);
    if (state.tcp_address_problem) return;
    sink.queue({plugin::ModbusAction::SaveSimulatorAddress{id, std::string(hvx_core::unicode::trim(state.tcp_address))}});
}

}  // namespace mb_ui::simulator
