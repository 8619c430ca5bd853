// The menus of the explorer's rows and of the connection chips of the top and status bars: the site
// menu, the connection menu (the owning plug-in's entries, then "Move to site") and the
// switch-connection menu. Each draws into an open popup and turns the user's choice into intents;
// the rules of what each menu offers are plain functions, so they can be checked without drawing.
#pragma once

#include "app_helpers/rows.hpp"
#include "frame/intent.hpp"
#include "project/project.hpp"
#include "registry/registry.hpp"

#include <halvex/plugin_ctx.hpp>
#include <halvex/records.hpp>

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::frame {

inline constexpr std::string_view delete_site_refused =
    "Only an empty site can be deleted: move or delete its connections first";

// A site can be deleted from its menu when it is one of the project's sites and no saved connection
// is filed under it.
bool site_deletable(std::span<const ConnectionSummary> connections, std::span<const project::ProjectSite> sites,
                    std::string_view site_id);

// "New connection here…", "Rename site…" and "Delete site" under a caption with the site's name; no
// "Rename site…" for the group of connections that name no site id.
void site_menu(tessel_ui::Ui& ui, const SiteGroup& site, bool deletable, Intents& out);

// One choice of the connection menu's "Move to site" list.
struct SiteChoice {
    std::string id;
    std::string name;
    bool current = false;
};

// The project's sites, in project order, with the connection's own site marked; none when the project
// has no site other than the connection's own.
std::optional<std::vector<SiteChoice>> move_choices(std::span<const project::ProjectSite> sites,
                                                    std::string_view current_site);

// The menu of one saved connection: a caption, the owning plug-in's own entries, then the choice of
// another site of the project. An id no plug-in lists gives the caption alone; a click on the site
// the connection is already in asks for nothing.
void connection_menu(tessel_ui::Ui& ui, const Registry& registry, PluginCtx& ctx,
                     std::span<const project::ProjectSite> sites, std::string_view id, std::string_view caption,
                     Intents& out);

// One row of the switch-connection menu.
struct SwitchRow {
    std::string id;
    std::uint32_t colour = 0;  // 0xAARRGGBB
    std::string initials;
    std::string name;
    std::string detail;  // "MB · Bench": the protocol tag and the site's name (or its id)
    bool connected = false;
};

// Every saved connection in the merged order.
std::vector<SwitchRow> switch_rows(std::span<const ConnectionSummary> connections,
                                   std::span<const project::ProjectSite> sites);

// "Switch connection": one row per saved connection (a click opens it), then "New connection…".
void switch_connection_menu(tessel_ui::Ui& ui, std::span<const ConnectionSummary> connections,
                            std::span<const project::ProjectSite> sites, Intents& out);

}  // namespace halvex::frame
