// The plug-in's answers on the project's tags: a tag's reading from the engine's session, a typed
// address read into a tag, and the gateway check's findings on MQTT tags.
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/proto/tag_address.hpp>
#include <mqtt_ui/proto/tag_read.hpp>

#include <algorithm>

namespace mqtt_ui::plugin {

// No reading (an error without text) for a tag that is not on MQTT, a connection that is not saved
// or one the engine holds no session for.
hvx_core::Result<halvex::Reading> MqttPlugin::read_tag(const halvex::project::ProjectTag& tag) {
    const auto* address = std::get_if<halvex::project::MqttAddress>(&tag.address);
    if (!address || !link_.engine) return hvx_core::fail(std::string());
    if (std::none_of(store_.profiles.begin(), store_.profiles.end(), [&](const store::Profile& p) { return p.id == tag.connection; }))
        return hvx_core::fail(std::string());
    return link_.engine->shared()->read([&](const mqtt_engine::shared::State& st) -> hvx_core::Result<halvex::Reading> {
        const mqtt_engine::ConnState* session = st.find(tag.connection);
        if (!session) return hvx_core::fail(std::string());
        return proto::read_mqtt_tag(*session, *address, window_.now_ms);
    });
}

hvx_core::Result<halvex::project::ProjectTag> MqttPlugin::parse_address(halvex::PluginCtx&, std::string_view connection_id,
                                                                         std::string_view text) {
    auto address = proto::parse_tag_address(text);
    if (!address) return hvx_core::fail(std::move(address.error()));
    halvex::project::ProjectTag tag;
    tag.connection = std::string(connection_id);
    tag.address = std::move(*address);
    return tag;
}

void MqttPlugin::check_gateway_pairs(std::span<const halvex::GatewayPairRow> rows) {
    auto found = proto::gateway_findings(rows, store_.profiles);
    if (found != views_.gateway_problems) views_.gateway_problems = std::move(found);
}

}  // namespace mqtt_ui::plugin
