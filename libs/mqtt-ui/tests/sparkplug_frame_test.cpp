// One frame of the topics page and of the Sparkplug page in the headless harness, over hand-built
// session state: the topics grid lists the visible topics, a click on a message of an edge node's
// sequence table asks for the packet log on that packet, and a dead device's banner shows that
// device, not another node's device of the same name.
#include <mqtt_ui/sparkplug/page.hpp>
#include <mqtt_ui/topics/page.hpp>

#include <tessel_ui_testing/harness.hpp>

#include "sparkplug_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace sp = mqtt_core::sparkplug;

// Each test builds a Pages fixture, shapes its session, and draws a page through the harness with
// a lambda that calls page() afresh for each frame. The view state lives in the test, outside the
// fixture, so it carries over between frames and can be read after them. What the page asks for
// lands in the fixture's actions. Times are set back from this constant, which page() also hands
// over as the current time, so ages do not depend on the wall clock.
constexpr std::int64_t frame_now = 1'766'844'060'000;

// The context from page() carries the address of session, so the fixture has to stay in place
// while a frame is drawn.
struct Pages {
    mqtt_ui::store::Profile profile;
    mqtt_engine::ConnState session;
    mqtt_engine::shared::State shared;
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    tessel_ui::testing::Harness harness;

    Pages() {
        profile.id = "line-1";
        profile.name = "Plant line 1";
        session.conn_id = profile.id;
        session.status.value = mqtt_engine::SessionStatus::Up{};
        auto& node = session.sparkplug.nodes[{"plant", "edge"}];
        node.group_id = "plant";
        node.edge_node_id = "edge";
        node.born = true;
        node.last_seq = 0;
        // The last number is the distance between the two before it: 5 - 3 = 2 messages lost.
        node.seq_gaps.push_back({"NDATA edge", std::uint64_t(frame_now - 5'000), 3, 5, 2});
        // The three messages cross the wrap of the sequence, which runs from 0 to 255, so 0 after
        // 255 is the next message and not a gap. It also agrees with last_seq above.
        for (std::uint64_t seq : {254u, 255u, 0u}) log("spBv1.0/plant/NDATA/edge", sp::MessageType::NData, seq);
    }

    void log(std::string topic, sp::MessageType type, std::uint64_t seq) {
        // The packet number is taken from the log's size before the push, so the constructor's
        // three records get 100, 101 and 102. All share one time, which leaves the number and the
        // position in the log to tell them apart.
        session.packets.push_back(mqtt_ui_test::sparkplug_record(std::move(topic), type, seq, 100 + session.packets.size(), frame_now - 1'000));
    }

    mqtt_ui::views::PageContext page() { return {shared, profile, {}, actions, &session, frame_now, mqtt_ui::plugin::PayloadNotation::Decoded}; }
};

TEST(PagesFrame, SequenceRowClickOpensThePacketLogThere) {
    Pages f;
    mqtt_ui::views::SparkplugViewState state;
    const auto draw = [&](tessel_ui::Ui& ui) { mqtt_ui::sparkplug::show(ui, f.page(), state); };
    // The test makes no selection itself, so "edge" below is the page's own choice. The second
    // frame draws with the state the first one left.
    f.harness.frame(draw);
    f.harness.frame(draw);
    EXPECT_EQ(state.selected, "edge");
    ASSERT_TRUE(f.harness.item("table seq row 0")) << "the newest message's row";
    ASSERT_TRUE(f.harness.item("table seq row 2"));
    EXPECT_FALSE(f.harness.item("table seq row 3"));
    // Drops whatever the first two frames queued, so that the list read below comes from the
    // click.
    f.actions.clear();
    f.harness.click(f.harness.rect("table seq row 0").centre(), draw);
    std::vector<std::uint64_t> opened;
    for (const auto& a : f.actions)
        if (const auto* open = std::get_if<mqtt_ui::plugin::action::Open>(&a); open && open->tab == mqtt_ui::plugin::WorkspaceTab::Packets)
            opened.push_back(open->focus ? open->focus->number : 0);
    // Row 0 is the third packet, 100 + 2 = 102, although its seq 0 is the lowest of the three:
    // newest goes by arrival, not by seq. Comparing the whole vector also fails on a second Open.
    EXPECT_EQ(opened, std::vector<std::uint64_t>{102}) << "the newest packet's number";
}

TEST(PagesFrame, TopicsGridFollowsTheChipAndSearch) {
    Pages f;
    const auto put = [&](std::string topic, std::string_view payload) {
        auto& e = f.session.topics[topic];
        e.topic = topic;
        // The message has to be put in place first, because the next lines write through last.
        e.last = mqtt_engine::LastMessage{};
        e.last->payload.assign(payload.begin(), payload.end());
        e.last->time_ms = std::uint64_t(frame_now - 31'000);
        e.count = 1;
    };
    put("bench/sensors/temp-1", R"({"v":1})");
    put("spBv1.0/plant/DDATA/edge/pump", "");
    put("$SYS/broker/version", "2.0");
    mqtt_ui::views::TopicsViewState state;
    const auto draw = [&](tessel_ui::Ui& ui) { mqtt_ui::topics::show(ui, f.page(), state, {{}, "/nonexistent"}); };
    f.harness.frame(draw);
    f.harness.frame(draw);
    ASSERT_TRUE(f.harness.item("Export CSV"));
    ASSERT_EQ(state.listing.visible.size(), 2u) << "$SYS hidden under All";
    // This kind leaves just the $SYS topic. The selection has to move to it in the same frame,
    // since one frame is drawn before the check.
    state.kind = 4;
    f.harness.frame(draw);
    ASSERT_EQ(state.listing.visible.size(), 1u);
    EXPECT_EQ(state.selected, "$SYS/broker/version") << "the selection follows the list";
    // Back to the first kind, as the bench topic is not listed under the other one.
    state.kind = 0;
    // Blanks around the search and its capitals do not count: "  TEMP " still finds temp-1.
    state.search = "  TEMP ";
    f.harness.frame(draw);
    ASSERT_EQ(state.listing.visible.size(), 1u);
    EXPECT_EQ(state.listing.visible[0]->topic, "bench/sensors/temp-1");
}

TEST(PagesFrame, ShowOnADeadDeviceSelectsThatNodesDevice) {
    Pages f;
    // Removes the constructor's node, so that the two edge nodes below are the only ones.
    f.session.sparkplug.nodes.clear();
    // Two edge nodes of one group each have a device "plc"; only the second node's plc died.
    for (const char* edge : {"edge-a", "edge-b"}) {
        auto& node = f.session.sparkplug.nodes[{"plant", edge}];
        node.group_id = "plant";
        node.edge_node_id = edge;
        node.born = true;
        auto& plc = node.devices["plc"];
        plc.device_id = "plc";
        plc.birth = std::uint64_t(frame_now - 60'000);
        // Compared as text, since == on two char pointers would compare addresses. Both devices
        // were born 60 s ago; edge-b's gets a death 30 s ago.
        plc.born = std::string_view(edge) == "edge-a";
        if (!plc.born) plc.death = std::uint64_t(frame_now - 30'000);
    }
    mqtt_ui::views::SparkplugViewState state;
    const auto draw = [&](tessel_ui::Ui& ui) { mqtt_ui::sparkplug::show(ui, f.page(), state); };
    f.harness.frame(draw);
    f.harness.frame(draw);
    ASSERT_TRUE(f.harness.item("Show")) << "the banner of edge-b's plc";
    f.harness.click(f.harness.rect("Show").centre(), draw);
    // One more frame, so that the text read next is drawn with the selection the click made.
    f.harness.frame(draw);
    const auto lines = f.harness.text_lines_in({{0, 0}, {1280, 800}});
    // Matches a whole line, not a part of one.
    const auto shows = [&](std::string_view text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(shows("deviceofedge-b")) << testing::PrintToString(lines);
    EXPECT_FALSE(shows("deviceofedge-a")) << "edge-a's live plc is another device";
}

}  // namespace
