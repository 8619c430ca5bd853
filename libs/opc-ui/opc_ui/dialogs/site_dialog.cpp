/*
 * Runs the prompt that names a site and carries the name into the store. Each frame draws the
 * field and footer first and acts on the press afterwards. save_site_name checks the name, changes
 * the store in memory and then saves it, with a copy of the old names at hand for a refused save.
 * A refusal is kept in the dialog's state and drawn by the next frame.
 */
#include <opc_ui/dialogs/site_dialog.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace opc_ui::dialogs {

namespace {

using tessel_ui::Ui;

// The name field and the hint; true when Enter left the field.
bool site_body(Ui& body, plugin::SiteDialog& dialog) {
    const tessel_ui::Response field =
        ui::form_field(body, "site-name", dialog.name, "Packaging line 2", tessel_ui::widgets::all_width, dialog.first_frame);
    // Typing withdraws the last refusal, so the general hint shows again.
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
    // Cancelling or dismissing wins over an Enter in the same frame, so nothing is saved then.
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
    // Cancel, dismissal and success all pass here, so the dialog does not close without its shell
    // being forgotten.
    if (!open) ui::forget_shell(ctx, shell);
    return open;
}

namespace {

// Whether a site other than `renaming` has the name `name`, in any letter case.
bool name_taken(const store::Store& store, std::string_view name, const std::optional<std::string>& renaming) {
    return std::ranges::any_of(store.sites, [&](const std::string& site) {
        return hvx_core::ascii::iequal(site, name) && !(renaming && hvx_core::ascii::iequal(site, *renaming));
    });
}

void rename_site(store::Store& store, const std::string& from, const std::string& to) {
    // `from` must not refer to an element of store.sites: replace would overwrite it midway and
    // compare the rest with the new name.
    std::ranges::replace(store.sites, from, to);
    for (store::Profile& p : store.profiles)
        if (p.site == from) p.site = to;
}

// The sites and each profile's site, as they were before a change.
struct SiteNames {
    std::vector<std::string> sites;
    std::vector<std::string> profile_sites;

    // Profile sites are remembered by position, so profiles must not be reordered, added or
    // removed before restore.
    explicit SiteNames(const store::Store& store) : sites(store.sites) {
        for (const store::Profile& p : store.profiles) profile_sites.push_back(p.site);
    }
    // Moves the saved names out, so it can be used only once.
    void restore(store::Store& store) {
        store.sites = std::move(sites);
        for (std::size_t i = 0; i < store.profiles.size() && i < profile_sites.size(); ++i)
            store.profiles[i].site = std::move(profile_sites[i]);
    }
};

}  // namespace

std::expected<std::string, std::string> save_site_name(store::Store& store, const std::optional<std::string>& renaming,
                                                       std::string_view typed) {
    std::string name(hvx_core::unicode::trim(typed));
    if (name.empty()) return std::unexpected("Give the site a name.");
    if (name_taken(store, name, renaming)) return std::unexpected("A site with that name exists.");
    // The copy has to be taken before either change below, or restore would bring back the new
    // name.
    SiteNames before(store);
    if (renaming)
        rename_site(store, *renaming, name);
    else
        store.sites.push_back(name);
    // The store itself is what gets saved, so the change is made in it first and undone on
    // failure.
    if (!store::save_workspace(store)) {
        before.restore(store);
        return std::unexpected("The workspace could not be saved.");
    }
    return name;
}

}  // namespace opc_ui::dialogs
