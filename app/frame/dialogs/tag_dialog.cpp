#include "frame/dialogs/tag_dialog.hpp"

#include "frame/app_action.hpp"
#include "frame/dialogs/app_dialog.hpp"
#include "frame/dialogs/form_row.hpp"

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::frame {

namespace {

using fusion::edit::TagForm;

constexpr float tag_list_max_height = 168;
constexpr float tag_row_height = 28;

// The candidates the Address field lets through, in list order: all of them while it shows the pick.
std::vector<const project::ProjectTag*> listed(const Registry& registry, const TagForm& form) {
    std::vector<const project::ProjectTag*> rows;
    const bool showing_pick = form.picked && form.address == form.picked->second;
    const std::string filter = hvx_core::ascii::lower(hvx_core::unicode::trim(form.address));
    for (const project::ProjectTag& candidate : form.candidates) {
        const bool matches = showing_pick || filter.empty() ||
                             hvx_core::ascii::lower(candidate.label).find(filter) != std::string::npos ||
                             hvx_core::ascii::lower(fusion::edit::address_text(registry, candidate.connection,
                                                                               candidate.address))
                                     .find(filter) != std::string::npos;
        if (matches) rows.push_back(&candidate);
    }
    return rows;
}

// The list under the Address field. The candidate clicked last, if any.
const project::ProjectTag* candidate_list(tessel_ui::Ui& ui, const Registry& registry, const TagForm& form) {
    const std::vector<const project::ProjectTag*> rows = listed(registry, form);
    const project::ProjectTag* clicked = nullptr;
    if (rows.empty()) {
        tessel_ui::widgets::paragraph(ui, "Nothing on this connection matches", tessel_ui::FontId::proportional(12),
                                      ui.colours().text_muted);
        return nullptr;
    }
    const float height = std::min(tag_list_max_height, float(rows.size()) * tag_row_height);
    const tessel_ui::Response area =
        ui.allocate({ui.available_width(), height + 12}, tessel_ui::Sense::Hover, "hvx-tag-candidates-frame");
    ui.painter().rect_stroke(area.rect, 4, tessel_ui::Stroke{1, ui.colours().border});
    ui.child(area.rect.shrink(6), [&](tessel_ui::Ui& inner) {
        tessel_ui::widgets::scroll_area(inner, "hvx-tag-candidates", [&](tessel_ui::Ui& list) {
            for (const project::ProjectTag* candidate : rows) {
                const bool chosen = form.picked && form.picked->first == candidate->address;
                std::string text = candidate->label;
                const std::string where = fusion::edit::address_text(registry, candidate->connection, candidate->address);
                if (!where.empty()) text += fmt::format(" · {}", where);
                if (tessel_ui::widgets::select_option(list, text, chosen).clicked_or_activated()) clicked = candidate;
            }
        });
    });
    return clicked;
}

}  // namespace

void show_tag_dialog(std::optional<TagForm>& record, const Registry& registry, const project::Project& project,
                     const std::function<PluginCtx()>& plugin_ctx, std::vector<AppAction>& out,
                     tessel_ui::Context& ctx) {
    if (!record) return;
    TagForm form = std::move(*record);
    record.reset();
    fusion::edit::refresh_candidates(registry, form);

    const auto& connections = registry.connections();
    std::vector<std::string> options;
    std::size_t selected = 0;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        options.push_back(fmt::format("{} · {}", connections[i].name, protocol_code(connections[i].kind)));
        if (connections[i].id == form.connection) selected = i;
    }

    const bool adding = !form.editing;
    bool label_changed = false;
    bool save = false;
    bool cancel = false;
    const project::ProjectTag* picked = nullptr;
    const bool dismissed = show_dialog(
        ctx, {tag_dialog_id, adding ? "Add tag" : "Edit tag", tessel_ui::icons::tag, 580},
        [&](tessel_ui::Ui& body) {
            form_row(body, "Connection", [&](tessel_ui::Ui& row) {
                if (tessel_ui::widgets::select(row, "", options, selected, row_fill_width)) {
                    form.address.clear();
                    form.picked.reset();
                }
            });
            form_row(body, "Address", [&](tessel_ui::Ui& row) {
                if (tessel_ui::widgets::text_input(row, form.address, "pick below, or type it as the protocol writes it",
                                                   true, row_fill_width, false, false)
                        .changed)
                    form.error.reset();
            });
            if (!form.candidates.empty()) picked = candidate_list(body, registry, form);
            form_row(body, "Label", [&](tessel_ui::Ui& row) {
                label_changed =
                    tessel_ui::widgets::text_input(row, form.label, "cold_room_1.temp", true, row_fill_width, false, false)
                        .changed;
            });
            form_row(body, "Id", [&](tessel_ui::Ui& row) {
                if (tessel_ui::widgets::text_input(row, form.id, "cr1.temp", true, row_fill_width, false, false).changed)
                    form.id_edited = true;
            });
            form_row(body, "Unit", [&](tessel_ui::Ui& row) {
                if (tessel_ui::widgets::text_input(row, form.eu, "°C, kWh, %", false, 160, false, false).changed)
                    form.eu_edited = true;
            });
            const tessel_ui::theme::Colours& c = body.colours();
            const tessel_ui::FontId font = tessel_ui::FontId::proportional(12);
            if (form.error) tessel_ui::widgets::paragraph(body, *form.error, font, c.bad);
            else
                tessel_ui::widgets::paragraph(
                    body, "Saved in the project file with Ctrl S. OPC UA nodes are kept by namespace URI.", font,
                    c.text_muted);
        },
        [&](tessel_ui::Ui& footer) {
            tessel_ui::widgets::ButtonSpec confirm;
            confirm.label = adding ? "Add tag" : "Save tag";
            confirm.kind = tessel_ui::widgets::ButtonKind::Primary;
            confirm.enabled = !connections.empty();
            if (tessel_ui::widgets::button(footer, confirm).clicked_or_activated()) save = true;
            tessel_ui::widgets::ButtonSpec cancel_button;
            cancel_button.label = "Cancel";
            if (tessel_ui::widgets::button(footer, cancel_button).clicked_or_activated()) cancel = true;
        });

    if (selected < connections.size() && connections[selected].id != form.connection)
        form.connection = connections[selected].id;
    form.just_picked = false;
    if (label_changed) {
        form.label_edited = true;
        fusion::edit::suggest_tag_id(project.tags, form);
    }
    if (picked) {
        const project::ProjectTag item = *picked;  // the list is the form's own
        fusion::edit::fill_from_item(registry, project.tags, form, item);
    }
    if (save) {
        PluginCtx shell = plugin_ctx();
        hvx_core::Result<project::ProjectTag> tag = fusion::edit::save_tag_form(registry, shell, form, project.tags);
        if (tag) {
            out.push_back(act::CommitTag{form.editing, std::move(*tag)});
            forget_dialog(ctx, tag_dialog_id);
            return;
        }
        form.error = std::move(tag.error());
    }
    if (cancel || dismissed) {
        forget_dialog(ctx, tag_dialog_id);
        return;
    }
    record = std::move(form);
}

}  // namespace halvex::frame
