// The simulator page drawn in the headless harness: where its lists sit and what its rows read.
#include <mqtt_ui/simulator/page.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>
#include <mqtt_core/text.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tessel_ui::Rect;

const ImVec2 sim_display{1280, 800};
constexpr std::int64_t sim_now = 1'766'844'000'000;

// A running simulator with a session that received `payloads` (topic and bytes), served to three
// clients while one session waits to expire.
struct SimScene {
    mqtt_engine::shared::State shared;
    mqtt_ui::store::Profile profile;
    mqtt_engine::ConnState session;
    mqtt_engine::sim::SimStatus status;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    tessel_ui::testing::Harness harness{{sim_display}};

    explicit SimScene(const std::vector<std::pair<std::string, mqtt_core::Bytes>>& payloads = {}) {
        profile.id = "mqsim";
        session.conn_id = "mqsim";
        for (const auto& [topic, bytes] : payloads) {
            mqtt_engine::TopicEntry& e = session.topics[topic];
            e.topic = topic;
            e.last = mqtt_engine::LastMessage{};
            e.last->payload = bytes;
        }
        status.broker_url = "mqtt://127.0.0.1:41883";
        for (const char* id : {"reader-a", "reader-b", "reader-c"}) {
            mqtt_engine::sim::broker::ClientRow row;
            row.client_id = id;
            row.version = "5.0";
            status.clients.push_back(std::move(row));
        }
        status.waiting.push_back({"gone-client", 12, mqtt_engine::sim::broker::Waiting::SessionExpires});
    }
    void draw() {
        const mqtt_ui::views::PageContext page{shared, profile, {}, actions, &session, sim_now};
        harness.frame([&](tessel_ui::Ui& ui) { mqtt_ui::simulator::show(ui, page, &status); });
    }
    // Whether one line of the glyphs in `area` holds `text`.
    bool drawn_in(const Rect& area, std::string_view text) const {
        const auto lines = harness.text_lines_in(area);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // The highest top edge of the glyphs of `text` (its glyphs without the spaces), by halving the
    // band from the page's top that first holds all of them; none when the page does not draw it.
    std::optional<float> lowest_glyph_top(std::string_view text) const {
        if (!drawn_in({{0, 0}, sim_display}, text)) return std::nullopt;
        float inside = sim_display.y, outside = 0;
        while (inside - outside > 0.25f) {
            const float mid = (inside + outside) / 2;
            (drawn_in({{0, 0}, {sim_display.x, mid}}, text) ? inside : outside) = mid;
        }
        return inside;
    }
    // The lowest top edge of its glyphs, the same way from the page's bottom.
    std::optional<float> highest_glyph_top(std::string_view text) const {
        if (!drawn_in({{0, 0}, sim_display}, text)) return std::nullopt;
        float inside = 0, outside = sim_display.y;
        while (outside - inside > 0.25f) {
            const float mid = (inside + outside) / 2;
            (drawn_in({{0, mid}, sim_display}, text) ? inside : outside) = mid;
        }
        return inside;
    }
};

// The clients' grid keeps room for all of its rows when the Waiting list is shown under it: each
// client's row lies between the grid's column titles and the Waiting header.
TEST(SimulatorPage, EveryClientRowShowsAboveTheWaitingList) {
    SimScene scene;
    scene.draw();
    scene.draw();
    const auto titles = scene.highest_glyph_top("clientidrole");
    const auto waiting = scene.highest_glyph_top("Waiting1");
    ASSERT_TRUE(titles && waiting);
    ASSERT_TRUE(scene.drawn_in({{0, *waiting}, sim_display}, "sessionofgone-clientexpiresin12s"));
    constexpr float row_height = 24;
    for (const char* id : {"reader-a", "reader-b", "reader-c"}) {
        const auto top = scene.highest_glyph_top(id);
        const auto bottom = scene.lowest_glyph_top(id);
        ASSERT_TRUE(top && bottom) << id << " is not drawn";
        EXPECT_GT(*top, *titles) << id;
        // The row reaches at least a row's height below its text's top; the Waiting header
        // starts under the grid, so a row cut off by the grid's bottom would reach past it.
        EXPECT_LE(*bottom + row_height, *waiting) << id << " is cut off by the end of the grid";
    }
}

// The last payload reads as the Topics list reads it: a Sparkplug B payload as its metrics, even
// when its bytes happen to be UTF-8, JSON as its members and other text as itself.
TEST(SimulatorPage, LastPayloadsReadAsTheirKind) {
    mqtt_core::sparkplug::Payload ddata;
    mqtt_core::sparkplug::Metric temp;
    temp.name = "temp";
    temp.datatype = 3;
    temp.value = mqtt_core::sparkplug::IntValue{5};
    ddata.metrics = {temp};
    const mqtt_core::Bytes metrics = mqtt_core::sparkplug::pb::encode_payload(ddata);
    ASSERT_TRUE(mqtt_core::text::valid_utf8(metrics)) << "the protobuf bytes are all below 0x80";
    const mqtt_core::Bytes json{'{', '"', 't', '"', ':', '2', '1', '.', '5', '}'};
    const mqtt_core::Bytes text{'r', 'u', 'n', 'n', 'i', 'n', 'g'};
    struct Case {
        std::string topic;
        mqtt_core::Bytes payload;
        std::string row_ends;  // the row's glyphs, spaces left out: the last payload is the last column
    };
    const std::vector<Case> cases{
        {"spBv1.0/Plant/DDATA/edge1/pump1", metrics, "0.0temp5"},
        {"spBv1.0/Plant/DDATA/edge1/pump2", {0x08, 0x01}, "0.0"},  // a timestamp and no metrics
        {"plant/line1/temp", json, "0.0t21.5"},
        {"plant/line1/state", text, "0.0running"},
    };
    std::vector<std::pair<std::string, mqtt_core::Bytes>> payloads;
    for (const Case& c : cases) payloads.emplace_back(c.topic, c.payload);
    SimScene scene(payloads);
    scene.draw();
    scene.draw();
    // Left of the Faults inspector, whose lines would run on from the rows'.
    const std::vector<std::string> lines = scene.harness.text_lines_in({{0, 0}, {sim_display.x - 400, sim_display.y}});
    for (const Case& c : cases) {
        const auto row = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(c.topic); });
        ASSERT_NE(row, lines.end()) << c.topic;
        EXPECT_TRUE(row->ends_with(c.row_ends)) << *row;
    }
}

}  // namespace
