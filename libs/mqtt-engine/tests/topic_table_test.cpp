// The topic table: counts and rates (a busy topic's rate is not capped by the list of the last 200
// arrivals), the bound of 10,000 topics, retained flags, numeric samples; and, through a scripted
// broker, the echo of this client's own publishes and the Sparkplug reading of received messages.
#include "session_rig.hpp"

#include <mqtt_engine/session_command.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace session_test;
using namespace mqtt_core;
using namespace std::chrono_literals;

// Tests the topic table in two ways. Rates, the topic bound, retained flags and samples are
// checked by calling record_arrival directly, with times in milliseconds counted from this fixed
// instant. Echoes and Sparkplug values go through a whole session: a test gives a command or lets
// the scripted peer send, waits with run_until until the result shows, and only then reads the
// state. The rig's clock is moved by hand, so the echo tests need not wait in real time.
constexpr std::int64_t t0 = 1'800'000'000'000;

// Leaves the topic unset, as the direct tests pass it in the Arrival.
Publish message(std::string payload, bool retain = false) {
    Publish p;
    p.retain = retain;
    p.payload.assign(payload.begin(), payload.end());
    return p;
}

// Drops the count of untracked topics, so it suits tests that stay below 10,000 of them. The
// Arrival only points to the message; the default one lives until the call ends, which is long
// enough.
void arrive(TopicTable& table, std::string_view topic, std::int64_t at, const Publish& p = message("1"),
            bool retained_command = false) {
    std::uint64_t untracked = 0;
    record_arrival(table, untracked, 10'000, 180, Arrival{topic, &p, {}, at, 0, retained_command});
}

TEST(TopicRate, TheWindowExcludesItsOldestInstantAndIncludesNow) {
    TopicTable table;
    arrive(table, "a", t0 - 30'000);
    arrive(table, "a", t0 - 29'999);
    arrive(table, "b", t0);
    arrive(table, "b", t0 + 1);  // a clock that stepped back: not counted yet
    ConnState c;
    c.topics = table;
    // Of the four arrivals the one exactly 30 s old and the one in the future are left out. Two
    // remain, one on each topic, so the rate is 2 / 30 s, summed over both.
    EXPECT_DOUBLE_EQ(topic_rate(c, t0), 2 * 1'000.0 / 30'000.0);
    EXPECT_EQ(topic_rate(ConnState{}, t0), 0.0);
}

TEST(TopicRate, ABusyTopicCountsEveryArrivalNotOnlyTheLast200) {
    TopicTable table;
    // 100 msg/s for 40 s, spread evenly over each second.
    for (std::int64_t ms = 0; ms < 40'000; ms += 10) arrive(table, "busy", t0 + ms);
    // Just after the last of 4,000 arrivals, which came at t0 + 39,990.
    const std::int64_t now = t0 + 39'999;
    ConnState c;
    c.topics = table;
    // The last 30 s hold 3,000 arrivals, so 100 per second; the 200 kept in the list would give
    // 200 / 30 = 6.67.
    EXPECT_NEAR(topic_rate(c, now), 100.0, 0.1) << "the list alone would say 6.67 msg/s";
    const auto& entry = table.at("busy");
    EXPECT_EQ(entry.arrivals.size(), TopicEntry::max_arrivals);
    EXPECT_EQ(topic_arrivals(entry, now, 60'000), 4'000u) << "all 40 s of arrivals fall inside a minute";
    EXPECT_NEAR(static_cast<double>(topic_arrivals(entry, now, 30'000)), 3'000.0, 1.0);
    // Half a second on with no new arrivals, the window starts in the middle of a second: 50 of
    // its 100 arrivals fall out and 2,950 remain.
    EXPECT_NEAR(static_cast<double>(topic_arrivals(entry, now + 500, 30'000)), 2'950.0, 1.0)
        << "half of the boundary second is inside the window";
}

TEST(TopicRate, AQuietTopicIsCountedExactly) {
    TopicTable table;
    arrive(table, "t0", t0 - 60'000);  // exactly a minute old
    // Spread over ten topics this is at most 124 arrivals each, few enough for the list of 200 to
    // hold them all and for the count to be exact. The first lies 59,999 ms back, just inside the
    // minute.
    for (int i = 0; i < 1'234; ++i) arrive(table, "t" + std::to_string(i % 10), t0 - 59'999 + i);
    std::uint64_t per_minute = 0;
    for (const auto& [name, entry] : table) per_minute += topic_arrivals(entry, t0, 60'000);
    EXPECT_EQ(per_minute, 1'234u);
}

TEST(TopicTable, The10001stTopicIsCountedButNotKept) {
    TopicTable table;
    std::uint64_t untracked = 0;
    const Publish p = message("x");
    // topic/0 to topic/9999 fill the table, and topic/10000 finds no room and only raises
    // untracked.
    for (int i = 0; i < 10'001; ++i)
        record_arrival(table, untracked, 10'000, 180, Arrival{"topic/" + std::to_string(i), &p, {}, t0, 0, false});
    EXPECT_EQ(table.size(), 10'000u);
    EXPECT_EQ(untracked, 1u);
    record_arrival(table, untracked, 10'000, 180, Arrival{"topic/7", &p, {}, t0, 0, false});
    EXPECT_EQ(table.at("topic/7").count, 2u) << "a known topic still updates";
    EXPECT_EQ(untracked, 1u);
}

TEST(TopicTable, RetainedFlagsFollowTheMessages) {
    TopicTable table;
    arrive(table, "r", t0, message("on", true));
    EXPECT_TRUE(table.at("r").retained);
    arrive(table, "r", t0, message("later"));
    EXPECT_TRUE(table.at("r").retained) << "a plain message with a payload changes nothing";
    // A broker passes the clearing of a retained message on to existing subscribers without the
    // retain flag, so the empty payload alone has to clear it here.
    arrive(table, "r", t0, message(""));
    EXPECT_FALSE(table.at("r").retained) << "an empty plain message clears it";
    arrive(table, "r", t0, message("cmd", true), true);
    EXPECT_TRUE(table.at("r").retained_command);
    // An empty retained message clears both flags, although this arrival is not marked as a
    // retained command.
    arrive(table, "r", t0, message("", true));
    EXPECT_FALSE(table.at("r").retained);
    EXPECT_FALSE(table.at("r").retained_command);
}

// One payload and the sample it should give; no value means that the payload is not to be plotted
// as a number.
struct SampleCase {
    const char* name;
    const char* payload;
    std::optional<double> sample;
};

// NaN and inf are refused although they can be read as doubles. In the JSON row the sample is 3
// from t, not the 1 from ts that stands before it.
const SampleCase sample_cases[] = {
    {"number", "21.5", 21.5},       {"spaces_around", " 21.5 ", 21.5}, {"json_skips_ts", "{\"ts\":1,\"t\":3}", 3.0},
    {"nan", "NaN", std::nullopt},    {"inf", "inf", std::nullopt},     {"text", "abc", std::nullopt},
};

class Samples : public testing::TestWithParam<SampleCase> {};

TEST_P(Samples, ANumericPayloadAddsOneSample) {
    TopicTable table;
    arrive(table, "s", t0, message(GetParam().payload));
    const auto& samples = table.at("s").samples;
    if (GetParam().sample) {
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_EQ(samples.front(), (std::pair<std::int64_t, double>{t0, *GetParam().sample}));
    } else {
        EXPECT_TRUE(samples.empty());
    }
    // Whether or not it gives a sample, the message is counted and kept as the last one.
    ASSERT_TRUE(table.at("s").last);
    EXPECT_EQ(table.at("s").count, 1u);
}

// GoogleTest puts these names into the test names, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Payloads, Samples, testing::ValuesIn(sample_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Brings the session up and waits until the peer has the SUBSCRIBE, so that a test starts with an
// a/# subscription already sent.
void subscribed(SessionRig& rig) {
    rig.bring_up();
    rig.command(SessionCommand{SessionCommand::Subscribe{SubRequest{std::nullopt, "a/#", {}}}});
    rig.run_until([&] { return rig.peer.all<Subscribe>().size() == 1; }, "the SUBSCRIBE");
}

// The broker sends back what this client published, with the subscription identifiers given.
void echo_last(SessionRig& rig, std::vector<std::uint32_t> ids) {
    // The peer must already have received a publish, since back() of an empty list is undefined;
    // callers wait for it first.
    Publish back = rig.peer.all<Publish>().back();
    for (auto id : ids) back.props.push_back(SubscriptionIdentifier{id});
    rig.peer.send(back);
}

TEST(OwnPublishEcho, AnEchoWithinTenSecondsIsMatchedOnce) {
    SessionRig rig;
    subscribed(rig);
    Outgoing out;
    out.topic = "a/b";
    out.payload = {'4', '2'};
    rig.command(SessionCommand{SessionCommand::Publish{9, out}});
    rig.run_until([&] { return rig.peer.all<Publish>().size() == 1; }, "the publish");
    rig.clock->advance(3s);
    echo_last(rig, {3, 5});
    echo_last(rig, {3});  // a second copy through another subscription
    // Waits for both copies, since the checks below take the last two packet rows to be these
    // copies.
    rig.run_until([&] { return rig.state().topics.contains("a/b") && rig.state().topics.at("a/b").count == 2; }, "both copies");
    const auto c = rig.state();
    const auto* request = c.find_request(9);
    ASSERT_TRUE(request && request->echo);
    EXPECT_EQ(request->echo->sub_ids, (std::vector<std::uint32_t>{3, 5}));
    EXPECT_TRUE(request->echo->same_payload);
    EXPECT_EQ(request->echo->time_ms, static_cast<std::uint64_t>(rig.clock->unix_ms()));
    // The second copy is the last row, so the first is the one before it. The echo keeps the first
    // copy's ids 3 and 5, while the topic's last message is the second copy, with 3 alone.
    EXPECT_EQ(request->echo->seq, c.packets[c.packets.size() - 2].seq) << "the first copy set it";
    EXPECT_EQ(c.topics.at("a/b").last->subscription_ids, (std::vector<std::uint32_t>{3}));
}

TEST(OwnPublishEcho, TwoQuickPublishesOnOneTopicAreEachMatchedByTheirOwnCopy) {
    SessionRig rig;
    subscribed(rig);
    Outgoing first;
    first.topic = "a/b";
    first.payload = {'1'};
    Outgoing second = first;
    // Different payloads make a mix-up visible: if a copy were matched to the other request,
    // same_payload would be false.
    second.payload = {'2'};
    rig.command(SessionCommand{SessionCommand::Publish{1, first}});
    rig.command(SessionCommand{SessionCommand::Publish{2, second}});
    rig.run_until([&] { return rig.peer.all<Publish>().size() == 2; }, "both publishes");
    // The copies go back in the order they were published, so the echo of request 1 has the lower
    // seq.
    for (const auto& sent : rig.peer.all<Publish>()) rig.peer.send(sent);
    rig.run_until([&] { return rig.state().topics.contains("a/b") && rig.state().topics.at("a/b").count == 2; }, "both copies");
    const auto c = rig.state();
    for (std::uint64_t id : {1, 2}) {
        ASSERT_TRUE(c.find_request(id)->echo) << id;
        EXPECT_TRUE(c.find_request(id)->echo->same_payload) << id;
    }
    EXPECT_LT(c.find_request(1)->echo->seq, c.find_request(2)->echo->seq);
}

TEST(OwnPublishEcho, AnEchoAfterElevenSecondsSetsNothing) {
    SessionRig rig;
    subscribed(rig);
    Outgoing out;
    out.topic = "a/b";
    rig.command(SessionCommand{SessionCommand::Publish{9, out}});
    rig.run_until([&] { return rig.peer.all<Publish>().size() == 1; }, "the publish");
    // One second past the ten in which a copy still counts as an echo.
    rig.clock->advance(11s);
    echo_last(rig, {});
    rig.run_until([&] { return rig.state().topics.contains("a/b"); }, "the late copy");
    EXPECT_FALSE(rig.state().find_request(9)->echo);
    EXPECT_TRUE(rig.session().recent_publishes.empty()) << "the old entry has been dropped";
}

TEST(SparkplugValues, ABirthAndItsDataFeedTheConnectionsPicture) {
    SessionRig rig;
    subscribed(rig);
    namespace sp = mqtt_core::sparkplug;
    sp::Payload birth;
    birth.seq = 0;
    birth.metrics.push_back(sp::Metric::make("bdSeq", sp::datatype::Int64, sp::TypedValue{sp::TypedValue::Int{0}}));
    sp::Metric temp = sp::Metric::make("temp", sp::datatype::Double, sp::TypedValue{sp::TypedValue::Double{20.5}});
    temp.alias = 1;
    birth.metrics.push_back(temp);
    Publish b;
    b.topic = "spBv1.0/G/NBIRTH/e1";
    b.payload = sp::pb::encode_payload(birth);
    // This topic lies outside the a/# subscription: the table records what arrives, whatever was
    // subscribed.
    rig.peer.send(b);
    sp::Payload data;
    data.seq = 2;  // 1 was lost
    sp::Metric by_alias;
    by_alias.alias = 1;
    // Sent with only an alias and a value, so the name temp and the type Double have to come from
    // the birth.
    by_alias.value = sp::DoubleValue{21.0};
    data.metrics.push_back(by_alias);
    Publish d;
    d.topic = "spBv1.0/G/NDATA/e1";
    d.payload = sp::pb::encode_payload(data);
    rig.peer.send(d);
    // The birth and the data come on topics of their own, so two entries mean that both messages
    // were read.
    rig.run_until([&] { return rig.state().topics.size() == 2; }, "both messages");
    const auto c = rig.state();
    const auto& row = c.packets.back();
    EXPECT_EQ(row.sparkplug_type, mqtt_core::sparkplug::MessageType::NData);
    ASSERT_TRUE(row.seq_gap);
    // The birth had seq 0, so 1 was expected; 2 arrived and 2 - 1 = 1 message was lost.
    EXPECT_EQ(row.seq_gap->expected, 1);
    EXPECT_EQ(row.seq_gap->lost, 1);
    const auto& node = c.sparkplug.nodes.at({"G", "e1"});
    ASSERT_EQ(node.metrics.size(), 2u);
    ASSERT_TRUE(node.metrics[1].current.value);
    EXPECT_EQ(*node.metrics[1].current.value, sp::TypedValue{sp::TypedValue::Double{21.0}});
}

}  // namespace
