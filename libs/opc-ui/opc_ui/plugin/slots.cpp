// The contract's answers that only read the plug-in's state: most come from the snapshot through
// the plug-in's queries (the connections, the title path, the attention items, the project's watch
// lists, the command palette's entries, the paste-to-decode check), the rest from the page and
// notation state.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/decoder/page.hpp>
#include <opc_ui/proto/connection_status.hpp>
#include <opc_ui/proto/menus.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/proto/view_tab.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/state/views.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace opc_ui::plugin {

namespace icons = tessel_ui::icons;

std::vector<halvex::ConnectionSummary> OpcPlugin::connections() {
    return proto::connection_summaries(snapshot_.snapshot, flows_.sites.project_sites());
}

std::vector<halvex::ConnectionNotice> OpcPlugin::connection_notices(std::string_view id) {
    return proto::connection_notices(snapshot_.snapshot, id);
}

bool OpcPlugin::connection_matches(std::string_view id, std::string_view filter) {
    return proto::connection_matches(snapshot_.snapshot, id, filter);
}

std::optional<halvex::TabKey> OpcPlugin::default_item(std::string_view id) {
    return proto::default_item(snapshot_.snapshot, id);
}

// Also notes the page among those with a tab, for the next frame's view list.
std::optional<halvex::TabTitle> OpcPlugin::tab_title(const halvex::TabKey& tab) {
    const auto key = proto::parse_own_view_key(tab, [this](std::string_view id) { return flows_.connections.lists(id); });
    if (!key) return std::nullopt;
    const std::string* conn = key->connection();
    const live::ConnSnapshot* row = conn ? snapshot_.snapshot.connection(*conn) : nullptr;
    if (conn && !row) return std::nullopt;
    halvex::Glyph icon = proto::view_icon(*key);
    if (const auto* items = key->as<state::ViewKey::Items>()) {
        if (live_.deleted_subscriptions.contains({items->connection, items->subscription})) return std::nullopt;
        const items::SubscriptionRow* sub = live::subscription(*row, items->subscription);
        if (sub && sub->is_events) icon = icons::bell;
    }
    state::note_tab_view(pages_.views, *key);
    return halvex::TabTitle{icon, proto::view_title(*key, snapshot_.snapshot.connections), false};
}

void OpcPlugin::tab_closed(const halvex::TabKey& tab) { proto::tab_closed(tab, pages_.items, pages_.recording_loads); }

std::vector<halvex::StatusSegment> OpcPlugin::status_bar(const halvex::ConnectionSummary* active, const halvex::TabKey& tab) {
    if (!active) return {};
    return proto::status_segments(snapshot_.snapshot, active->id, tab, flows_.subscriptions.publishing_live());
}

void OpcPlugin::set_notation(std::string_view option_id) { proto::set_notation(pages_.notation, option_id); }

bool OpcPlugin::is_connected(std::string_view id) { return proto::is_connected(snapshot_.snapshot, id); }

std::vector<halvex::SectionAction> OpcPlugin::section_actions(halvex::SideSection section,
                                                              std::optional<std::string_view> id) {
    return proto::section_actions(section, id, flows_.view_actions.variable_properties());
}

std::vector<halvex::ProtocolAction> OpcPlugin::recording_rows() { return proto::recording_rows(snapshot_.snapshot); }

std::optional<halvex::ProtocolAction> OpcPlugin::address_action() { return proto::address_action(); }

std::vector<halvex::DecoderInfo> OpcPlugin::decoders() { return {{"ua", "OPC UA TCP"}}; }

void OpcPlugin::decode_view(halvex::PluginCtx& ctx, std::span<const std::uint8_t> bytes, std::string_view, tessel_ui::Ui& ui) {
    decoder::show_decoder_page(ui, pages_.decoder_bytes, pages_.decoder, bytes);
    flush_requests(ctx, pages_, frame_);
}

std::vector<halvex::Crumb> OpcPlugin::breadcrumbs(const halvex::TabKey& tab) {
    return proto::title_crumbs(tab, snapshot_.snapshot);
}

std::vector<halvex::ProblemRow> OpcPlugin::problem_rows() { return proto::problem_rows(snapshot_.snapshot); }

std::vector<halvex::ProblemRow> OpcPlugin::project_documents() {
    return proto::watch_documents(snapshot_.snapshot, flows_.watch_lists.summaries());
}

std::optional<std::string> OpcPlugin::detect_frame(std::span<const std::uint8_t> bytes) {
    if (!proto::looks_like_ua_message(bytes)) return std::nullopt;
    return std::string("ua");
}

std::vector<halvex::ProtocolAction> OpcPlugin::actions() {
    return proto::palette_entries(snapshot_.snapshot.connections, flows_.subscriptions.publishing_live());
}

std::optional<halvex::ProtocolAction> OpcPlugin::discover_action() { return proto::discover_entry(); }

// The running bench's address; before it runs, the port it is to take on this machine.
std::optional<halvex::ProtocolAction> OpcPlugin::simulator_action() {
    const std::string url = live_.bench_url.value_or(fmt::format("opc.tcp://localhost:{}", simulator::bench_port(options_.env)));
    return proto::simulator_entry(url);
}

std::optional<halvex::NotationChoice> OpcPlugin::notation_options() { return proto::notation_choice(pages_.notation); }



}  // namespace opc_ui::plugin
