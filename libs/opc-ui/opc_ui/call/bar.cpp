/*
 * Lays out the note and the call button in one row and reports a click. It starts no call itself,
 * so the caller has to act on the result. The note is worked out here from the method's facts and
 * the connection, but whether the button is enabled is the caller's choice: a note does not
 * disable it.
 */
#include <opc_ui/call/bar.hpp>

#include <opc_ui/value_entry/write_case.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <fmt/format.h>

namespace opc_ui::call {

namespace {
constexpr float bar_gap = 10;
constexpr float note_size = 11;
}  // namespace

std::string call_note(const operations::MethodComplete& facts, const live::ConnSnapshot& conn) {
    // The first reason that holds wins, refusals before the mere question, so the live plant text
    // appears only when both executable flags are true.
    if (!facts.executable) return "The method is not executable on this server.";
    if (!facts.user_executable)
        return fmt::format("UserExecutable is false for {}: the server would refuse the call.",
                           value_entry::login_text(conn.login));
    if (conn.guard == live::Guard::LivePlant)
        return fmt::format("{} is a live plant: the call asks for the method name first.", conn.name);
    return {};
}

bool call_bar(tessel_ui::Ui& ui, const operations::MethodComplete& facts, const live::ConnSnapshot& conn,
              std::string_view method_label, bool enabled) {
    bool clicked = false;
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({bar_gap, 0});
        const std::string note = call_note(facts, conn);
        // Without a note nothing is painted or recorded, and the button becomes the row's first
        // item.
        if (!note.empty()) {
            const tessel_ui::Response r = tessel_ui::widgets::paint_text(
                row, note, tessel_ui::FontId::proportional(note_size), row.colours().text_muted);
            row.ctx().record("call-note", r);
        }
        const std::string label = fmt::format("Call {}", method_label);
        // The kind follows the guard alone, so on a live plant the button keeps the danger kind
        // even when the note gives another reason.
        const auto kind = conn.guard == live::Guard::LivePlant ? tessel_ui::widgets::ButtonKind::Danger
                                                               : tessel_ui::widgets::ButtonKind::Primary;
        const tessel_ui::Response button = tessel_ui::widgets::button(
            row, {.icon = tessel_ui::icons::play, .label = label, .kind = kind, .enabled = enabled});
        row.ctx().record("call-button", button);
        clicked = button.clicked_or_activated();
    });
    return clicked;
}

}  // namespace opc_ui::call
