// The plug-in's command palette entries: what each connection's session holds and what may be sent
// to it, the simulator's entry and the Discover entry.
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/sparkplug/rows.hpp>

#include <mqtt_core/sparkplug/topic.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::plugin {
namespace {

namespace icons = tessel_ui::icons;

halvex::ProtocolAction entry(std::string section, std::string title, std::string detail, const store::Profile& p, std::string command,
                             halvex::Glyph icon, bool mono) {
    halvex::ProtocolAction a = halvex::action_entry(std::move(section), std::move(title), std::move(detail),
                                                    halvex::nav::Command{std::move(command)}, icon);
    a.connection = p.id;
    a.mono = mono;
    return a;
}

// The palette entries of one connection with a session: its topics (but the bench simulator's
// retained-storm topics), its edge nodes and devices, and what may be sent to it.
void session_entries(std::vector<halvex::ProtocolAction>& out, const store::Profile& p, const mqtt_engine::ConnState& s) {
    const bool writable = p.safety != store::Safety::ReadOnly;
    for (const auto& [topic, e] : s.topics) {
        if (topic.starts_with("bench/storm/")) continue;
        const auto parsed = mqtt_core::sparkplug::SparkplugTopic::parse(topic);
        out.push_back(entry("Topics", topic, p.name, p, fmt::format("topic:{}:{}", p.id, topic),
                            parsed && parsed->as_message() ? halvex::Glyph("\uE142") : halvex::Glyph("\uE14A"), true));
    }
    for (const auto& [ids, node] : s.sparkplug.nodes) {
        const std::string key = sparkplug::node_key(node);
        out.push_back(entry("Sparkplug", key, fmt::format("{} · edge node", p.name), p, fmt::format("sparkplug:{}:{}", p.id, key),
                            halvex::Glyph("\uE3BF"), true));
        for (const auto& [name, device] : node.devices)
            out.push_back(entry("Sparkplug", fmt::format("{}/{}", node.edge_node_id, name),
                                fmt::format("{} · {}", p.name, device.born ? "device" : "dead device"), p,
                                fmt::format("sparkplug:{}:{}", p.id, sparkplug::device_key(node, name)), halvex::Glyph("\uE142"), true));
        if (writable)
            out.push_back(entry("Actions", fmt::format("Rebirth {}…", node.edge_node_id), fmt::format("{} · NCMD", p.name), p,
                                fmt::format("rebirth:{}:{}", p.id, key), halvex::Glyph("\uE146"), false));
    }
    if (writable && std::holds_alternative<mqtt_engine::SessionStatus::Up>(s.status.value))
        out.push_back(entry("Actions", fmt::format("Publish to {}…", p.name), "MQTT", p, fmt::format("publish:{}", p.id),
                            halvex::Glyph("\uE152"), false));
}

}  // namespace

std::vector<halvex::ProtocolAction> MqttPlugin::actions() {
    std::vector<halvex::ProtocolAction> out;
    if (link_.engine) {
        link_.engine->shared()->read([&](const mqtt_engine::shared::State& st) {
            for (const store::Profile& p : store_.profiles)
                if (const mqtt_engine::ConnState* s = st.find(p.id)) session_entries(out, p, *s);
        });
    }
    if (auto discover = discover_action()) out.push_back(std::move(*discover));
    return out;
}

std::optional<halvex::ProtocolAction> MqttPlugin::simulator_action() {
    return halvex::action_entry("Actions", "Start the MQTT simulator", "a bench broker with a Sparkplug edge node",
                                halvex::nav::Command{"sim"}, icons::flask_conical);
}

// The palette's and the explorer's Discover entry: the title is what the Discover menu lists, so it
// says what the search does; the command opens the discovery dialog.
std::optional<halvex::ProtocolAction> MqttPlugin::discover_action() {
    return halvex::action_entry("Discover", "Find MQTT brokers (mDNS and this computer)", "Discover",
                                halvex::nav::Command{"discover"}, icons::radar);
}

}  // namespace mqtt_ui::plugin
