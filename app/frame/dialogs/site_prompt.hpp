// The site prompt: creates a site in the project or renames one. Its state lives in
// `AppDialogs::site` while it is open; the dialog layer draws it every frame.
#pragma once

#include "project/project.hpp"

#include <tessel_ui/context.hpp>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::frame {

class App;

struct SiteDialog {
    std::string name;                  // as typed
    std::optional<std::string> site;   // the site being renamed; none: a new site
    std::optional<std::string> error;  // the words of the last refused submit
};

// The prompt for a new site (no id) or for renaming the site `site`, its name filled in.
SiteDialog open_site_prompt(const std::vector<project::ProjectSite>& sites, std::optional<std::string> site);

// Applies the prompt to the project: a new site is appended under an id made from its name and its
// explorer node "s:{id}" opened; a rename changes the site's name (or appends the site when none
// has the id). The project is marked changed. A name the site rule refuses changes nothing and
// leaves the rule's words in `dialog.error`. True when the prompt may close.
bool submit_site(project::Project& project, std::set<std::string, std::less<>>& open_nodes, SiteDialog& dialog);

// The prompt's turn in the dialog layer: draws it while `record` holds it and applies a submit or a
// cancel.
void show_site_prompt(std::optional<SiteDialog>& record, App& app, tessel_ui::Context& ctx);

}  // namespace halvex::frame
