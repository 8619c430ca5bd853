#include <opc_ui/dialogs/site_dialog.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/site_rules.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/width.hpp>

namespace opc_ui::dialogs {

namespace {

using tessel_ui::Ui;

// The name field and the hint; true when Enter left the field.
bool site_body(Ui& body, plugin::SiteDialog& dialog) {
    const tessel_ui::Response field =
        ui::form_field(body, "site-name", dialog.name, "Packaging line 2", tessel_ui::widgets::all_width, dialog.first_frame);
    if (field.changed) dialog.error.reset();
    const bool entered = ui::enter_left(body.ctx(), field, dialog.name_focused);
    ui::form_hint(body, dialog.error, "A site groups connections in the explorer, like a plant or a line.");
    return entered;
}

}  // namespace

bool show_site_prompt(plugin::SiteDialog& dialog, tessel_ui::Context& ctx, store::Store& store,
                      std::vector<halvex::PluginRequest>& toasts) {
    const bool create = !dialog.renaming;
    ui::DialogShell shell = ui::dialog_shell("site-prompt", create ? "New site" : "Rename site", tessel_ui::icons::folder_plus);
    shell.width = 460;
    bool entered = false;
    ui::FooterPress press;
    const bool dismissed = ui::show_shell(
        ctx, shell, [&](Ui& body) { entered = site_body(body, dialog); },
        [&](Ui& footer) { press = ui::form_footer(footer, create ? "Create site" : "Rename"); });
    bool open = !dismissed && !press.cancel;
    if (open && (press.submit || entered)) {
        auto saved = save_site_name(store, dialog.renaming, dialog.name);
        if (saved) {
            action::toast(toasts, create ? "Site created" : "Site renamed", std::move(*saved), tessel_ui::icons::check_circle_2);
            open = false;
        } else {
            dialog.error = std::move(saved.error());
        }
    }
    if (!open) ui::forget_shell(ctx, shell);
    return open;
}

}  // namespace opc_ui::dialogs
