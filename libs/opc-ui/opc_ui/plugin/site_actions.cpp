// The site actions: the site dialog for a new site or a new name, deleting a site, whose
// connections move to "Unsorted", and the application's move of a saved connection to another
// site. A deletion is reported only once the workspace is saved.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/actions/notices.hpp>
#include <opc_ui/store/store.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace opc_ui {

namespace {

namespace icons = tessel_ui::icons;

constexpr std::string_view unsorted = "Unsorted";

// Moves the site's connections to "Unsorted" and drops the site; the number of connections moved.
std::size_t remove_site(store::Store& store, const std::string& site) {
    std::size_t moved = 0;
    for (Profile& p : store.profiles) {
        if (p.site != site) continue;
        p.site = std::string(unsorted);
        ++moved;
    }
    std::erase(store.sites, site);
    if (moved != 0) store::intern_site(store, unsorted);
    return moved;
}

// Files the saved connections of the site `from` under `to` and renames the saved site (a site `to`
// there already is merged with it when the workspace is saved); whether anything changed. Names
// compare ignoring ASCII case, as the connection lists match them.
bool rename_site(store::Store& store, std::string_view from, const std::string& to) {
    bool changed = false;
    for (Profile& p : store.profiles) {
        if (!hvx_core::ascii::iequal(p.site, from)) continue;
        p.site = to;
        changed = true;
    }
    const auto old =
        std::ranges::find_if(store.sites, [&](const std::string& site) { return hvx_core::ascii::iequal(site, from); });
    if (old == store.sites.end()) return changed;
    *old = to;
    return true;
}

std::string moved_text(std::size_t moved) {
    if (moved == 0) return "It was empty";
    return fmt::format("{} {} moved to Unsorted", moved, moved == 1 ? "connection" : "connections");
}

}  // namespace

std::string OpcPlugin::site_name_of(const halvex::PluginCtx& ctx, std::string_view site) const {
    if (const auto p = std::ranges::find(ctx.sites, site, &halvex::project::ProjectSite::id); p != ctx.sites.end())
        return p->name;
    const auto& own = snapshot_.snapshot.sites;
    if (const auto p = std::ranges::find(own, site, &live::SiteRow::id); p != own.end()) return p->name;
    return std::string(site);
}

hvx_core::Status OpcPlugin::move_connection(halvex::PluginCtx& ctx, std::string_view id, std::string_view site_id) {
    const auto saved = std::ranges::find(live_.store.profiles, id, &Profile::id);
    if (saved == live_.store.profiles.end()) return hvx_core::fail("the bench simulator is not a saved connection");
    Profile before = *saved;
    std::vector<std::string> sites_before = live_.store.sites;
    Profile moved = before;
    moved.site = site_name_of(ctx, site_id);
    if (auto stored = store::upsert_profile(live_.store, std::move(moved)); !stored) {
        // The move is reported as not done: the connection stays in the site the file still gives
        // it, and a site made for it goes again (the upsert replaced it in place).
        *saved = std::move(before);
        live_.store.sites = std::move(sites_before);
        return stored;
    }
    // The shell merges the connection lists right after the move: they read the new site.
    live::refresh_snapshot(live_, snapshot_);
    return {};
}

// A project site keeps its id when it is renamed, and its connections stay in it. The saved
// connections name their site, so they take the new name, and the workspace is saved. Only the
// same sites in the same order count as a rename: another project's list is no rename.
void OpcPlugin::follow_site_renames(std::span<const halvex::project::ProjectSite> now) {
    const auto& before = project_sites_;
    if (!std::ranges::equal(before, now, {}, &halvex::project::ProjectSite::id, &halvex::project::ProjectSite::id))
        return;
    bool changed = false;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (before[i].name != now[i].name) changed = rename_site(live_.store, before[i].name, now[i].name) || changed;
    if (!changed) return;
    if (const auto saved = store::save_workspace(live_.store); !saved)
        action::toast(app_requests_, "Could not rename", fmt::format("Could not save the workspace: {}", saved.error()),
                      icons::x_circle);
}

void OpcPlugin::site_action(UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::NewSite&) { dialog_ = plugin::SiteDialog{}; },
                   [&](action::RenameSite& a) {
                       dialog_ = plugin::SiteDialog{a.site.value_or(std::string()), a.site, true};
                   },
                   [&](action::DeleteSite& a) {
                       // "Unsorted" holds whatever has no site: it is never removed.
                       std::size_t moved = 0;
                       if (!hvx_core::ascii::iequal(a.site, unsorted)) {
                           moved = remove_site(live_.store, a.site);
                           if (const auto saved = store::save_workspace(live_.store); !saved) {
                               action::toast(app_requests_, "Could not delete",
                                             fmt::format("Could not save the workspace: {}", saved.error()),
                                             icons::x_circle);
                               return;
                           }
                       }
                       action::toast(app_requests_, fmt::format("Site {} deleted", a.site), moved_text(moved),
                                     icons::trash_2);
                   },
                   [](auto&) {},
               },
               action);
}

}  // namespace opc_ui
