// The edge node's sequence table around the wrap from 255 to 0 and recorded gaps, which messages it
// lists, the gap lines, which birth metric the aliases note names and how a gateway finding reads.
#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/sparkplug/sequence_table.hpp>

#include "sparkplug_log.hpp"

#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

namespace {

namespace sp = mqtt_core::sparkplug;
namespace spv = mqtt_ui::sparkplug;
using Mark = spv::SeqRow::Mark;

constexpr std::int64_t sequence_now = 1'766'844'060'000;

struct Log {
    std::deque<mqtt_engine::PacketRecord> packets;
    std::uint64_t number = 0;

    // A received Sparkplug message; `seq` none sends a payload without one.
    mqtt_engine::PacketRecord& add(std::string topic, sp::MessageType type, std::optional<std::uint64_t> seq, bool mqtt5 = true) {
        ++number;
        return packets.emplace_back(mqtt_ui_test::sparkplug_record(std::move(topic), type, seq, number, sequence_now - 1'000 + std::int64_t(number), mqtt5));
    }
};

std::vector<spv::SeqRow> rows_of(const Log& log, std::string_view group = "g", std::string_view node = "e") {
    return spv::sequence_rows(spv::recent_node_packets(log.packets, group, node, spv::sequence_rows_max), node);
}

TEST(SequenceTable, WrapAroundAndGapsNewestFirst) {
    using T = sp::MessageType;
    Log log;
    log.add("spBv1.0/g/NBIRTH/e", T::NBirth, 253);
    log.add("spBv1.0/g/NDATA/e", T::NData, 254);
    log.add("spBv1.0/g/DDATA/e/pump", T::DData, 255);
    log.add("spBv1.0/g/NDATA/e", T::NData, 0);
    log.add("spBv1.0/g/NDATA/e", T::NData, 255);  // out of order: the tracker marked the gap
    log.packets.back().seq_gap = mqtt_engine::SeqGapInfo{1, 255, 254};
    log.add("spBv1.0/g/NDATA/e", T::NData, 0);  // 255 -> 0 again, but under a gap row: still a wrap
    log.add("spBv1.0/g/DDATA/e/pump", T::DData, 0);
    log.packets.back().seq_gap = mqtt_engine::SeqGapInfo{1, 0, 255};

    struct Expect {
        std::string seq, message, sender, mark_text;
        Mark mark;
    };
    const std::vector<Expect> expected{
        {"0", "DDATA", "pump", "gap 255", Mark::Gap},  // seq 0 after 0, and a gap wins over any wrap
        {"0", "NDATA", "e", "255 \u2192 0", Mark::Wrap},
        {"255", "NDATA", "e", "gap 254", Mark::Gap},
        {"0", "NDATA", "e", "255 \u2192 0", Mark::Wrap},
        {"255", "DDATA", "pump", "", Mark::None},
        {"254", "NDATA", "e", "", Mark::None},
        {"253", "NBIRTH", "e", "", Mark::None},
    };
    const auto rows = rows_of(log);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].seq, expected[i].seq) << i;
        EXPECT_EQ(rows[i].message, expected[i].message) << i;
        EXPECT_EQ(rows[i].sender, expected[i].sender) << i;
        EXPECT_EQ(rows[i].mark, expected[i].mark) << i;
        EXPECT_EQ(rows[i].mark_text, expected[i].mark_text) << i;
    }
    EXPECT_EQ(rows[0].packet, 7u) << "the packet-log number, for the click";
    EXPECT_EQ(rows[0].time, mqtt_ui::views::format_time_ms(sequence_now - 1'000 + 7));
}

TEST(SequenceTable, ListsOnlyTheNodesSeqCarryingMessages) {
    using T = sp::MessageType;
    Log log;
    log.add("spBv1.0/g/NBIRTH/e", T::NBirth, 0);
    log.add("spBv1.0/g/DBIRTH/e/pump", T::DBirth, 1);
    log.add("spBv1.0/g/NCMD/e", T::NCmd, std::nullopt);
    log.add("spBv1.0/g/DCMD/e/pump", T::DCmd, std::nullopt);
    log.add("spBv1.0/g/NDATA/e10", T::NData, 5);    // another node whose id begins with "e"
    log.add("spBv1.0/h/NDATA/e", T::NData, 6);      // the same node id in another group
    log.add("spBv1.0/g/DDATA/x/e", T::DData, 7);    // a device named like the node
    log.add("spBv1.0/g/DDEATH/e/pump", T::DDeath, 2);
    log.add("spBv1.0/g/NDEATH/e", T::NDeath, std::nullopt);
    log.add("plant/e/raw", T(255), std::nullopt);
    log.add("spBv1.0/g/NDATA/e", T::NData, std::nullopt, false);  // MQTT 3.1.1, no seq in the payload
    mqtt_engine::PacketRecord& broken = log.add("spBv1.0/g/DDATA/e/pump", T::DData, 3);
    broken.bytes.resize(3);  // does not decode

    std::vector<std::string> listed;
    for (const auto& r : rows_of(log)) listed.push_back(r.message + " " + r.sender + " " + r.seq);
    EXPECT_EQ(listed, (std::vector<std::string>{"DDATA pump \u2014", "NDATA e \u2014", "DDEATH pump 2", "DBIRTH pump 1", "NBIRTH e 0"}));

    Log many;
    for (int i = 0; i < 30; ++i) many.add("spBv1.0/g/NDATA/e", T::NData, std::uint64_t(i));
    const auto rows = rows_of(many);
    ASSERT_EQ(rows.size(), spv::sequence_rows_max);
    EXPECT_EQ(rows.front().seq, "29");
    EXPECT_EQ(rows.back().seq, "18");

    EXPECT_EQ(spv::latest_birth_packet(log.packets, "g", "e", std::nullopt), &log.packets[0]);
    EXPECT_EQ(spv::latest_birth_packet(log.packets, "g", "e", "pump"), &log.packets[1]);
    EXPECT_EQ(spv::latest_birth_packet(log.packets, "g", "e", "valve"), nullptr);
}

TEST(SequenceTable, NewestFourGapsNewestFirst) {
    std::deque<mqtt_engine::SeqGap> gaps;
    for (std::uint8_t i = 0; i < 6; ++i) gaps.push_back({"NDATA e", std::uint64_t(sequence_now - 60'000 + i * 1'000), i, std::uint8_t(i + 2), 2});
    const auto lines = spv::gap_lines(gaps);
    ASSERT_EQ(lines.size(), spv::gap_lines_max);
    EXPECT_EQ(lines[0], (spv::GapLine{mqtt_ui::views::format_clock_ms(sequence_now - 55'000), "   seq 5 expected, 7 arrived \u00b7 ", "2 lost",
                                      " \u00b7 found by NDATA e"}));
    EXPECT_EQ(lines[3].counts, "   seq 2 expected, 4 arrived \u00b7 ");
    EXPECT_TRUE(spv::gap_lines({}).empty());
}

TEST(SequenceTable, TheAliasesNoteNamesAnAliasedNumber) {
    const auto metric = [](std::string name, std::optional<std::uint64_t> alias, sp::DataType type) {
        mqtt_engine::MetricState m;
        m.name = std::move(name);
        m.alias = alias;
        m.datatype = type;
        return m;
    };
    using namespace sp::datatype;
    const std::vector<mqtt_engine::MetricState> only_bookkeeping{metric("bdSeq", 1, Int64), metric("alarm_code", 2, Int32),
                                                                 metric("Mode", 3, String), metric("Temp", std::nullopt, Float)};
    EXPECT_EQ(spv::aliased_metric(only_bookkeeping), nullptr);
    EXPECT_EQ(spv::aliased_metric({}), nullptr);
    std::vector<mqtt_engine::MetricState> with_number = only_bookkeeping;
    with_number.push_back(metric("Pressure", 9, Double));
    with_number.push_back(metric("Flow", 10, Int8));
    ASSERT_NE(spv::aliased_metric(with_number), nullptr);
    EXPECT_EQ(spv::aliased_metric(with_number)->name, "Pressure") << "the first in birth order";
}

// A gateway finding's title and text read as one sentence after another, one blank between them:
// the text brings its own.
TEST(SequenceTable, AGatewayFindingReadsWithOneBlankAfterItsTitle) {
    mqtt_engine::EdgeNodeState node;
    node.group_id = "P";
    node.edge_node_id = "e";
    mqtt_engine::ConnState session;
    session.conn_id = "b";
    const std::string topic = "spBv1.0/P/NDATA/e";
    const std::vector<mqtt_ui::proto::GatewayFinding> findings{
        {"b", topic, "Flow disagrees with Flow PLC.", " The gateway check of Flow says mismatch.", "Flow"}};
    const spv::NodeNotes notes{node, nullptr, nullptr, topic, findings, &session, sequence_now};

    tessel_ui::testing::Harness h;
    float title_width = 0, blank = 0;
    tessel_ui::Colour title_colour, text_colour;
    h.frame([&](tessel_ui::Ui& ui) {
        spv::notes_and_sequence(ui, notes);
        const auto& c = ui.colours();
        title_colour = c.text;
        text_colour = c.text_secondary;
        const tessel_ui::FontId semibold{12, tessel_ui::FontFamily::InterSemibold}, prop = tessel_ui::FontId::proportional(12);
        title_width = ui.fonts().layout(tessel_ui::TextJob::simple(findings[0].title, semibold, c.text))->size.x;
        blank = ui.fonts().layout(tessel_ui::TextJob::simple("x x", prop, c.text))->size.x -
                ui.fonts().layout(tessel_ui::TextJob::simple("xx", prop, c.text))->size.x;
    });
    // Where the note's first row starts to paint in `colour`, to a twentieth of a point.
    const auto left_edge = [&](tessel_ui::Colour colour) {
        float painted = 1280, clear = 0;
        while (painted - clear > 0.05f) {
            const float x = (painted + clear) / 2;
            if (tessel_ui::testing::painted_in(h, colour, tessel_ui::Rect({0, 0}, {x, 24}))) painted = x;
            else clear = x;
        }
        return painted;
    };
    const float blanks = (left_edge(text_colour) - left_edge(title_colour) - title_width) / blank;
    EXPECT_NEAR(blanks, 1.0f, 0.4f);
}

}  // namespace
