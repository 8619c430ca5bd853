// What the commits of the project's dialogs do once their actions are applied: each changes the
// project, and the state of the views it touches, that it is handed, and gives the toast that says
// what happened. The dialogs check what the user entered before they queue a commit; a commit that
// no longer fits the project when it is applied says so in its toast.
#pragma once

#include "frame/app.hpp"

#include <hvx_core/result.hpp>

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace halvex::frame {

// The rows of the explorer's tree that are open, by node id.
using OpenNodes = std::set<std::string, std::less<>>;

// Puts the saved tag into the project: a new tag is appended, an edited one replaced in place (a new
// id carried into the pairs and the tag's history). The tags page shows it selected and the project
// is marked changed; the toast says Ctrl S saves the file.
request::ShowToast commit_tag(project::Project& project, FusionState& fusion, const std::optional<std::string>& editing,
                              project::ProjectTag tag);

// Puts the saved pair into the project: a new pair is appended, an edited one replaced in place (or
// appended when it is gone). The tags page shows the pairs with it selected, the project is marked
// changed and the toast says Ctrl S saves the file.
request::ShowToast commit_pair(project::Project& project, FusionState& fusion,
                               const std::optional<std::string>& editing, project::ProjectPair pair);

// Deletes the tag `id` with every pair that uses it, or the pair `id`, with the tags page's selection,
// history and cached results kept in step; the toast counts what went. None when the project has no
// such tag or pair (nothing happens).
std::optional<request::ShowToast> delete_project_tag(project::Project& project, FusionState& fusion,
                                                     const std::string& id);
std::optional<request::ShowToast> delete_project_pair(project::Project& project, FusionState& fusion,
                                                      const std::string& id);

// Applies the site prompt's name: a new site (`site` none) is appended under an id made from its
// name and its explorer node "s:{id}" opened; a rename changes the site's name (or appends the site
// when none has the id). The project is marked changed. A name the site rule refuses, or a rename of
// an empty site id, changes nothing and gives the reason.
hvx_core::Status save_site(project::Project& project, OpenNodes& open_nodes, const std::optional<std::string>& site,
                           std::string_view name);

// The toast of a site the prompt could not save after all.
request::ShowToast site_not_saved(std::string_view reason);

// Imports the preview's selected entries through their plug-ins, merges the connection list again,
// files the imported connections under the sites the file brings that the project lacks and opens
// their explorer nodes. The report says what happened.
ImportReport import_connections(Registry& registry, PluginCtx& ctx, project::Project& project, OpenNodes& open_nodes,
                                const ImportList& preview);

// The toast after an import: how many connections came, amber when something went wrong.
request::ShowToast imported_notice(const ImportReport& report);

}  // namespace halvex::frame
