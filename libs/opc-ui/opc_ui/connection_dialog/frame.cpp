// The connection dialog's modal window: the title, the navigation beside the open section's
// scrolled content, and the footer. The footer's buttons only set `action`.
//
// The connection dialog's navigation: the five sections with their subtitles and a dot where the
// form has a problem, drawn by the toolkit's section rail (arrow, Home and End keys included).
//
// The status line: nothing, a busy text behind a turning glyph, or a result with its title and
// detail, cut to the width it is given and shown in full in its tooltip.
#include <opc_ui/connection_dialog/frame.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/form/section_rail.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/modal.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace opc_ui::connection_dialog {
namespace {

namespace widgets = tessel_ui::widgets;
namespace icons = tessel_ui::icons;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr float nav_width = 196;
constexpr float max_width = 780;
// Bounds the whole window, title and footer included, so the body gets at most 640 - 106 = 534.
constexpr float max_height = 640;
constexpr float button_gap = 8;
// The modal's title bar and button bar, and the rules over and under the body.
constexpr float title_and_footer = 48 + 56 + 2;

// The text is laid out before any space is claimed, because the allocated size is the size of the
// finished layout.
void title_row(Ui& row, const NewConn& dialog) {
    const tessel_ui::theme::Colours& c = row.colours();
    const auto g = row.fonts().layout(TextJob::simple(frame_title(dialog), tessel_ui::theme::semibold(15), c.text));
    const tessel_ui::Response r = row.allocate(g->size, tessel_ui::Sense::Hover, "nc-title");
    row.painter().galley(r.rect.min, *g, c.text);
}

// The open section in its own scroll area, whose id names the section so that each section keeps
// its scroll position; the section sits inside margins of 22 left, right and bottom and 18 on top.
void content(Ui& ui, const Rect& area, const FrameContext& frame_ctx) {
    NewConn& dialog = frame_ctx.dialog;
    ui.child(area, ui.make_id("nc-content"), [&](Ui& page) {
        const std::string scroll = fmt::format("nc-scroll-{}", static_cast<int>(dialog.section));
        widgets::scroll_area(page, scroll.c_str(), [&](Ui& inner) {
            const ImVec2 at = inner.cursor();
            // The section is laid out in a rectangle 8192 high, so the visible area does not limit
            // it; its real height is measured afterwards. The width gives up 22 on both sides but
            // stays at 200 or more: 600 available leaves 556, while 230 leaves 200.
            const Rect section_area = Rect::from_min_size({at.x + 22, at.y + 18},
                                                          {std::max(200.0f, inner.available_width() - 44), 8192});
            // Filled in by the child below and read by the advance after it, so the child has to
            // be drawn first.
            float height = 0;
            inner.child(section_area, inner.make_id("nc-section"), [&](Ui& section) {
                section.set_spacing({8, 8});
                sections::show(section, section_area, dialog, frame_ctx.close, frame_ctx.inputs);
                // Measured from the cursor and not from the section's top, so the upper margin of
                // 18 is already in it. A section 300 high gives 318 here, and the advance below
                // adds the lower margin for 340 in all. Without that advance the scroll area would
                // not learn how tall its content is.
                height = std::max(0.0f, section.min_rect().max.y - at.y);
            });
            inner.advance({inner.available_width(), height + 22});
        });
    });
}

void body(Ui& ui, tessel_ui::Context& ctx, const FrameContext& frame_ctx) {
    // The window keeps 32 free of the screen's height until it reaches its maximum. A screen 600
    // high gives 568 - 106 = 462 for the body, one 1000 high gives 534, and a very low screen
    // gives 0 instead of a negative height.
    const float height = std::max(0.0f, std::min(ctx.screen_rect().height() - 32, max_height) - title_and_footer);
    const tessel_ui::Response area = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover, "nc-body");
    const Rect nav(area.rect.min, {area.rect.min.x + nav_width, area.rect.max.y});
    // Navigation comes before the content because it may change the open section; the content then
    // reads the new one and draws it in this same frame.
    navigation(ui, frame_ctx.dialog, nav);
    content(ui, Rect({nav.max.x, area.rect.min.y}, area.rect.max), frame_ctx);
}

// Draws the button as well as reporting it, so it has to be called in the order in which the
// buttons are to stand in the row.
bool pressed(Ui& row, std::string_view label, widgets::ButtonKind kind, bool enabled) {
    return widgets::button(row, {.label = label, .kind = kind, .enabled = enabled}).clicked_or_activated();
}

// Right to left: Cancel, Save, Save and connect, then the status line in what is left, then Test.
void footer(Ui& row, NewConn& dialog) {
    // The same gap is subtracted again when the status line's width is worked out, so the two have
    // to change together.
    row.set_spacing({button_gap, 0});
    // Read once for all three buttons. Cancel hangs on it too, so a pending save job blocks
    // leaving through this button as well as saving a second time.
    const bool saving_allowed = save_enabled(dialog);
    if (pressed(row, "Cancel", widgets::ButtonKind::Quiet, saving_allowed)) dialog.action = DialogAction::Cancel;
    if (pressed(row, "Save", widgets::ButtonKind::Default, saving_allowed)) dialog.action = DialogAction::Save;
    if (pressed(row, "Save and connect", widgets::ButtonKind::Primary, saving_allowed))
        dialog.action = DialogAction::SaveAndConnect;
    // One spec serves both the measuring and the drawing of the button, so the width reserved for
    // it is the width it takes.
    const widgets::ButtonSpec test{.label = "Test connection", .enabled = test_enabled(dialog)};
    // The status line is placed before the Test button and would otherwise take all that is left;
    // the button's width and one gap are held back for it.
    status_line(row, dialog.status, row.available_width() - widgets::button_width(row, test) - button_gap);
    const tessel_ui::Response r = widgets::button(row, test);
    tessel_ui::chrome::tooltip(r, "Connects with these values and closes the session; nothing is saved",
                               tessel_ui::chrome::TooltipPlacement::above());
    if (r.clicked_or_activated()) dialog.action = DialogAction::Test;
}

}  // namespace

// The name comes from the profile being edited and not from the form's name field, so the title
// stays the same while a new name is typed.
std::string frame_title(const NewConn& dialog) {
    if (!dialog.form.editing) return "New connection";
    return fmt::format("Edit {}", dialog.form.editing->name);
}

// Three things hold the test back: a test in any phase but None, a running endpoints request, and
// a secret reply still awaited for a test. A pending save job is not among them.
bool test_enabled(const NewConn& dialog) {
    return dialog.test.phase == TestPhase::None && !dialog.endpoints_request && !dialog.test_secret_reply;
}

bool save_enabled(const NewConn& dialog) { return !dialog.save_job; }

// A wish to close can arrive in two ways: the window's own comes back as the result, while a
// section sets `close` in the context. A caller has to look at both. The three part callbacks
// capture local variables by reference, so they may run only while this call lasts.
bool frame(tessel_ui::Context& ctx, const FrameContext& frame_ctx) {
    widgets::ModalSpec spec{std::string(dialog_window_id), max_width};
    // Without insets the navigation column reaches the window's edge; the content adds its own
    // margins instead.
    spec.body_inset_x = 0;
    spec.body_inset_y = 0;
    widgets::ModalParts parts;
    parts.title = [&](Ui& row) { title_row(row, frame_ctx.dialog); };
    parts.body = [&](Ui& inside) { body(inside, ctx, frame_ctx); };
    parts.footer = [&](Ui& row) { footer(row, frame_ctx.dialog); };
    return widgets::show_modal(ctx, spec, parts);
}

namespace {

// The policy is asked first and outweighs the mode: policy "None" with mode Sign still reads
// "None". With another policy the mode decides, and mode None leads to the same word.
std::string_view endpoint_subtitle(const Form& form) {
    if (form.policy == "None") return "None";
    switch (form.mode) {
        case store::SecurityMode::Sign: return "Sign";
        case store::SecurityMode::SignAndEncrypt: return "Encrypt";
        case store::SecurityMode::None: break;
    }
    return "None";
}

std::string_view identity_subtitle(LoginKind kind) {
    switch (kind) {
        case LoginKind::UserName: return "username";
        case LoginKind::Certificate: return "certificate";
        // Anonymous leaves the switch for the shared return below, which also gives a value
        // outside the enumerators a text. With no default label, a compiler can warn when a new
        // kind is not handled.
        case LoginKind::Anonymous: break;
    }
    return "anonymous";
}

// Read-only hides the live plant mark: a profile with both set shows "read-only".
std::string_view safety_subtitle(const store::Safety& safety) {
    if (safety.read_only) return "read-only";
    return safety.live_plant ? "live plant" : "standard";
}

// Problems are recorded by field, and section_of maps a field to its section, so one match is
// enough and further problems in the same section change nothing.
bool has_problem(const NewConn& dialog, Section section) {
    return std::ranges::any_of(dialog.problems, [&](const FormProblem& p) { return section_of(p.field) == section; });
}

}  // namespace

// General and Advanced have no subtitle. The subtitles are views of string literals, so they stay
// valid after the entries are copied or returned.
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

// Section values double as row indexes from 0, in both directions of the cast. A new section
// therefore needs its place in the enumeration, in section_titles and in the entries above alike.
std::optional<Section> nav_key_target(Section from, tessel_ui::Key key) {
    const auto to = tessel_ui::form::rail_key_target(static_cast<std::size_t>(from), section_titles.size(), key);
    if (!to) return std::nullopt;
    return static_cast<Section>(*to);
}

void navigation(Ui& ui, NewConn& dialog, const Rect& area) {
    const std::array<NavEntry, 5> entries = nav_entries(dialog);
    std::array<tessel_ui::form::RailRow, 5> rows;
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows[i] = {entries[i].title, entries[i].glyph, entries[i].subtitle, entries[i].marked};
    // The rows stand in the order of `Section`, so a row's index is its section.
    const auto chosen = tessel_ui::form::section_rail(ui, area, rows, static_cast<std::size_t>(dialog.section), "opc-nc-nav-focus");
    // Nothing chosen leaves the open section as it was. The row index is looked up in the entries,
    // which were built in the same order as the rows.
    if (chosen) dialog.section = entries[*chosen].section;
}

namespace {

// The glyph is centred 7 from the left and so covers 0 to 14; text starting at 21 leaves a gap of
// 7 after it. Changing the size means changing the centre and the text's start too.
constexpr float glyph_size = 14;
constexpr float text_left = 21;
constexpr float text_size = 12;

// The glyph turned by `quarters` quarter turns about its centre: the vertices it added to the draw
// list are rotated in place, which is exact for right angles.
void turned_glyph(const tessel_ui::Painter& painter, ImVec2 centre, std::string_view glyph, tessel_ui::Colour colour,
                  int quarters) {
    ImDrawList* list = painter.draw_list();
    // Marks where the glyph's own vertices will begin. Whatever was drawn earlier lies before this
    // index and must not be turned, so it has to be read before the glyph is drawn.
    const int first = list->VtxBuffer.Size;
    painter.glyph(centre, glyph_size, glyph, colour);
    for (int turn = 0; turn < quarters; ++turn)
        for (int i = first; i < list->VtxBuffer.Size; ++i) {
            ImVec2& p = list->VtxBuffer[i].pos;
            // Both new coordinates are computed from the old ones before the assignment happens. A
            // point 5 to the right of the centre moves to 5 below it, which is a clockwise turn
            // because y grows downwards.
            p = {centre.x - (p.y - centre.y), centre.y + (p.x - centre.x)};
        }
}

// At 1.6 seconds, 6.4 is floored to 6 and the remainder by 4 is 2, so the glyph stands upside
// down. The remainder is taken before the cast, so a long running clock does not overflow the int.
int quarter_turns(double seconds) { return static_cast<int>(std::fmod(std::floor(seconds * 4), 4.0)); }

void busy_line(Ui& row, const tessel_ui::Rect& r, std::string_view text) {
    const tessel_ui::theme::Colours& c = row.colours();
    const float y = r.centre().y;
    turned_glyph(row.painter(), {r.min.x + 7, y}, icons::refresh_cw, c.text_muted, quarter_turns(row.ctx().time()));
    TextJob job = TextJob::simple(text, FontId::proportional(text_size), c.text_muted);
    // At least 10 is kept for the text, so a very narrow line does not pass a zero or negative
    // wrap width to the layout.
    job.wrap.max_width = std::max(10.0f, r.width() - text_left);
    job.wrap.max_rows = 1;
    const auto g = row.fonts().layout(job);
    row.painter().galley({r.min.x + text_left, y - g->size.y / 2}, *g, c.text_muted);
}

// Title and detail are one text job, so they share a single row and are cut as one: the detail at
// the end is lost first.
void result_line(Ui& row, const tessel_ui::Rect& r, const StatusResult& result) {
    const tessel_ui::theme::Colours& c = row.colours();
    const tessel_ui::Colour ink = result.ok ? c.good : c.bad;
    const float y = r.centre().y;
    row.painter().glyph({r.min.x + 7, y}, glyph_size, result.ok ? icons::check_circle_2 : icons::alert_circle, ink);
    TextJob job;
    job.wrap.max_width = std::max(10.0f, r.width() - text_left);
    job.wrap.max_rows = 1;
    job.append(result.title, 0, tessel_ui::TextFormat::simple(FontId::proportional(text_size), ink));
    // The separating dot belongs to the detail and is left out with it. After a success the detail
    // takes the secondary colour, after a failure the same colour as the title.
    if (!result.detail.empty())
        job.append(fmt::format("\u00b7 {}", result.detail), 7,
                   tessel_ui::TextFormat::simple(FontId::proportional(text_size), result.ok ? c.text_secondary : c.bad));
    const auto g = row.fonts().layout(job);
    row.painter().galley({r.min.x + text_left, y - g->size.y / 2}, *g, ink);
}

}  // namespace

// One handler stands for each alternative of the status, so a new alternative does not compile
// until it is given a text here.
std::string status_tooltip(const StatusLine& status) {
    return std::visit(hvx_core::overloaded{
                          [](const StatusNone&) { return std::string(); },
                          [](const StatusBusy& b) { return b.text; },
                          [](const StatusResult& r) {
                              return r.detail.empty() ? r.title : fmt::format("{} \u00b7 {}", r.title, r.detail);
                          },
                      },
                      status);
}

// The space is claimed before anything is decided, even for an empty status. This keeps the Test
// button, which the footer places next, from moving when a status appears or goes. The width may
// arrive negative from a crowded footer and is then taken as 0.
void status_line(Ui& row, const StatusLine& status, float width) {
    const tessel_ui::Response r = row.allocate({std::max(0.0f, width), 28}, tessel_ui::Sense::Hover, "nc-status");
    // Leaving here also skips the tooltip, so an empty status does not show an empty one.
    if (std::holds_alternative<StatusNone>(status) || !r.visible) return;
    if (const auto* busy = std::get_if<StatusBusy>(&status)) busy_line(row, r.rect, busy->text);
    if (const auto* result = std::get_if<StatusResult>(&status)) result_line(row, r.rect, *result);
    tessel_ui::chrome::tooltip(r, status_tooltip(status), tessel_ui::chrome::TooltipPlacement::above());
}

}  // namespace opc_ui::connection_dialog
