// The contract's smaller answers. Those that only read the plug-in's state: most come from the
// snapshot through the plug-in's queries (the connections, the title path, the attention items, the
// project's watch lists, the command palette's entries, the paste-to-decode check), the rest from
// the page and notation state. Project tags on OPC UA connections and the decoder samples: the
// rules live in opc_ui/proto and read the snapshot of the last frame; writing a tag opens its node
// page with the write editor ready, the write itself is the editor's, behind its own guards. And the
// OPC UA side of the connections transfer: every saved connection as an entry, the preview of an
// entry read from a file, and its import under a fresh id (what an entry carries is
// opc_ui/transfer/entry.hpp's business).
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui/decoder/page.hpp>
#include <opc_ui/decoder/samples.hpp>
#include <opc_ui/items/items_tab.hpp>
#include <opc_ui/proto/connection_status.hpp>
#include <opc_ui/proto/menus.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/proto/tags.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/transfer/entry.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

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
    const auto key = proto::parse_own_tab_key(tab, [this](std::string_view id) { return flows_.connections.lists(id); });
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

std::vector<halvex::DecoderSample> OpcPlugin::decoder_samples() { return decoder::decoder_samples(); }

hvx_core::Result<halvex::Reading> OpcPlugin::read_tag(const halvex::project::ProjectTag& tag) {
    return proto::read_tag(snapshot_.snapshot, tag, live_.clock.wall());
}

std::string OpcPlugin::address_text(const halvex::project::ProjectTag& tag) {
    return proto::address_text(snapshot_.snapshot, tag, pages_.notation);
}

std::vector<halvex::project::ProjectTag> OpcPlugin::address_candidates(std::string_view id) {
    std::vector<halvex::project::ProjectTag> out;
    std::ranges::transform(proto::address_candidates(snapshot_.snapshot, id), std::back_inserter(out), proto::candidate_tag);
    return out;
}

hvx_core::Result<halvex::project::ProjectTag> OpcPlugin::parse_address(halvex::PluginCtx&, std::string_view connection_id,
                                                                       std::string_view text) {
    auto address = proto::parse_address(snapshot_.snapshot, connection_id, text);
    if (!address) return hvx_core::fail(std::move(address.error()));
    halvex::project::ProjectTag tag;
    tag.connection = std::string(connection_id);
    tag.address = halvex::project::OpcUaAddress{std::move(*address)};
    return tag;
}

std::optional<halvex::SourceView> OpcPlugin::describe_address(const halvex::project::ProjectTag& tag) {
    return proto::source_view(snapshot_.snapshot, tag);
}

hvx_core::Status OpcPlugin::write_tag(halvex::PluginCtx& ctx, const halvex::project::ProjectTag& tag,
                                      const halvex::TagValue& value) {
    auto target = proto::tag_write_target(snapshot_.snapshot, tag, value);
    if (!target) return hvx_core::fail(std::move(target.error()));
    items::open_write_dialog(flows_.operations.state(), target->connection, target->node);
    if (target->start_text)
        flows_.operations.state().write_prefill_request =
            operations::WritePrefill{{target->connection, target->node}, std::move(*target->start_text)};
    frame_.actions.push_back(action::OpenView{state::ViewKey::Node{target->connection, opc_core::nodeid::text::node_id_text(target->node)}});
    flows_.apply(frame_.actions);
    flush_requests(ctx, pages_, frame_);
    return {};
}

std::vector<halvex::ExportEntry> OpcPlugin::export_connections() {
    std::vector<halvex::ExportEntry> out;
    out.reserve(live_.store.profiles.size());
    for (const store::Profile& p : live_.store.profiles) out.push_back(halvex::ExportEntry{p.id, p.name, transfer::entry_text(p)});
    return out;
}

hvx_core::Result<halvex::ImportPreview> OpcPlugin::check_import(std::string_view entry_json) {
    auto preview = transfer::preview_entry(entry_json);
    if (!preview) return hvx_core::fail(std::move(preview.error()));
    return halvex::ImportPreview{std::move(preview->name), std::move(preview->url), std::move(preview->note)};
}

hvx_core::Result<std::string> OpcPlugin::import_connection(halvex::PluginCtx& ctx, std::string_view entry_json,
                                                           const halvex::ImportOptions& options) {
    // The ids handed out earlier in the same import belong to the explorer's connections from now
    // on: the new id is none of them.
    auto& ids = live_.store.connection_ids;
    ids.assign(ctx.connection_ids.begin(), ctx.connection_ids.end());
    for (const std::string& id : options.taken_ids)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    auto imported = transfer::import_entry(live_.store, entry_json);
    if (!imported) return imported;
    // The shell merges the connection lists right after the import: they list the new one.
    frame::refresh_snapshot(live_, snapshot_);
    return imported;
}





}  // namespace opc_ui::plugin
