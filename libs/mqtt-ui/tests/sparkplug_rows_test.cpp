// The Sparkplug grid's rows over a hand-built tracker: the nine cell texts of hosts, nodes and
// devices with their faces and colour roles, and the minute's message count by whole topic levels.
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/sparkplug/rows.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

namespace spv = mqtt_ui::sparkplug;
using spv::Face;
using spv::Role;
using spv::Row;

// Tracker state and a topic table are built by hand, turned into cells by row_cells and compared
// as text, with no session and no drawing. texts() reduces a row to its strings so that one
// assertion covers all columns; glyphs, faces, roles and the gap mark are read from the cells
// themselves. Both helpers count from this fixed time: arrivals() takes ages back from it, and
// texts() passes it as the current time. Rows hold plain pointers to the host, node and device,
// which must outlive them.
constexpr std::int64_t rows_now = 1'766'844'060'000;

// The loop runs over the cells but writes into an array of grid_columns strings, so row_cells may
// not return more cells than that.
std::array<std::string, spv::grid_columns> texts(const Row& row, const mqtt_engine::TopicTable& topics) {
    std::array<std::string, spv::grid_columns> out;
    const auto cells = spv::row_cells(row, topics, rows_now);
    for (std::size_t i = 0; i < cells.size(); ++i) out[i] = cells[i].text;
    return out;
}

// Ages are milliseconds before rows_now. Listing them as 1'000, 2'000 appends the newer arrival
// first, which is why the sort is needed. A second call for the same topic adds to its arrivals.
void arrivals(mqtt_engine::TopicTable& topics, const std::string& topic, std::initializer_list<std::int64_t> ages) {
    auto& e = topics[topic];
    e.topic = topic;
    for (const std::int64_t age : ages) e.arrivals.push_back(rows_now - age);
    std::sort(e.arrivals.begin(), e.arrivals.end());  // oldest first, as the table keeps them
}

TEST(SparkplugRows, MessagesPerMinuteByWholeLevels) {
    mqtt_engine::TopicTable topics;
    // A topic missing from the table counts as 0.
    EXPECT_EQ(spv::messages_per_minute(topics, "spBv1.0/g/NDATA/P1", rows_now), 0u);
    arrivals(topics, "spBv1.0/g/NDATA/P1", {60'000, 59'999, 10, 0});
    arrivals(topics, "spBv1.0/g/NDATA/P10", {5, 6});
    arrivals(topics, "spBv1.0/g/NDATA/P1/extra", {7});
    // P1 itself gives 3 (ages 59'999, 10 and 0) and P1/extra gives 1. Matching by plain text
    // prefix would also take in P10's two and give 6.
    EXPECT_EQ(spv::messages_per_minute(topics, "spBv1.0/g/NDATA/P1", rows_now), 4u)
        << "60,000 ms old is out; P10 is another node; a level below counts";
}

TEST(SparkplugRows, HostNodeAndDeviceCells) {
    mqtt_engine::SparkplugTracker t;
    auto& host = t.hosts["scada"];
    host.online = true;
    host.seen_at = std::uint64_t(rows_now - 5'000);
    auto& node = t.nodes[{"plant", "edge"}];
    node.group_id = "plant";
    node.edge_node_id = "edge";
    node.born = true;
    node.bd_seq = 4;
    node.last_seq = 17;
    node.birth = std::uint64_t(rows_now - 600'000);
    node.last_message = std::uint64_t(rows_now - 9'000);
    node.metrics.resize(3);
    node.seq_gaps.push_back({"NDATA edge", std::uint64_t(rows_now - 1'000), 12, 15, 3});
    // The references to pump and valve are used after more devices are inserted, so the container
    // must keep references valid on insertion.
    auto& pump = node.devices["pump"];
    pump.device_id = "pump";
    pump.born = true;
    pump.birth = std::uint64_t(rows_now - 590'000);
    pump.last_message = std::uint64_t(rows_now - 2'000);  // newer than the node's own
    pump.metrics.resize(2);
    auto& valve = node.devices["valve"];
    valve.device_id = "valve";
    valve.death = std::uint64_t(rows_now - 130'000);
    // Neither born nor given a time of death, for the fallback text checked below.
    auto& never = node.devices["never"];
    never.device_id = "never";

    mqtt_engine::TopicTable topics;
    arrivals(topics, "spBv1.0/plant/NDATA/edge", {1'000, 2'000});
    // A birth in the same minute that must stay out of the node's message count, which covers
    // NDATA alone.
    arrivals(topics, "spBv1.0/plant/NBIRTH/edge", {3'000});
    arrivals(topics, "spBv1.0/plant/DDATA/edge/pump", {1'000, 2'000, 3'000});
    arrivals(topics, "spBv1.0/plant/DDATA/edge/pump2", {1'000});

    using mqtt_ui::views::format_clock_ms;
    const auto clock = [](std::int64_t ago) { return format_clock_ms(rows_now - ago); };
    using T = std::array<std::string, spv::grid_columns>;
    // A host has no birth sequence, message sequence or metrics, hence the dashes, while its
    // message count is a plain 0.
    EXPECT_EQ(texts({Row::Kind::Host, "scada", &host, nullptr, nullptr}, topics),
              (T{"Online", "scada", "Primary host", "—", "—", "STATE retained", clock(5'000), "—", "0"}));
    const Row node_row{Row::Kind::Node, "edge", nullptr, &node, nullptr};
    // The last message is the pump's, 2 s ago, since it is newer than the node's own 9 s. The
    // closing "3" is the metrics and "2" the NDATA arrivals.
    EXPECT_EQ(texts(node_row, topics), (T{"Online", "edge", "Edge node", "4", "17", clock(600'000), clock(2'000), "3", "2"}));
    // Devices are indented by three blanks and leave both sequence columns to their node. The
    // count of 3 excludes pump2, whose name merely starts the same.
    EXPECT_EQ(texts({Row::Kind::Device, "pump", nullptr, &node, &pump}, topics),
              (T{"Online", "   pump", "Device", "—", "—", clock(590'000), clock(2'000), "2", "3"}));
    // 130'000 ms is 2 min 10 s, rounded down to 2 min. Without a birth time the birth column is
    // empty, not a dash.
    EXPECT_EQ(texts({Row::Kind::Device, "valve", nullptr, &node, &valve}, topics),
              (T{"Dead", "   valve", "Device", "—", "—", "", "DDEATH 2 min ago", "0", "0"}));
    EXPECT_EQ(texts({Row::Kind::Device, "never", nullptr, &node, &never}, topics)[6], "DDEATH 0 s ago") << "no death time known";

    const auto n = spv::row_cells(node_row, topics, rows_now);
    EXPECT_TRUE(n[4].gap_mark) << "gaps are marked while the node is alive";
    EXPECT_EQ(n[0].glyph, "\uE226");
    EXPECT_EQ(n[0].glyph_role, Role::Success);
    EXPECT_EQ(n[1].face, Face::MonoMedium);
    EXPECT_EQ(n[2].face, Face::Prop);
    const auto dead = spv::row_cells({Row::Kind::Device, "valve", nullptr, &node, &valve}, topics, rows_now);
    EXPECT_EQ(dead[0].glyph, "\uE221");
    EXPECT_EQ(dead[0].glyph_role, Role::Warning);
    EXPECT_EQ(dead[6].role, Role::Warning);

    // A node that knows nothing yet.
    mqtt_engine::EdgeNodeState bare;
    // Unset sequence numbers show a dash and unset times an empty text. With born not set the node
    // reads "Dead", just like one that died.
    bare.edge_node_id = "new";
    const auto b = spv::row_cells({Row::Kind::Node, "new", nullptr, &bare, nullptr}, topics, rows_now);
    EXPECT_EQ(b[3].text, "—");
    EXPECT_EQ(b[4].text, "—");
    EXPECT_FALSE(b[4].gap_mark);
    EXPECT_EQ(b[5].text, "");
    EXPECT_EQ(b[6].text, "");
    EXPECT_EQ(b[0].text, "Dead");
    // Changes the host inside the tracker, and the row built next points at it. An offline host
    // gets the Secondary role, where the dead device above got Warning.
    host.online = false;
    const auto off = spv::row_cells({Row::Kind::Host, "scada", &host, nullptr, nullptr}, topics, rows_now);
    EXPECT_EQ(off[0].text, "Offline");
    EXPECT_EQ(off[0].role, Role::Secondary);
}

}  // namespace
