// The site actions: the site dialog for a new site or a new name, deleting a site, whose
// connections move to "Unsorted", the application's move of a saved connection to another site,
// and the renames of the project's sites. A deletion is reported only once the workspace is saved.
#include <opc_ui/plugin/sites.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/store/store.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace opc_ui::plugin {

namespace {

namespace icons = tessel_ui::icons;

constexpr std::string_view unsorted = "Unsorted";

// Moves the site's connections to "Unsorted" and drops the site; the number of connections moved.
std::size_t remove_site(store::Store& store, const std::string& site) {
    std::size_t moved = 0;
    for (store::Profile& p : store.profiles) {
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
    for (store::Profile& p : store.profiles) {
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

std::string Sites::name_of(const halvex::PluginCtx& ctx, std::string_view site) const {
    if (const auto p = std::ranges::find(ctx.sites, site, &halvex::project::ProjectSite::id); p != ctx.sites.end())
        return p->name;
    const auto& own = parts_.snapshot.snapshot.sites;
    if (const auto p = std::ranges::find(own, site, &live::SiteRow::id); p != own.end()) return p->name;
    return std::string(site);
}

hvx_core::Status Sites::move_connection(const halvex::PluginCtx& ctx, std::string_view id, std::string_view site_id) {
    const auto saved = std::ranges::find(parts_.live.store.profiles, id, &store::Profile::id);
    if (saved == parts_.live.store.profiles.end()) return hvx_core::fail("the bench simulator is not a saved connection");
    store::Profile before = *saved;
    std::vector<std::string> sites_before = parts_.live.store.sites;
    store::Profile moved = before;
    moved.site = name_of(ctx, site_id);
    if (auto stored = store::upsert_profile(parts_.live.store, std::move(moved)); !stored) {
        // The move is reported as not done: the connection stays in the site the file still gives
        // it, and a site made for it goes again (the upsert replaced it in place).
        *saved = std::move(before);
        parts_.live.store.sites = std::move(sites_before);
        return stored;
    }
    // The shell merges the connection lists right after the move: they read the new site.
    frame::refresh_snapshot(parts_.live, parts_.snapshot);
    return {};
}

// A project site keeps its id when it is renamed, and its connections stay in it. The saved
// connections name their site, so they take the new name, and the workspace is saved. Only the
// same sites in the same order count as a rename: another project's list is no rename.
void Sites::follow_renames(std::span<const halvex::project::ProjectSite> now) {
    const auto& before = project_sites_;
    if (!std::ranges::equal(before, now, {}, &halvex::project::ProjectSite::id, &halvex::project::ProjectSite::id))
        return;
    bool changed = false;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (before[i].name != now[i].name) changed = rename_site(parts_.live.store, before[i].name, now[i].name) || changed;
    if (!changed) return;
    if (const auto saved = store::save_workspace(parts_.live.store); !saved)
        action::toast(parts_.app_requests, "Could not rename", fmt::format("Could not save the workspace: {}", saved.error()),
                      icons::x_circle);
}

void Sites::act(action::UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::NewSite&) { parts_.dialog = dialogs::SiteDialog{}; },
                   [&](action::RenameSite& a) {
                       parts_.dialog = dialogs::SiteDialog{a.site.value_or(std::string()), a.site, true};
                   },
                   [&](action::DeleteSite& a) {
                       // "Unsorted" holds whatever has no site: it is never removed.
                       std::size_t moved = 0;
                       if (!hvx_core::ascii::iequal(a.site, unsorted)) {
                           moved = remove_site(parts_.live.store, a.site);
                           if (const auto saved = store::save_workspace(parts_.live.store); !saved) {
                               action::toast(parts_.app_requests, "Could not delete",
                                             fmt::format("Could not save the workspace: {}", saved.error()),
                                             icons::x_circle);
                               return;
                           }
                       }
                       action::toast(parts_.app_requests, fmt::format("Site {} deleted", a.site), moved_text(moved),
                                     icons::trash_2);
                   },
                   [](auto&) {},
               },
               action);
}

// Copies only what changed: most ticks copy nothing.
void Sites::follow(std::span<const halvex::project::ProjectSite> now) {
    if (std::equal(now.begin(), now.end(), project_sites_.begin(), project_sites_.end())) return;
    follow_renames(now);
    project_sites_.assign(now.begin(), now.end());
}

}  // namespace opc_ui::plugin
