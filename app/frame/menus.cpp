#include "frame/menus.hpp"

#include "app_helpers/colour.hpp"
#include "frame/side/search.hpp"

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/select.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>

namespace halvex::frame {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;

namespace {

// Menu rows without a check column (the icon column instead).
constexpr std::uint8_t no_check = 2;

}  // namespace

bool site_deletable(std::span<const ConnectionSummary> connections, std::span<const project::ProjectSite> sites,
                    std::string_view site_id) {
    const bool project_site = project::site_index(sites, site_id).has_value();
    const bool empty =
        std::none_of(connections.begin(), connections.end(), [&](const auto& c) { return c.site == site_id; });
    return project_site && empty;
}

void site_menu(tessel_ui::Ui& ui, const SiteGroup& site, bool deletable, Intents& out) {
    if (!site.name.empty()) widgets::caption(ui, site.name);  // an empty caption would have no id of its own
    if (tessel_ui::popup::chosen(widgets::menu_item(ui, icons::plus, "New connection here…", std::nullopt, false, true, no_check)))
        out.push_back(intent::NewConnectionInSite{site.site});
    // Connections saved without a site id gather under a group that has no id to give a name to.
    if (!site.site.empty() &&
        tessel_ui::popup::chosen(widgets::menu_item(ui, icons::pencil, "Rename site…", std::nullopt, false, true, no_check)))
        out.push_back(intent::SitePrompt{site.site});
    const auto remove = widgets::menu_item(ui, icons::trash_2, "Delete site", std::nullopt, deletable, deletable, no_check);
    if (!deletable) tessel_ui::chrome::tooltip(remove, delete_site_refused, tessel_ui::chrome::TooltipPlacement::right());
    else if (tessel_ui::popup::chosen(remove)) out.push_back(intent::DeleteSite{site.site});
}

std::optional<std::vector<SiteChoice>> move_choices(std::span<const project::ProjectSite> sites,
                                                    std::string_view current_site) {
    if (std::none_of(sites.begin(), sites.end(), [&](const auto& s) { return s.id != current_site; }))
        return std::nullopt;
    std::vector<SiteChoice> out;
    for (const auto& site : sites) out.push_back(SiteChoice{site.id, site.name, site.id == current_site});
    return out;
}

void connection_menu(tessel_ui::Ui& ui, const Registry& registry, PluginCtx& ctx,
                     std::span<const project::ProjectSite> sites, std::string_view id, std::string_view caption,
                     Intents& out) {
    widgets::caption(ui, caption);
    Protocol* plugin = registry.by_connection(id);
    if (!plugin) return;
    plugin->connection_menu(ctx, id, ui);
    const ConnectionSummary* summary = registry.summary(id);
    if (!summary) return;
    const std::string current = summary->site;  // the plug-in may have changed its list meanwhile
    auto choices = move_choices(sites, current);
    if (!choices) return;
    widgets::separator(ui);
    widgets::caption(ui, "Move to site");
    std::optional<std::string> target;
    for (const auto& choice : *choices)
        if (tessel_ui::popup::chosen(widgets::select_option(ui, choice.name, choice.current)) && !choice.current) target = choice.id;
    if (target) out.push_back(intent::MoveConnection{std::string(id), std::move(*target)});
}

std::vector<SwitchRow> switch_rows(std::span<const ConnectionSummary> connections,
                                   std::span<const project::ProjectSite> sites) {
    std::vector<SwitchRow> out;
    for (const auto& c : connections) {
        std::string detail = std::string(protocol_code(c.kind)) + " · " + std::string(project::group_name(sites, c.site));
        out.push_back(SwitchRow{c.id, parse_hex_colour(c.color), c.initials, c.name, std::move(detail), c.up()});
    }
    return out;
}

void switch_connection_menu(tessel_ui::Ui& ui, std::span<const ConnectionSummary> connections,
                            std::span<const project::ProjectSite> sites, Intents& out) {
    widgets::caption(ui, "Switch connection");
    const std::vector<SwitchRow> rows = switch_rows(connections, sites);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SwitchRow& row = rows[i];
        const tessel_ui::IdScope scope{int(i)};  // names may repeat
        if (tessel_ui::popup::chosen(widgets::choice_row(ui, tessel_ui::Colour::argb(row.colour), row.initials, row.name, row.detail,
                                       row.connected)))
            out.push_back(intent::OpenConnection{row.id});
    }
    widgets::separator(ui);
    if (tessel_ui::popup::chosen(widgets::menu_item(ui, icons::plus, "New connection…", "Ctrl N", false, true, no_check)))
        out.push_back(intent::NewConnection{});
}

}  // namespace halvex::frame
