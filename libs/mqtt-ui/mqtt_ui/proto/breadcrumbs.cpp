/*
 * Turns a tab key into the top bar's trail by parsing it, finding the saved profile it names and
 * adding crumbs from the outermost inwards. A map tab needs no profile and gets its file name
 * alone. Each crumb is created as a parent, and the last one is unmarked once the trail is
 * complete.
 */
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/proto/breadcrumbs.hpp>

#include <mqtt_ui/proto/connection_states.hpp>
#include <mqtt_ui/plugin/session_config.hpp>
#include <mqtt_ui/topic_maps/loaded.hpp>

#include <mqtt_core/topic.hpp>

#include <hvx_core/host_port.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::proto {
namespace {

namespace icons = tessel_ui::icons;

// "host:port" of a URL that reads, an IPv6 host in brackets so that its port stays apart; the
// URL as typed otherwise.
std::string broker_text(std::string_view url) {
    const auto address = plugin::parse_broker_url(url);
    // A URL that does not parse is still shown, so the crumb is not lost.
    if (!address) return std::string(url);
    return hvx_core::host_port(address->host, address->port);
}

// The broker, topic and file crumbs name a thing in machine text; every crumb but the last stands
// above the current level.
halvex::Crumb crumb(std::string text, halvex::Glyph icon, bool names_thing) {
    return halvex::Crumb{std::move(text), icon, true, names_thing};
}

}  // namespace

// The text views string literals, so a returned title stays valid after the call. The default case
// takes the simulator and would also take the map, which breadcrumbs handles before it asks for a
// title.
PageTitle page_title(plugin::WorkspaceTab tab) {
    switch (tab) {
        case plugin::WorkspaceTab::Session: return {"Session", icons::plug};
        case plugin::WorkspaceTab::Topics: return {"Topics", icons::rss};
        case plugin::WorkspaceTab::Sparkplug: return {"Sparkplug", icons::radio_tower};
        case plugin::WorkspaceTab::Packets: return {"Packets", icons::arrow_left_right};
        case plugin::WorkspaceTab::Subs: return {"Subscriptions", icons::list_filter};
        default: return {"Simulator", icons::flask_conical};
    }
}

std::vector<halvex::Crumb> breadcrumbs(const halvex::TabKey& tab, std::span<const store::Profile> profiles,
                                       std::optional<std::string_view> selected_topic) {
    std::vector<halvex::Crumb> out;
    const auto parsed = parse_tab_key(tab);
    if (!parsed) return out;
    // For a map tab the name is the file's name without its extension; for the other kinds it is a
    // profile id.
    const auto& [kind, name] = *parsed;
    if (kind == plugin::WorkspaceTab::Map) {
        out.push_back(crumb(fmt::format("{}{}", name, topic_maps::map_extension), icons::file_json, true));
    } else {
        const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == name; });
        if (p == profiles.end()) return out;
        out.push_back(crumb(broker_text(p->url), icons::globe, true));
        const PageTitle k = page_title(kind);
        out.push_back(crumb(std::string(k.text), k.icon, false));
        if (kind == plugin::WorkspaceTab::Topics && selected_topic)
            out.push_back(crumb(std::string(mqtt_core::topic::last_level(*selected_topic)), icons::rss, true));
    }
    // The trail cannot be empty here: the map branch adds one crumb, and the other branch has
    // either returned or added at least two.
    out.back().is_parent = false;
    return out;
}

}  // namespace mqtt_ui::proto
