// The plug-in's answers for project tags on OPC UA connections and its decoder samples; the rules
// live in opc_ui/proto and read the snapshot of the last frame. Writing a tag opens its node page
// with the write editor ready; the write itself is the editor's, behind its own guards.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/items/items_tab.hpp>
#include <opc_ui/decoder/samples.hpp>
#include <opc_ui/proto/tags.hpp>

#include <opc_core/nodeid/text.hpp>

#include <algorithm>
#include <iterator>

namespace opc_ui::plugin {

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

}  // namespace opc_ui::plugin
