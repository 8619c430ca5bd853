// The site prompt: creates a site in the project or renames one. Its state lives in
// `AppDialogs::site` while it is open; the dialog layer draws it every frame.
#pragma once

#include "project/project.hpp"

#include <tessel_ui/context.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex {
struct AppAction;
}

namespace halvex::frame {

struct SiteDialog {
    std::string name;                  // as typed
    std::optional<std::string> site;   // the site being renamed; none: a new site
    std::optional<std::string> error;  // the words of the last refused submit
};

// The prompt for a new site (no id) or for renaming the site `site`, its name filled in.
SiteDialog open_site_prompt(const std::vector<project::ProjectSite>& sites, std::optional<std::string> site);

// The prompt's submit checked against the project's sites: the site's save (`act::SaveSite`, the
// name as the site rule keeps it), or none with the rule's words left in `dialog.error`.
std::optional<AppAction> submit_site(const project::Project& project, SiteDialog& dialog);

// The id its dialog frame keeps its state under.
inline constexpr std::string_view site_prompt_id = "hvx-site";

// The prompt's turn in the dialog layer: draws it while `record` holds it, queues a submit the site
// rule lets through on `out` and closes on it or on a cancel.
void show_site_prompt(std::optional<SiteDialog>& record, const project::Project& project,
                      std::vector<AppAction>& out, tessel_ui::Context& ctx);

}  // namespace halvex::frame
