#include "frame/dialogs/pair_dialog.hpp"

#include "frame/app_action.hpp"
#include "frame/dialogs/app_dialog.hpp"
#include "frame/dialogs/form_row.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::frame {

namespace {

using fusion::edit::PairForm;

// The option showing `id`: the first one when the id is none or no tag's.
std::size_t option_of(const std::vector<std::string>& options, const std::optional<std::string>& id) {
    if (!id) return 0;
    const auto at = std::find(options.begin(), options.end(), *id);
    return at == options.end() ? 0 : std::size_t(at - options.begin());
}

std::optional<std::string> chosen(const std::vector<std::string>& options, std::size_t index) {
    if (index >= options.size()) return std::nullopt;
    return options[index];
}

}  // namespace

void show_pair_dialog(std::optional<PairForm>& record, const project::Project& project, std::vector<AppAction>& out,
                      tessel_ui::Context& ctx) {
    if (!record) return;
    PairForm form = std::move(*record);
    record.reset();

    std::vector<std::string> options;
    for (const project::ProjectTag& tag : project.tags) options.push_back(tag.id);
    std::size_t source = option_of(options, form.source);
    std::size_t published = option_of(options, form.published);

    const bool adding = !form.editing;
    bool save = false;
    bool cancel = false;
    const bool dismissed = show_dialog(
        ctx, {pair_dialog_id, adding ? "Add pair" : "Edit pair", tessel_ui::icons::git_merge, 560},
        [&](tessel_ui::Ui& body) {
            form_row(body, "Source", [&](tessel_ui::Ui& row) {
                const tessel_ui::IdScope scope("hvx-pair-source");
                tessel_ui::widgets::select(row, "", options, source, row_fill_width);
            });
            form_row(body, "Published", [&](tessel_ui::Ui& row) {
                const tessel_ui::IdScope scope("hvx-pair-published");
                tessel_ui::widgets::select(row, "", options, published, row_fill_width);
            });
            form_row(body, "Label", [&](tessel_ui::Ui& row) {
                tessel_ui::widgets::text_input(row, form.label, "Cold room 1 temperature", false, row_fill_width, false, false);
            });
            form_row(body, "Id", [&](tessel_ui::Ui& row) {
                tessel_ui::widgets::text_input(row, form.id, "from the source tag", true, row_fill_width, false, false);
            });
            form_row(body, "Via", [&](tessel_ui::Ui& row) {
                tessel_ui::widgets::text_input(row, form.via, "Line-A edge gateway · Modbus RTU over TCP → Sparkplug B",
                                               false, row_fill_width, false, false);
            });
            form_row(body, "Tolerance", [&](tessel_ui::Ui& row) {
                tessel_ui::widgets::text_input(row, form.tolerance_text, "0.05", true, 120, false, false);
            });
            const tessel_ui::theme::Colours& c = body.colours();
            const tessel_ui::FontId font = tessel_ui::FontId::proportional(12);
            if (form.error) tessel_ui::widgets::paragraph(body, *form.error, font, c.bad);
            else
                tessel_ui::widgets::paragraph(
                    body, "The gateway check compares the published tag with what the source held lately.", font,
                    c.text_muted);
        },
        [&](tessel_ui::Ui& footer) {
            tessel_ui::widgets::ButtonSpec confirm;
            confirm.label = adding ? "Add pair" : "Save pair";
            confirm.kind = tessel_ui::widgets::ButtonKind::Primary;
            confirm.enabled = project.tags.size() >= 2;
            if (tessel_ui::widgets::button(footer, confirm).clicked_or_activated() && confirm.enabled) save = true;
            tessel_ui::widgets::ButtonSpec cancel_button;
            cancel_button.label = "Cancel";
            if (tessel_ui::widgets::button(footer, cancel_button).clicked_or_activated()) cancel = true;
        });

    // Every frame, so that a form opened without tags, or on a tag since deleted, takes the first one.
    form.source = chosen(options, source);
    form.published = chosen(options, published);
    if (save) {
        hvx_core::Result<project::ProjectPair> pair = fusion::edit::save_pair_form(form, project);
        if (pair) {
            out.push_back(act::CommitPair{form.editing, std::move(*pair)});
            forget_dialog(ctx, pair_dialog_id);
            return;
        }
        form.error = std::move(pair.error());
    }
    if (cancel || dismissed) {
        forget_dialog(ctx, pair_dialog_id);
        return;
    }
    record = std::move(form);
}

}  // namespace halvex::frame
