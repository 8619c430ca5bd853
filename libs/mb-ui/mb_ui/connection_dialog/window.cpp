// The connection dialog's window: before drawing it collects its workers' answers (a waiting
// save's too), then draws the modal frame with the title, the column of section tabs (with a dot
// where a check message stands), the chosen section's page in a scroll area of its own and the
// button bar.
#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/connection_dialog/sections.hpp>
#include <mb_ui/connection_dialog/save.hpp>

#include <mb_ui/plugin/view_ctx.hpp>

#include <tessel_ui/form/section_rail.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/modal.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace mb_ui::connection_dialog {
namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr std::string_view window_id = "mb-new-conn";
constexpr float column_width = 196;

// The section column through the toolkit's section rail; the Modbus dot sits 8 points right of
// the glyph's centre.
void section_column(Ui& ui, NewConnDialog& dialog, const Rect& area) {
    const auto tabs = section_tabs(dialog.form);
    std::vector<tessel_ui::form::RailRow> rows;
    rows.reserve(tabs.size());
    std::size_t current = tabs.size();  // none
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        rows.push_back({tabs[i].label, tabs[i].glyph, tabs[i].subtitle, section_has_message(dialog, tabs[i].section)});
        if (tabs[i].section == dialog.section) current = i;
    }
    const auto chosen = tessel_ui::form::section_rail(ui, area, rows, current, "nc-nav-focus", {.mark_offset = 8});
    if (chosen) dialog.section = tabs[*chosen].section;
}

}  // namespace

float dialog_height(const Rect& screen) { return std::min(screen.height() - 32, 640.0f); }

bool show_new_conn(tessel_ui::Context& ctx, NewConnDialog& dialog, plugin::ViewCtx& view) {
    const WorkerPoll poll = poll_workers(dialog);
    if (poll.toast) view.sink.toast((*poll.toast)[0], (*poll.toast)[1], (*poll.toast)[2]);
    if (poll.pending) ctx.request_repaint();
    if (finish_save(dialog, view)) {
        tessel_ui::widgets::forget_modal(ctx, std::string(window_id));
        return false;
    }
    // The secrets worker is polled; the store's writer wakes the window when the write ended.
    if (dialog.saving && !dialog.saving->written) ctx.request_repaint();
    // A section the transport no longer offers shows General.
    const auto tabs = section_tabs(dialog.form);
    if (std::none_of(tabs.begin(), tabs.end(), [&](const SectionTab& t) { return t.section == dialog.section; }))
        dialog.section = Section::General;

    tessel_ui::widgets::ModalSpec spec{std::string(window_id), 780};
    spec.body_inset_x = 0;
    spec.body_inset_y = 0;
    const auto& c = ctx.colours();
    bool keep_open = true;
    tessel_ui::widgets::ModalParts parts;
    parts.title = [&](Ui& row) {
        const std::string title = dialog.form.id ? fmt::format("Edit {}", dialog.form.saved_name) : std::string("New connection");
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
            const std::string scroll = fmt::format("nc-scroll-{}", int(dialog.section));
            tessel_ui::widgets::scroll_area(page, scroll.c_str(), [&](Ui& inner) { section_page(inner, dialog, view, keep_open); });
        });
    };
    parts.footer = [&](Ui& row) {
        if (!footer(row, dialog, view)) keep_open = false;
    };
    const bool close = tessel_ui::widgets::show_modal(ctx, spec, parts);
    // Escape, the close button and the backdrop wait for a save to end.
    const bool open = dialog.saving || (keep_open && !close);
    if (!open) tessel_ui::widgets::forget_modal(ctx, spec.id);
    return open;
}

}  // namespace mb_ui::connection_dialog
