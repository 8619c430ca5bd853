// The tags page over the real Modbus and MQTT plug-ins with their bench simulators: the Modbus
// simulator's setpoint register is republished as an MQTT topic on the bench broker (by
// mosquitto_pub, standing in for a gateway), once faithfully and once wrong, and the page's gateway
// check shows both pairs with their verdicts, drawn frame by frame in the headless harness.
#include <mb_ui/conn_io.hpp>
#include <mb_ui/plugin.hpp>
#include <mb_ui/proto.hpp>
#include <mb_ui/store.hpp>
#include <mqtt_ui/plugin.hpp>
#include <mqtt_ui/profile.hpp>
#include <mqtt_ui/samples.hpp>

#include "frame/app.hpp"

#include <hvx_test/support.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace halvex;
using namespace std::chrono_literals;

constexpr std::string_view modbus_client = "simulator-client";
constexpr std::string_view mqtt_sim = "mqsim";

project::ProjectTag tag(std::string id, std::string_view connection, project::TagAddress address) {
    project::ProjectTag t;
    t.id = id;
    t.label = std::move(id);
    t.connection = std::string(connection);
    t.eu = "°C";
    t.address = std::move(address);
    return t;
}

struct Road {
    hvx_test::TempDir dir;
    mb_ui::ModbusPlugin* modbus = nullptr;
    mqtt_ui::proto::MqttPlugin* mqtt = nullptr;
    std::unique_ptr<frame::App> app;
    std::unique_ptr<tessel_ui::testing::Harness> harness =
        std::make_unique<tessel_ui::testing::Harness>(tessel_ui::testing::HarnessOptions{.display = {1800, 1100}});

    Road() {
        const mb_ui::Folders folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
        {
            // The examples, moved to a free port so that parallel runs never meet.
            auto seeded = mb_ui::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
            const std::uint16_t port = hvx_test::free_tcp_port();
            std::get<mb_engine::SimulatorTransport>(seeded.connections[0].transport.value).tcp_bind =
                "127.0.0.1:" + std::to_string(port);
            std::get<mb_engine::TcpTransport>(seeded.connections[1].transport.value).port = port;
            EXPECT_TRUE(seeded.save());
        }
        hvx_test::write_text(dir / "mqtt" / "connections.json", mqtt_ui::store_text(mqtt_ui::sample_profiles()));
        auto mb = std::make_unique<mb_ui::ModbusPlugin>(folders);
        auto mq = std::make_unique<mqtt_ui::proto::MqttPlugin>(
            mqtt_ui::proto::Paths{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
        modbus = mb.get();
        mqtt = mq.get();
        mqtt->start_simulator();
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
    }
    void frame() {
        harness->frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    // Frames until `done` holds, for at most 30 seconds of real time.
    template <class Done>
    bool frames_until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    std::optional<double> number(std::string_view id) const {
        for (const auto& t : app->project.tags) {
            if (t.id != id) continue;
            const auto reading = app->registry.tag_reading(t);
            const Reading* r = reading ? std::get_if<Reading>(&*reading) : nullptr;
            if (!r || r->quality == Quality::Idle) return std::nullopt;
            return number_of(r->value);
        }
        return std::nullopt;
    }
    // The page's text without spaces (they paint nothing) or line breaks.
    std::string page_text() const {
        std::string out;
        for (const std::string& line : harness->text_lines_in(tessel_ui::Rect({0, 0}, {1800, 1100})))
            for (char ch : line)
                if (ch != ' ') out += ch;
        return out;
    }
};

bool publish(std::uint16_t port, std::string_view topic, double value) {
    const std::string command = fmt::format("mosquitto_pub -h 127.0.0.1 -p {} -q 1 -r -t '{}' -m '{}' > /dev/null 2>&1",
                                            port, topic, value);
    return std::system(command.c_str()) == 0;
}

TEST(TagsPageRoad, AModbusRegisterRepublishedOverMqttIsCheckedOnThePage) {
    if (std::system("command -v mosquitto_pub > /dev/null 2>&1") != 0) GTEST_SKIP() << "mosquitto_pub is not installed";
    Road road;
    // The Modbus client's page connects it to its simulator; the MQTT simulator's connection follows
    // its broker.
    road.app->open_tab(mb_ui::proto::view_key(mb_ui::proto::Bus{}, std::string(modbus_client)));
    ASSERT_TRUE(road.frames_until([&] {
        return road.number("cr.setpoint") && road.mqtt->sim_port() &&
               road.mqtt->connection_state(mqtt_sim) == LinkState::Serving;
    })) << "both simulators serve and the setpoint is read";
    const double setpoint = *road.number("cr.setpoint");
    ASSERT_TRUE(publish(*road.mqtt->sim_port(), "bench/gateway/setpoint", setpoint));
    ASSERT_TRUE(publish(*road.mqtt->sim_port(), "bench/gateway/wrong", setpoint + 7.5));

    road.app->queue(frame::act::OpenTags{std::nullopt, frame::act::TagsView::Pairs});
    ASSERT_TRUE(road.frames_until([&] { return road.number("gw.setpoint") && road.number("gw.wrong"); }))
        << "the broker hands both copies to the MQTT simulator's connection";
    road.frame();
    road.frame();

    const std::string page = road.page_text();
    EXPECT_NE(page.find("1of2pairsdisagree."), std::string::npos) << page;
    EXPECT_NE(page.find("Thetwoendsdisagree."), std::string::npos);
    EXPECT_NE(page.find("2source→publishedpairs"), std::string::npos);
    EXPECT_NE(page.find("Setpointviagateway"), std::string::npos);
    EXPECT_NE(page.find("Setpoint,badcopy"), std::string::npos);
    EXPECT_EQ(page.find("notbeenupdated"), std::string::npos) << "the faithful copy is no stale pair: it matches";
    EXPECT_NE(page.find("mismatch"), std::string::npos);
    EXPECT_NE(page.find("+7.50"), std::string::npos) << "the difference of the bad copy";
    EXPECT_NE(page.find("Connection:MQTTsimulatorMQTT"), std::string::npos) << "the inspector's published end";
}

}  // namespace
