// The plug-in's answers for project tags on OPC UA connections and its decoder samples; the rules
// live in opc_ui/proto and read the snapshot of the last frame.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/proto/decoder_samples.hpp>
#include <opc_ui/proto/tag_address.hpp>
#include <opc_ui/proto/tag_reading.hpp>

#include <algorithm>
#include <iterator>

namespace opc_ui {

std::vector<halvex::DecoderSample> OpcPlugin::decoder_samples() { return proto::decoder_samples(); }

hvx_core::Result<halvex::Reading> OpcPlugin::read_tag(const halvex::project::ProjectTag& tag) {
    return proto::read_tag(snapshot(), tag, live_.clock.wall());
}

std::string OpcPlugin::address_text(const halvex::project::ProjectTag& tag) {
    return proto::address_text(snapshot(), tag, pages_.notation);
}

std::vector<halvex::project::ProjectTag> OpcPlugin::address_candidates(std::string_view id) {
    std::vector<halvex::project::ProjectTag> out;
    std::ranges::transform(proto::address_candidates(snapshot(), id), std::back_inserter(out), proto::candidate_tag);
    return out;
}

hvx_core::Result<halvex::project::ProjectTag> OpcPlugin::parse_address(halvex::PluginCtx&, std::string_view connection_id,
                                                                       std::string_view text) {
    auto address = proto::parse_address(snapshot(), connection_id, text);
    if (!address) return hvx_core::fail(std::move(address.error()));
    halvex::project::ProjectTag tag;
    tag.connection = std::string(connection_id);
    tag.address = halvex::project::OpcUaAddress{std::move(*address)};
    return tag;
}

}  // namespace opc_ui
