#include "frame/dialogs/site_prompt.hpp"

#include "frame/app_action.hpp"
#include "frame/dialogs/app_dialog.hpp"

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <limits>
#include <utility>

namespace halvex::frame {

namespace {

constexpr float label_width = 84;

// "Name" and the field. True when Enter took the focus from the field this frame.
bool name_row(tessel_ui::Ui& ui, std::string& name) {
    bool entered = false;
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({6, 0});
        const tessel_ui::Response cell = row.allocate({label_width, 32}, tessel_ui::Sense::Hover, "hvx-site-name-label");
        const tessel_ui::GalleyRef label = row.fonts().layout(
            tessel_ui::TextJob::simple("Name", tessel_ui::FontId::proportional(12), row.colours().text_secondary));
        row.painter().galley({cell.rect.min.x, cell.rect.centre().y - label->size.y / 2}, *label,
                             row.colours().text_secondary);
        const tessel_ui::Response field = tessel_ui::widgets::text_input(
            row, name, "Cold storage plant", false, std::numeric_limits<float>::infinity(), false, false);
        // Enter ends the edit of a one-line field; that ending is the submit.
        const tessel_ui::KeyEvents& keys = row.ctx().keys();
        entered = tessel_ui::last_item_edit_ended() &&
                  (keys.pressed(tessel_ui::Key::Enter) || keys.pressed(tessel_ui::Key::KeypadEnter));
        // An empty field keeps the keyboard, so the prompt opens ready for typing.
        if (name.empty() && !field.has_focus && !entered) tessel_ui::focus_last_item();
    });
    return entered;
}

}  // namespace

SiteDialog open_site_prompt(const std::vector<project::ProjectSite>& sites, std::optional<std::string> site) {
    SiteDialog dialog;
    if (site) dialog.name = project::group_name(sites, *site);
    dialog.site = std::move(site);
    return dialog;
}

std::optional<AppAction> submit_site(const project::Project& project, SiteDialog& dialog) {
    hvx_core::Result<std::string> name = project::Project::check_site_name(project.sites, dialog.name, dialog.site);
    if (!name) {
        dialog.error = name.error();
        return std::nullopt;
    }
    return act::SaveSite{dialog.site, std::move(*name)};
}

void show_site_prompt(std::optional<SiteDialog>& record, const project::Project& project,
                      std::vector<AppAction>& out, tessel_ui::Context& ctx) {
    if (!record) return;
    SiteDialog dialog = std::move(*record);
    record.reset();
    const bool renaming = dialog.site.has_value();
    bool submit = false;
    bool cancel_clicked = false;
    const bool dismissed = show_dialog(
        ctx, {site_prompt_id, renaming ? "Rename site" : "New site", tessel_ui::icons::folder_plus, 420},
        [&](tessel_ui::Ui& body) {
            if (name_row(body, dialog.name)) submit = true;
            const tessel_ui::theme::Colours& c = body.colours();
            const tessel_ui::FontId font = tessel_ui::FontId::proportional(12);
            if (dialog.error) tessel_ui::widgets::paragraph(body, *dialog.error, font, c.bad);
            else if (renaming)
                tessel_ui::widgets::paragraph(body, "The site keeps its id: its connections stay in it.", font, c.text_muted);
            else
                tessel_ui::widgets::paragraph(body, "Saved in the project file; connections of any protocol can be in it.",
                                              font, c.text_muted);
        },
        [&](tessel_ui::Ui& footer) {
            tessel_ui::widgets::ButtonSpec confirm;
            confirm.label = renaming ? "Rename" : "Create site";
            confirm.kind = tessel_ui::widgets::ButtonKind::Primary;
            // The same trimming as the name check, so a name of blanks of any kind cannot be created.
            confirm.enabled = !hvx_core::unicode::trim(dialog.name).empty();
            if (tessel_ui::widgets::button(footer, confirm).clicked_or_activated()) submit = true;
            tessel_ui::widgets::ButtonSpec cancel_button;
            cancel_button.label = "Cancel";
            if (tessel_ui::widgets::button(footer, cancel_button).clicked_or_activated()) cancel_clicked = true;
        });
    std::optional<AppAction> save;
    if (submit) save = submit_site(project, dialog);
    if (save) out.push_back(std::move(*save));
    if (save || dismissed || cancel_clicked) {
        forget_dialog(ctx, site_prompt_id);
        return;
    }
    record = std::move(dialog);
}

}  // namespace halvex::frame
