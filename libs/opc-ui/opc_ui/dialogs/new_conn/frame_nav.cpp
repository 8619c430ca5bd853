// The connection dialog's navigation: the five sections with their subtitles, a dot where the
// form has a problem, and the arrow, Home and End keys moving the focus along the column.
#include <opc_ui/dialogs/new_conn/frame.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/focus_ring.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace opc_ui::dialogs::new_conn {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// `nav_row` allocates each row at this height, and the column puts `row_gap` between two rows.
constexpr float row_height = 32;
constexpr float row_gap = 2;

// The policy is looked at before the mode, so a form with policy "None" and a leftover mode of
// Sign still reads "None". A mode without a case of its own also ends there.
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
        case LoginKind::Anonymous: break;
    }
    return "anonymous";
}

// Read-only is tested first, so a form that has both guards on reads "read-only" and not "live
// plant".
std::string_view safety_subtitle(const Safety& safety) {
    if (safety.read_only) return "read-only";
    return safety.live_plant ? "live plant" : "standard";
}

// One problem is enough for the dot; `section_of` maps the problem's field to the section that
// shows it.
bool has_problem(const NewConn& dialog, Section section) {
    return std::ranges::any_of(dialog.problems, [&](const FormProblem& p) { return section_of(p.field) == section; });
}

// The row the keyboard focus moves to in the next frame, after a key on a focused row.
tessel_ui::Id focus_slot() { return tessel_ui::Id::global("opc-nc-nav-focus"); }

// Paints back to front into the rectangle `nav_row` allocated: fill, glyph, dot, title, subtitle,
// focus ring. The open section's fill wins over the hover fill.
void paint_row(Ui& ui, const NavEntry& entry, const tessel_ui::Response& row, bool current) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const Rect& r = row.rect;
    const tessel_ui::Painter painter = ui.painter();
    if (current) painter.rect_filled(r, 6, c.selection);
    else if (row.hovered) painter.rect_filled(r, 6, c.hover);
    const tessel_ui::Colour ink = current || row.hovered ? c.text : c.text_secondary;
    // The 14-wide glyph spans 10 to 24 from the row's left edge, clear of the title at 34; the
    // problem dot sits on its upper right corner.
    const ImVec2 glyph_centre{r.min.x + 17, r.centre().y};
    painter.glyph(glyph_centre, 14, entry.glyph, ink);
    if (entry.marked) painter.circle_filled({glyph_centre.x + 6, r.centre().y - 6}, 3, c.bad);
    const auto title = ui.fonts().layout(TextJob::simple(entry.title, FontId::proportional(13), ink));
    // Rounding puts the text on a whole coordinate: a title 15 high in a row centred at 16 would
    // start at 8.5 and is drawn at 9.
    painter.galley({r.min.x + 34, std::round(r.centre().y - title->size.y / 2)}, *title, ink);
    if (!entry.subtitle.empty()) {
        const auto sub = ui.fonts().layout(TextJob::simple(entry.subtitle, FontId::proportional(11), c.text_muted));
        painter.galley({r.max.x - 10 - sub->size.x, std::round(r.centre().y - sub->size.y / 2)}, *sub, c.text_muted);
    }
    if (row.has_focus) tessel_ui::widgets::focus_ring(painter, r, 6, c.accent);
}

// Must be called for the focused row only, because it consumes the key and other widgets then no
// longer see it. It stops at the first key found, so one call makes one move.
std::optional<Section> key_on_focused_row(tessel_ui::Context& ctx, Section from) {
    for (const tessel_ui::Key key : {tessel_ui::Key::Down, tessel_ui::Key::Up, tessel_ui::Key::Home, tessel_ui::Key::End})
        if (ctx.consume_key(tessel_ui::mods::none, key)) return nav_key_target(from, key);
    return std::nullopt;
}

// Draws one row and reports a click or key through `chosen`, leaving `dialog.section` alone. Focus
// travels through `focus_slot`: the row that had the key stores the target's index, and the target
// row takes the focus when it is next drawn.
void nav_row(Ui& ui, NewConn& dialog, const NavEntry& entry, std::optional<Section>& chosen) {
    const auto index = static_cast<int>(entry.section);
    const tessel_ui::Response row =
        ui.allocate({ui.available_width(), row_height}, tessel_ui::Sense::Click, fmt::format("nc-nav{}", index));
    tessel_ui::Memory& memory = ui.ctx().memory();
    if (const int* wanted = memory.get<int>(focus_slot()); wanted && *wanted == index) {
        ui.request_focus(row);
        // No section has index -1, so the request is used up once; left in place, it would pull
        // the focus back to this row in every frame.
        memory.put(focus_slot(), -1);
    }
    paint_row(ui, entry, row, dialog.section == entry.section);
    if (row.clicked_or_activated()) chosen = entry.section;
    if (!row.has_focus) return;
    const std::optional<Section> next = key_on_focused_row(ui.ctx(), entry.section);
    if (!next) return;
    // An arrow, Home or End opens the target section as well as moving the focus to it, and
    // replaces a click taken on this row in the same frame.
    chosen = next;
    memory.put(focus_slot(), static_cast<int>(*next));
    ui.ctx().request_repaint();
}

}  // namespace

// The order here is the order on screen and has to match the `Section` values, since the arrow
// keys step through those. The subtitles are views of string literals, so they outlive the form;
// an empty one is not painted.
std::array<NavEntry, 5> nav_entries(const NewConn& dialog) {
    const Form& form = dialog.form;
    std::array<NavEntry, 5> entries{{
        {Section::General, section_title(Section::General), icons::settings, ""},
        {Section::Endpoint, section_title(Section::Endpoint), icons::globe, endpoint_subtitle(form)},
        {Section::Identity, section_title(Section::Identity), icons::user_2, identity_subtitle(form.login_kind)},
        {Section::Safety, section_title(Section::Safety), icons::shield, safety_subtitle(form.safety)},
        {Section::Advanced, section_title(Section::Advanced), icons::sliders_horizontal, ""},
    }};
    for (NavEntry& entry : entries) entry.marked = has_problem(dialog, entry.section);
    return entries;
}

// Wraps at both ends. With five sections, Down from index 4 gives (4 + 1) % 5 = 0 and Up from
// index 0 gives (0 + 5 - 1) % 5 = 4; without the added count, -1 % 5 would stay -1. Home and End
// name their sections, so they must follow a change of the first or last one.
std::optional<Section> nav_key_target(Section from, tessel_ui::Key key) {
    constexpr int count = static_cast<int>(section_titles.size());
    const int index = static_cast<int>(from);
    switch (key) {
        case tessel_ui::Key::Down: return static_cast<Section>((index + 1) % count);
        case tessel_ui::Key::Up: return static_cast<Section>((index + count - 1) % count);
        case tessel_ui::Key::Home: return Section::General;
        case tessel_ui::Key::End: return Section::Advanced;
        default: return std::nullopt;
    }
}

void navigation(Ui& ui, NewConn& dialog, const Rect& area) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Painter painter = ui.painter();
    painter.rect_filled(area, {}, c.panel);
    painter.vline(area.max.x - 0.5f, area.min.y, area.max.y, {1, c.border});
    std::optional<Section> chosen;
    // The border takes the last unit on the right, so an inset of 9 there leaves the same 8 free
    // as on the left.
    const Rect inner({area.min.x + 8, area.min.y + 10}, {area.max.x - 9, area.max.y - 10});
    ui.child(inner, ui.make_id("nc-nav-column"), [&](Ui& column) {
        column.set_spacing({0, row_gap});
        for (const NavEntry& entry : nav_entries(dialog)) nav_row(column, dialog, entry, chosen);
    });
    // Applied after all rows are drawn: a change inside the loop could highlight both the old and
    // the new section in one frame.
    if (chosen) dialog.section = *chosen;
}

}  // namespace opc_ui::dialogs::new_conn
