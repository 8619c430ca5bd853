// The explorer tree: the fixed "Tags" and "Decoder" rows (or, while searching, the matching project
// tags), the sites with their connections, under every open connection the rows its plug-in draws,
// and while searching a closing row that carries the search over to the command palette. Clicks
// become intents; which nodes are open is the application's `expanded` set.
#pragma once

#include "app_helpers/rows.hpp"
#include "frame/intent.hpp"
#include "frame/side/search.hpp"
#include "project/project.hpp"
#include "registry/registry.hpp"

#include <halvex/plugin_ctx.hpp>
#include <halvex/records.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::frame {

// Everything the tree draws from, borrowed for one frame.
struct ExplorerInput {
    std::string_view query;   // search_query of `typed`; empty: no search
    std::string_view typed;   // the search field's text as the user typed it
    const TabKey* active = nullptr;  // the active tab's key
    std::string_view tag_count;      // project tags with a known connection, in decimal
    std::span<const TagHit> hits;
    std::span<const SiteGroup> groups;
    const Registry* registry = nullptr;
    std::function<bool(std::string_view node)> expanded;  // whether a node id is in the expanded set
    std::span<const project::ProjectSite> sites;  // the project's sites, for the menus
    PluginCtx* ctx = nullptr;  // lent to the plug-ins that draw their rows and menu entries
};

// Node ids of the `expanded` set.
std::string site_node(std::string_view site_id);
std::string connection_node(std::string_view connection_id);

// Whether the active key is the application's own tab of this kind (no target, no protocol).
bool is_plain_tab(const TabKey* active, std::string_view kind);

// The trailing marks and the link of a connection row, from its plug-in's notices: the first notice
// with a command becomes the link (shown with its label, else its text); every notice without a
// command becomes one mark, in notice order. The parts borrow the notices' texts.
struct NoticeMarks {
    std::vector<tessel_ui::chrome::tree::TreePart> parts;
    std::optional<std::size_t> link;  // index of the notice that is the link
    std::optional<std::string_view> link_text;
};
NoticeMarks notice_marks(std::span<const ConnectionNotice> notices, const tessel_ui::theme::Colours& colours);

// The level-5 notice dot, the same in both themes.
inline constexpr std::uint32_t notice_dot_colour = 0xff7b61d1;

// How one connection of an open site shows.
struct ConnectionRowState {
    bool expandable = false;  // up, or counted as open by its plug-in
    bool matches = false;     // its own items match the search
    bool open = false;
};
ConnectionRowState connection_row_state(const Registry& registry, const ConnectionSummary& connection,
                                        std::string_view query, bool node_expanded);

// Whether a site row shows open: always while searching, else when its node is expanded.
inline bool site_open(std::string_view query, bool node_expanded) { return !query.empty() || node_expanded; }

// The "Tags" row of the project tags page, with the count of tags as a key hint; selected while that
// page is the active tab. True when it was clicked.
bool tags_row(tessel_ui::Ui& ui, std::string_view tag_count, const TabKey* active);

// Draws the tree and appends the intents of this frame's clicks.
void explorer_tree(tessel_ui::Ui& ui, const ExplorerInput& input, Intents& out);

}  // namespace halvex::frame
