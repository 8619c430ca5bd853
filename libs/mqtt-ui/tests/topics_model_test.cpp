// The topics page's lists: kinds, chips, the search, the order, rates, the default selection and the
// CSV export with outside text that a spreadsheet must not run.
#include <mqtt_ui/workspace/topics_model.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

namespace topics = mqtt_ui::views::topics;
using topics::KindFilter;

class Topics : public testing::Test {
protected:
    mqtt_engine::TopicTable table;
    std::int64_t now = 1'700'000'000'000;

    mqtt_engine::TopicEntry& put(std::string topic, std::string_view payload = "x", bool retained = false) {
        mqtt_engine::TopicEntry& e = table[topic];
        e.topic = topic;
        e.last = mqtt_engine::LastMessage{};
        e.last->payload.assign(payload.begin(), payload.end());
        e.last->time_ms = std::uint64_t(now);
        e.retained = retained;
        e.count = 1;
        return e;
    }
    std::vector<std::string> names(KindFilter kind, std::string_view search) {
        std::vector<std::string> out;
        for (const auto* e : topics::visible_topics(table, kind, topics::Search(search))) out.push_back(e->topic);
        return out;
    }
};

TEST_F(Topics, ChipsCountKindsOfTheWholeTable) {
    put("$SYS/broker/version");
    put("$SYS");
    put("spBv1.0/plant/DDATA/edge/pump", "");
    put("spBv1.0/STATE/host", R"({"online":true})");
    put("bench/sensors/temp-1", R"({"v":1})", true);
    const auto counts = topics::kind_counts(table);
    EXPECT_EQ(counts, (std::array<std::size_t, 5>{4, 1, 2, 1, 1}));
    EXPECT_EQ(names(KindFilter::All, ""), (std::vector<std::string>{"$SYS", "bench/sensors/temp-1", "spBv1.0/STATE/host",
                                                                    "spBv1.0/plant/DDATA/edge/pump"}));
    EXPECT_EQ(names(KindFilter::Json, ""), (std::vector<std::string>{"bench/sensors/temp-1", "spBv1.0/STATE/host"}));
}

TEST_F(Topics, SearchBySubstringOrFilter) {
    put("bench/sensors/temp-1");
    put("bench/sensors/flow");
    put("$SYS/broker/load");
    EXPECT_EQ(names(KindFilter::All, "  Temp "), std::vector<std::string>{"bench/sensors/temp-1"});
    EXPECT_EQ(names(KindFilter::All, "bench/+/flow"), std::vector<std::string>{"bench/sensors/flow"});
    EXPECT_TRUE(names(KindFilter::All, "a/#/b").empty()) << "an invalid filter passes nothing";
    EXPECT_TRUE(names(KindFilter::Sys, "#").empty()) << "\"$\" topics never match a leading wildcard";
    EXPECT_EQ(names(KindFilter::Sys, "$SYS/#"), std::vector<std::string>{"$SYS/broker/load"});
    EXPECT_TRUE(topics::Search("a/+").wildcard());
}

TEST_F(Topics, RatesAndTheDefaultSelection) {
    auto& slow = put("a/slow");
    for (int i = 14; i >= 0; --i) slow.arrivals.push_back(now - 1000 * i);
    auto& fast = put("a/fast");
    fast.arrivals.push_back(now - 30'000);  // on the window's open edge: not counted
    for (int i = 44; i >= 0; --i) fast.arrivals.push_back(now - 500 * i);
    put("a/none");
    EXPECT_EQ(topics::rate_text(slow, now), "0.50");
    EXPECT_EQ(topics::rate_text(fast, now), "1.5");
    EXPECT_EQ(topics::rate_text(table["a/none"], now), "0");

    auto visible = topics::visible_topics(table, KindFilter::All, topics::Search(""));
    EXPECT_EQ(topics::settle_selection(visible, std::nullopt), "a/fast");
    put("spBv1.0/p/DDATA/e/cold-room-1");
    visible = topics::visible_topics(table, KindFilter::All, topics::Search(""));
    EXPECT_EQ(topics::settle_selection(visible, std::nullopt), "spBv1.0/p/DDATA/e/cold-room-1");
    EXPECT_EQ(topics::settle_selection(visible, "a/none"), "a/none");
    EXPECT_EQ(topics::settle_selection(visible, "gone"), "spBv1.0/p/DDATA/e/cold-room-1");
}

TEST_F(Topics, CsvQuotesOutsideTextAndDefusesFormulas) {
    put("=HYPERLINK(\"x\")", "+1,2\n-3");
    put("plain/\"quoted\"", "@SUM(A1)");
    mqtt_engine::TopicEntry& empty = table["no/message"];
    empty.topic = "no/message";
    const auto visible = topics::visible_topics(table, KindFilter::All, topics::Search(""));
    EXPECT_EQ(topics::csv_text(visible),
              "topic,qos,retained,messages,last_received,last_payload\n"
              "\"'=HYPERLINK(\"\"x\"\")\",0,false,1,2023-11-14T22:13:20.000Z,\"'+1,2 -3\"\n"
              "\"no/message\",0,false,0,,\n"
              "\"plain/\"\"quoted\"\"\",0,false,1,2023-11-14T22:13:20.000Z,\"'@SUM(A1)\"\n");
}

TEST_F(Topics, ExportWritesTheFileOrSaysWhy) {
    put("a/b");
    const hvx_test::TempDir dir;
    const auto visible = topics::visible_topics(table, KindFilter::All, topics::Search(""));
    const auto written = topics::export_csv(visible, dir.path(), "plant/1", now);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, dir.path() / "plant-1-topics-1700000000.csv");
    EXPECT_EQ(hvx_core::read_file(*written).value_or(""), topics::csv_text(visible));
    const auto empty = topics::visible_topics(table, KindFilter::Sys, topics::Search(""));
    const auto header_only = topics::export_csv(empty, dir.path(), "plant/1", now);
    EXPECT_EQ(hvx_core::read_file(*header_only).value_or(""), "topic,qos,retained,messages,last_received,last_payload\n");
    ASSERT_TRUE(hvx_core::write_atomic(dir.path() / "a-file", "x"));
    EXPECT_FALSE(topics::export_csv(visible, dir.path() / "a-file", "c", now)) << "a folder that is a file";
}

}  // namespace
