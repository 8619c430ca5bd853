/*
 * Stands in for connection dialog sections that have no editor in this build, draws the dialog's
 * footer and runs the form's checks. The checks refill the dialog's message list and, on failure,
 * switch to the section of the first message. The section page then prints the messages that
 * belong to the section being shown, so a failed check ends up where its text can be read.
 */
#include <mb_ui/dialogs/new_conn_pages.hpp>

#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::dialogs {
namespace {

std::string_view page_purpose(Section section) {
    switch (section) {
        case Section::General: return "It will edit the connection's name, site and colour.";
        case Section::Endpoint: return "It will edit the serial port, the network endpoint or the simulator's endpoints.";
        case Section::SshTunnel: return "It will edit the SSH bastion, its user and how it authenticates.";
        case Section::Safety: return "It will set the live-plant and read-only guards and the read-back.";
        default: return "It will edit the timing, the largest read and the address notation.";
    }
}

}  // namespace

void section_page(tessel_ui::Ui& ui, NewConnDialog& dialog, ModbusPlugin&, bool&) {
    const auto tabs = section_tabs(dialog.form);
    const auto tab = std::find_if(tabs.begin(), tabs.end(), [&](const SectionTab& t) { return t.section == dialog.section; });
    // A section that has no tab for the current form still gets a readable sentence, starting with
    // "This page:".
    const std::string_view label = tab == tabs.end() ? std::string_view("This") : tab->label;
    ui.add_space(18);
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.add_space(22);
        row.vertical([&](tessel_ui::Ui& col) {
            tessel_ui::widgets::muted_note(col, fmt::format("{} page: not in this build. {}", label, page_purpose(dialog.section)));
            for (const auto& m : dialog.messages)
                if (section_of(m.field) == dialog.section)
                    tessel_ui::widgets::paragraph(col, m.text, tessel_ui::FontId::proportional(12), col.colours().bad);
        });
    });
}

// False means Cancel was clicked or activated in this call; otherwise true.
bool footer(tessel_ui::Ui& row, NewConnDialog&, ModbusPlugin&) {
    tessel_ui::widgets::ButtonSpec cancel;
    cancel.label = "Cancel";
    return !tessel_ui::widgets::button(row, cancel).clicked_or_activated();
}

// Replaces the messages of the previous check, so corrected fields lose theirs. With no messages
// the open section stays as it is.
bool apply_checks(NewConnDialog& dialog) {
    dialog.messages = check_form(dialog.form);
    if (dialog.messages.empty()) return true;
    dialog.section = section_of(dialog.messages.front().field);
    return false;
}

}  // namespace mb_ui::dialogs
