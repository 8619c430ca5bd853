// The tags page's road over the real plug-ins, for its test and its look program: the Modbus and
// MQTT plug-ins with their engines and bench simulators, a project whose tags are the Modbus
// simulator's setpoint register and two copies of it on the bench broker, and a pair from the
// register to each copy. The copies are published by mosquitto_pub, standing in for a gateway.
#pragma once

#include "app_probe.hpp"

#include <mb_ui/store/connections_file.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/store/connection_store.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/store/samples.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace halvex_test::tags_road {

using namespace halvex;

inline constexpr std::string_view modbus_client = "simulator-client";
inline constexpr std::string_view mqtt_sim = "mqsim";

inline project::ProjectTag tag(std::string id, std::string_view connection, project::TagAddress address) {
    project::ProjectTag t;
    t.id = id;
    t.label = std::move(id);
    t.connection = std::string(connection);
    t.eu = "°C";
    t.address = std::move(address);
    return t;
}

struct Plugins {
    hvx_test::TempDir dir;
    mb_ui::plugin::ModbusPlugin* modbus = nullptr;
    mqtt_ui::plugin::MqttPlugin* mqtt = nullptr;
    std::unique_ptr<frame::App> app;

    Plugins() {
        const mb_ui::plugin::Folders folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
        {
            // The examples, moved to a reserved port so that parallel runs never meet: the client
            // finds its simulator by the port they share.
            auto seeded = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
            const std::uint16_t port = hvx_test::reserved_tcp_port();
            std::get<mb_engine::SimulatorTransport>(seeded.connections[0].transport.value).tcp_bind =
                "127.0.0.1:" + std::to_string(port);
            std::get<mb_engine::TcpTransport>(seeded.connections[1].transport.value).port = port;
            (void)seeded.save();
        }
        hvx_test::write_text(dir / "mqtt" / "connections.json", mqtt_ui::store::store_text(mqtt_ui::store::sample_profiles()));
        auto mb = std::make_unique<mb_ui::plugin::ModbusPlugin>(folders);
        auto mq = std::make_unique<mqtt_ui::plugin::MqttPlugin>(
            mqtt_ui::plugin::Paths{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
        modbus = mb.get();
        mqtt = mq.get();
        mqtt_ui_test::PluginProbe::start_simulator(*mqtt);
        std::vector<PluginEntry> entries;
        entries.push_back(PluginEntry{std::move(mb), false});
        entries.push_back(PluginEntry{std::move(mq), false});
        project::Project project;
        project.name = "Road";
        project.default_file_name = "road.hvx.yaml";
        // The setpoint of the cold-room controller (unit 10, holding register 3) and its copies on the broker.
        project.tags = {tag("cr.setpoint", modbus_client, project::ModbusAddress{10, 3}),
                        tag("gw.setpoint", mqtt_sim, project::MqttAddress{"bench/gateway/setpoint", {}, {}}),
                        tag("gw.wrong", mqtt_sim, project::MqttAddress{"bench/gateway/wrong", {}, {}})};
        project.pairs = {{"setpoint", "Setpoint via gateway", "cr.setpoint", "gw.setpoint", "edge gateway", std::nullopt},
                         {"wrong", "Setpoint, bad copy", "cr.setpoint", "gw.wrong", "", std::nullopt}};
        app = std::make_unique<frame::App>(Registry::from_entries(std::move(entries)), std::move(project), Settings{},
                                           std::nullopt);
        // The Modbus client's page connects it to its simulator; the MQTT simulator's connection
        // follows its broker.
        app->open_tab(mb_ui::proto::tab_key(mb_ui::proto::Bus{}, std::string(modbus_client)));
    }

    // The number a tag reads now, if it has a usable one.
    std::optional<double> number(std::string_view id) const {
        for (const auto& t : app->project().tags) {
            if (t.id != id) continue;
            const auto reading = app->registry().tag_reading(t);
            const Reading* r = reading ? std::get_if<Reading>(&*reading) : nullptr;
            if (!r || r->quality == Quality::Idle) return std::nullopt;
            return number_of(r->value);
        }
        return std::nullopt;
    }
    // Both simulators serve and the setpoint has been read.
    bool ready() const {
        return number("cr.setpoint") && mqtt_ui_test::PluginProbe::sim_port(*mqtt) && mqtt_ui_test::PluginProbe::connection_state(*mqtt, mqtt_sim) == LinkState::Serving;
    }
    // The gateway's work: the setpoint as read, and a copy off by 7.5.
    bool publish_copies() const {
        const double setpoint = *number("cr.setpoint");
        return publish("bench/gateway/setpoint", setpoint) && publish("bench/gateway/wrong", setpoint + 7.5);
    }
    bool copies_arrived() const { return number("gw.setpoint") && number("gw.wrong"); }

private:
    bool publish(std::string_view topic, double value) const {
        const std::string command = fmt::format("mosquitto_pub -h 127.0.0.1 -p {} -q 1 -r -t '{}' -m '{}' > /dev/null 2>&1",
                                                *mqtt_ui_test::PluginProbe::sim_port(*mqtt), topic, value);
        return std::system(command.c_str()) == 0;
    }
};

inline bool have_mosquitto_pub() { return std::system("command -v mosquitto_pub > /dev/null 2>&1") == 0; }

}  // namespace halvex_test::tags_road
