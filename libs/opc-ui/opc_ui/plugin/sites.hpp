// The plug-in's sites: the site dialog for a new site or a new name, deleting a site, the
// application's move of a saved connection to another site, and the project's sites followed
// from tick to tick. It owns the project's sites as of the last tick; the saved connections and
// the rest it works on belong to the plug-in and are handed in by reference.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/frame/snapshot_refresh.hpp>
#include <opc_ui/live/live_link.hpp>

#include <halvex/plugin_ctx.hpp>
#include <halvex/project_records.hpp>

#include <hvx_core/result.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::plugin {

// What the sites read and change of the plug-in's.
struct SitesParts {
    live::LiveLink& live;
    frame::SnapshotState& snapshot;  // refreshed after a move
    std::vector<halvex::PluginRequest>& app_requests;
    std::optional<dialogs::PendingDialog>& dialog;
};

class Sites {
public:
    explicit Sites(SitesParts parts) : parts_(std::move(parts)) {}
    Sites(const Sites&) = delete;
    Sites& operator=(const Sites&) = delete;

    // A site action: the site dialog for a new site or a new name, or a deletion.
    void act(action::UiAction& action);
    // Files the saved connection under the site and saves the workspace; the bench simulator is
    // not saved and does not move. A refused save leaves it where it was.
    hvx_core::Status move_connection(const halvex::PluginCtx& ctx, std::string_view id, std::string_view site_id);
    // The name of a site given by its id or by its name: the project site's name, else the name
    // of the saved site of that id (the id the connection summaries give), else the text itself.
    std::string name_of(const halvex::PluginCtx& ctx, std::string_view site) const;
    // The application's sites of this tick; the saved connections of a site renamed since the
    // last tick are filed under its new name.
    void follow(std::span<const halvex::project::ProjectSite> now);
    // The application's sites, as of the last tick.
    const std::vector<halvex::project::ProjectSite>& project_sites() const { return project_sites_; }

private:
    void follow_renames(std::span<const halvex::project::ProjectSite> now);

    SitesParts parts_;
    std::vector<halvex::project::ProjectSite> project_sites_;
};

}  // namespace opc_ui::plugin
