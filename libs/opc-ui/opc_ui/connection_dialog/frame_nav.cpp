// The connection dialog's navigation: the five sections with their subtitles and a dot where the
// form has a problem, drawn by the toolkit's section rail (arrow, Home and End keys included).
#include <opc_ui/connection_dialog/frame.hpp>

#include <tessel_ui/form/section_rail.hpp>
#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace opc_ui::connection_dialog {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::Rect;
using tessel_ui::Ui;

// "Sign" and "Encrypt" appear only when the policy is something other than "None"; a mode left at
// Sign beside policy "None" is not shown.
std::string_view endpoint_subtitle(const Form& form) {
    if (form.policy == "None") return "None";
    switch (form.mode) {
        case SecurityMode::Sign: return "Sign";
        case SecurityMode::SignAndEncrypt: return "Encrypt";
        case SecurityMode::None: break;
    }
    return "None";
}

std::string_view identity_subtitle(LoginKind kind) {
    switch (kind) {
        case LoginKind::UserName: return "username";
        case LoginKind::Certificate: return "certificate";
        // Shares the return after the switch, so the function has a result for any value of the
        // kind.
        case LoginKind::Anonymous: break;
    }
    return "anonymous";
}

// The order of the checks is the rule: read_only wins, and live_plant matters only when it is
// false.
std::string_view safety_subtitle(const Safety& safety) {
    if (safety.read_only) return "read-only";
    return safety.live_plant ? "live plant" : "standard";
}

// Goes through the problem list once for each section asked about, and stops at the first field
// that belongs there.
bool has_problem(const NewConn& dialog, Section section) {
    return std::ranges::any_of(dialog.problems, [&](const FormProblem& p) { return section_of(p.field) == section; });
}

}  // namespace

std::array<NavEntry, 5> nav_entries(const NewConn& dialog) {
    const Form& form = dialog.form;
    std::array<NavEntry, 5> entries{{
        {Section::General, section_title(Section::General), icons::settings, ""},
        {Section::Endpoint, section_title(Section::Endpoint), icons::globe, endpoint_subtitle(form)},
        {Section::Identity, section_title(Section::Identity), icons::user_2, identity_subtitle(form.login_kind)},
        {Section::Safety, section_title(Section::Safety), icons::shield, safety_subtitle(form.safety)},
        {Section::Advanced, section_title(Section::Advanced), icons::sliders_horizontal, ""},
    }};
    // The marks are set in a second pass, so the table above holds only what does not depend on
    // the problem list.
    for (NavEntry& entry : entries) entry.marked = has_problem(dialog, entry.section);
    return entries;
}

// The rail counts in plain indexes, so the section is cast to one and back. This holds as long as
// the sections are numbered from 0 without gaps, in the order of section_titles.
std::optional<Section> nav_key_target(Section from, tessel_ui::Key key) {
    const auto to = tessel_ui::form::rail_key_target(static_cast<std::size_t>(from), section_titles.size(), key);
    if (!to) return std::nullopt;
    return static_cast<Section>(*to);
}

// The entries are built anew on each call, so subtitles and marks follow the form without being
// stored. The section is the only part of the dialog written here, and only when the rail reports
// a choice.
void navigation(Ui& ui, NewConn& dialog, const Rect& area) {
    const std::array<NavEntry, 5> entries = nav_entries(dialog);
    std::array<tessel_ui::form::RailRow, 5> rows;
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows[i] = {entries[i].title, entries[i].glyph, entries[i].subtitle, entries[i].marked};
    // The rows stand in the order of `Section`, so a row's index is its section.
    const auto chosen = tessel_ui::form::section_rail(ui, area, rows, static_cast<std::size_t>(dialog.section), "opc-nc-nav-focus");
    if (chosen) dialog.section = entries[*chosen].section;
}

}  // namespace opc_ui::connection_dialog
