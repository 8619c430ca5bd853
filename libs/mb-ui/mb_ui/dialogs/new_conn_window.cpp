// The connection dialog's window: before drawing it collects its workers' answers, then draws the
// modal frame with the title, the column of section tabs (with a dot where a check message
// stands), the chosen section's page in a scroll area of its own and the button bar.
#include <mb_ui/dialogs/new_conn.hpp>
#include <mb_ui/dialogs/new_conn_pages.hpp>

#include <mb_ui/view_ctx.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/focus_ring.hpp>
#include <tessel_ui/widgets/modal.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::dialogs {
namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// Identifies the modal to the toolkit: show_modal keeps the frame's state under this name and
// forget_modal drops it, so both must be given the same one.
constexpr std::string_view window_id = "mb-new-conn";
constexpr float column_width = 196, row_height = 32, row_gap = 2;

// The row keyboard focus moves to in the next frame, after an arrow key on a focused row.
tessel_ui::Id focus_slot() { return tessel_ui::Id::global("nc-nav-focus"); }

void section_row(Ui& ui, NewConnDialog& dialog, const SectionTab& tab, std::size_t index, std::size_t count,
                 std::optional<std::size_t>& chosen) {
    const auto& c = ui.colours();
    // The widget id comes from the row's position, so toolkit state such as focus belongs to the
    // position and not to the section shown there.
    const auto row = ui.allocate({ui.available_width(), row_height}, tessel_ui::Sense::Click, fmt::format("nc-nav{}", index));
    auto& memory = ui.ctx().memory();
    // An arrow key in an earlier frame left a row index here. The row that finds its own index
    // takes the focus and writes -1, which turns into the largest size_t and so matches no row;
    // without that reset the row would grab the focus again in every frame.
    if (const int* want = memory.get<int>(focus_slot()); want && std::size_t(*want) == index) {
        ui.request_focus(row);
        memory.put(focus_slot(), -1);
    }
    const Rect& r = row.rect;
    const auto painter = ui.painter();
    const bool current = dialog.section == tab.section;
    if (current) painter.rect_filled(r, 6, c.selection);
    else if (row.hovered) painter.rect_filled(r, 6, c.hover);
    const auto ink = current || row.hovered ? c.text : c.text_secondary;
    painter.glyph({r.min.x + 17, r.centre().y}, 14, tab.glyph, ink);
    if (section_has_message(dialog, tab.section)) painter.circle_filled({r.min.x + 25, r.centre().y - 6}, 3, c.bad);
    const auto label = ui.fonts().layout(TextJob::simple(tab.label, FontId::proportional(13), ink));
    painter.galley({r.min.x + 34, std::round(r.centre().y - label->size.y / 2)}, *label, ink);
    // The subtitle is measured first because it is right-aligned: it starts its own width plus 10
    // points left of the row's right edge.
    if (!tab.subtitle.empty()) {
        const auto sub = ui.fonts().layout(TextJob::simple(tab.subtitle, FontId::proportional(11), c.text_muted));
        painter.galley({r.max.x - 10 - sub->size.x, std::round(r.centre().y - sub->size.y / 2)}, *sub, c.text_muted);
    }
    if (row.has_focus) tessel_ui::widgets::focus_ring(painter, r, 6, c.accent);
    if (row.clicked_or_activated()) chosen = index;
    // Only the focused row goes on to read keys, so the arrows stay available to the page's own
    // fields while the focus is there.
    if (!row.has_focus) return;
    auto& ctx = ui.ctx();
    std::optional<std::size_t> next;
    // Both directions wrap. With 5 rows, Down on row 4 gives (4 + 1) % 5 = 0 and Up on row 0 gives
    // (0 + 5 - 1) % 5 = 4; count is added before the subtraction because the index is unsigned and
    // would underflow.
    if (ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::Down)) next = (index + 1) % count;
    else if (ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::Up)) next = (index + count - 1) % count;
    else if (ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::Home)) next = 0;
    else if (ctx.consume_key(tessel_ui::mods::none, tessel_ui::Key::End)) next = count - 1;
    if (!next) return;
    chosen = next;
    // The target row may already have been drawn in this frame, so the focus waits in memory for
    // the next one, and the repaint request makes sure that frame comes without further input.
    memory.put(focus_slot(), int(*next));
    ctx.request_repaint();
}

void section_column(Ui& ui, NewConnDialog& dialog, const Rect& area) {
    const auto& c = ui.colours();
    const auto painter = ui.painter();
    painter.rect_filled(area, {}, c.panel);
    painter.vline(area.max.x - 0.5f, area.min.y, area.max.y, {1, c.border});
    const auto tabs = section_tabs(dialog.form);
    std::optional<std::size_t> chosen;
    // The extra point on the right keeps the rows clear of the border line: a column 196 wide
    // leaves 196 - 8 - 9 = 179 for them.
    ui.child(Rect({area.min.x + 8, area.min.y + 10}, {area.max.x - 8 - 1, area.max.y - 10}), ui.make_id("nc-nav-column"), [&](Ui& column) {
        column.set_spacing({0, row_gap});
        for (std::size_t i = 0; i < tabs.size(); ++i) section_row(column, dialog, tabs[i], i, tabs.size(), chosen);
    });
    // The choice is applied after the loop, so all rows of one frame are drawn against the same
    // current section.
    if (chosen) dialog.section = tabs[*chosen].section;
}

}  // namespace

// Leaves 16 points free above and below on a low screen: 600 high gives 568, while 800 high stops
// at the cap of 640.
float dialog_height(const Rect& screen) { return std::min(screen.height() - 32, 640.0f); }

bool show_new_conn(tessel_ui::Context& ctx, NewConnDialog& dialog, ViewCtx& view) {
    const WorkerPoll poll = poll_workers(dialog);
    if (poll.toast) view.sink.toast((*poll.toast)[0], (*poll.toast)[1], (*poll.toast)[2]);
    // A worker's answer is no input event, so frames have to keep coming for the next poll to pick
    // it up.
    if (poll.pending) ctx.request_repaint();
    // A section the transport no longer offers shows General.
    const auto tabs = section_tabs(dialog.form);
    if (std::none_of(tabs.begin(), tabs.end(), [&](const SectionTab& t) { return t.section == dialog.section; }))
        dialog.section = Section::General;

    tessel_ui::widgets::ModalSpec spec{std::string(window_id), 780};
    spec.body_inset_x = 0;
    spec.body_inset_y = 0;
    const auto& c = ctx.colours();
    // Cleared by the footer, and open to the page as well; it is read only after show_modal has
    // run the parts, which hold references to these locals.
    bool keep_open = true;
    tessel_ui::widgets::ModalParts parts;
    parts.title = [&](Ui& row) {
        const std::string title = dialog.form.id ? fmt::format("Edit {}", dialog.form.name) : std::string("New connection");
        const auto g = row.fonts().layout(TextJob::simple(title, tessel_ui::theme::semibold(15), c.text));
        const auto r = row.allocate(g->size, tessel_ui::Sense::Hover, "nc-title");
        row.painter().galley(r.rect.min, *g, c.text);
    };
    parts.body = [&](Ui& body) {
        // 48 for the title bar, 56 for the button bar and a line under and over the body.
        const float height = std::max(0.0f, dialog_height(ctx.screen_rect()) - 106);
        const auto area = body.allocate({body.available_width(), height}, tessel_ui::Sense::Hover, "nc-body");
        const Rect column(area.rect.min, {area.rect.min.x + column_width, area.rect.max.y});
        section_column(body, dialog, column);
        const Rect content({column.max.x, area.rect.min.y}, area.rect.max);
        body.child(content, body.make_id("nc-content"), [&](Ui& page) {
            // Each section has its own scroll id, so the scroll position of one page does not
            // carry over to another.
            const std::string scroll = fmt::format("nc-scroll-{}", int(dialog.section));
            tessel_ui::widgets::scroll_area(page, scroll.c_str(), [&](Ui& inner) { section_page(inner, dialog, view, keep_open); });
        });
    };
    parts.footer = [&](Ui& row) {
        if (!footer(row, dialog, view)) keep_open = false;
    };
    const bool close = tessel_ui::widgets::show_modal(ctx, spec, parts);
    const bool open = keep_open && !close;
    // Runs for every way of closing, whether the modal, the page or the footer asked for it, so
    // that the next opening starts without the old frame state.
    if (!open) tessel_ui::widgets::forget_modal(ctx, spec.id);
    return open;
}

}  // namespace mb_ui::dialogs
