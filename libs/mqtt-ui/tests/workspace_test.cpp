/*
 * Checks the workspace pages at two levels. The first tests feed fixed inputs to the plain
 * functions that turn durations, JSON payloads, CONNECT and CONNACK packets, subscriptions and
 * simulator status into text or figures. The later ones run an engine against a broker on
 * loopback, either through the plugin's tick, run_command and show_tab or through
 * SessionPageEngine, and look at what a headless harness draws. The engine works beside the test,
 * so a test first waits until the shared state shows what it needs, and then uses that state
 * inside a read callback.
 */
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/session/negotiation.hpp>
#include <mqtt_ui/views/page_copy.hpp>
#include <mqtt_ui/session/page.hpp>
#include <mqtt_ui/simulator/page.hpp>
#include <mqtt_ui/subscriptions/detail.hpp>
#include <mqtt_ui/subscriptions/page.hpp>
#include <mqtt_ui/views/value_texts.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_engine/engine.hpp>
#include <mqtt_engine/session_task.hpp>
#include <mqtt_engine_testing/broker_fixture.hpp>
#include <mqtt_engine_testing/wire_fixture.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <imgui.h>

#include "engine_wait.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

using mqtt_ui_test::PluginProbe;

using mqtt_ui::session::NegotiationRow;

TEST(WorkspaceFormatters, DurationsAndSizesAsATable) {
    // Milliseconds are rounded to whole seconds first and the larger units are then cut off. So
    // 59,500 ms becomes 60 s and reads "1 min", while 119,400 ms is 119 s and still reads "1 min".
    // From 48 hours on the text counts days, and a negative duration reads as zero.
    const std::vector<std::pair<std::int64_t, std::string>> durations{
        {-5, "0 s"},          {499, "0 s"},          {500, "1 s"},          {59'499, "59 s"},        {59'500, "1 min"},
        {119'400, "1 min"},   {3'599'499, "59 min"}, {3'599'500, "1 h 0 min"}, {5'400'000, "1 h 30 min"},
        {172'799'499, "47 h 59 min"}, {172'799'500, "2 days"}, {172'800'000, "2 days"},
    };
    for (const auto& [ms, text] : durations) EXPECT_EQ(mqtt_ui::views::format_duration_ms(ms), text) << ms;
    // Kilobytes are cut off, so one byte short of a megabyte is still 1023 KB. Megabytes get one
    // decimal unless it would be zero: 1,310,720 bytes are 1.25 MB and read "1.2 MB".
    const std::vector<std::pair<std::uint64_t, std::string>> sizes{
        {0, "0 B"},          {1'023, "1023 B"},       {1'024, "1 KB"},       {1'048'575, "1023 KB"},
        {1'048'576, "1 MB"}, {1'572'864, "1.5 MB"},   {1'310'720, "1.2 MB"}, {3'145'728, "3 MB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(mqtt_ui::views::format_size(bytes), text) << bytes;
}

// The process's time zone for one test, restored afterwards.
struct TimeZone {
    // The old value is copied into a string because setenv may invalidate what getenv returned.
    // `had` is declared before `saved`, whose initializer reads it.
    explicit TimeZone(const char* zone) : had(std::getenv("TZ") != nullptr), saved(had ? std::getenv("TZ") : "") {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A variable that was not set is removed again and not set to an empty text, since the C
    // library treats an empty TZ differently from a missing one. The tzset call makes the restored
    // zone take effect.
    ~TimeZone() {
        if (had) ::setenv("TZ", saved.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    bool had;
    std::string saved;
};

TEST(WorkspaceFormatters, ClockAndDateUseTheOffsetOfTheirInstant) {
    // A POSIX rule and not a zone name, so the result does not depend on an installed time zone
    // database. It gives UTC+1 in winter and UTC+2 between the last Sundays of March and October.
    TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(mqtt_ui::views::format_clock_ms(1'773'480'413'999), "10:26:53") << "14 March: winter time, seconds truncated";
    EXPECT_EQ(mqtt_ui::views::format_date_time_ms(1'773'480'413'999), "2026-03-14 10:26");
    // This instant is 12:00 UTC, so the two hours of summer time must be added whatever the offset
    // is on the day the test runs.
    EXPECT_EQ(mqtt_ui::views::format_clock_ms(1'782'907'200'000), "14:00:00") << "1 July: summer time";
    // One millisecond before the epoch belongs to the second 23:59:59 UTC, an hour later in this
    // zone. Cutting toward zero would give 01:00:00.
    EXPECT_EQ(mqtt_ui::views::format_clock_ms(-1), "00:59:59") << "before 1970";
}

// Lets the tests write text where the parser takes the bytes of a payload. The result is empty
// when those bytes are not one JSON array or object.
std::optional<mqtt_ui::views::JsonValue> json(std::string_view text) {
    return mqtt_ui::views::parse_json(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(WorkspaceValueTexts, JsonKeepsDocumentOrderAndRepeatedKeys) {
    using mqtt_ui::views::JsonValue;
    // The key "z" stands twice on purpose: the parser must keep both members in their places,
    // which a map from key to value could not do.
    const auto doc = json(R"( {"z": 21.50, "a": [1, 2, 3], "z": "ok", "n": null, "e": 1e2, "one": 1.0, "neg": -7, "o": {}} )");
    ASSERT_TRUE(doc);
    const auto& members = std::get<JsonValue::Object>(doc->value).members;
    std::vector<std::string> keys, texts, raw;
    for (const auto& [key, value] : members) {
        keys.push_back(key);
        texts.push_back(mqtt_ui::views::json_value_text(value, false).text);
        raw.push_back(mqtt_ui::views::json_value_text(value, true).text);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "z", "n", "e", "one", "neg", "o"}));
    // Numbers lose their trailing zeros and exponent, an array shows its length and an object a
    // placeholder.
    EXPECT_EQ(texts, (std::vector<std::string>{"21.5", "[3]", "\"ok\"", "null", "100", "1", "-7", "{\u2026}"}));
    // In the raw form a string comes without its quotes.
    EXPECT_EQ(raw[2], "ok");
    // Members are addressed by position, so 3 is "n" and 0 is the first "z".
    EXPECT_EQ(mqtt_ui::views::json_value_text(members[3].second, false).cls, mqtt_ui::views::ValueClass::Null);
    EXPECT_EQ(mqtt_ui::views::json_value_text(members[0].second, false).cls, mqtt_ui::views::ValueClass::Number);
}

TEST(WorkspaceValueTexts, OnlyOneWholeArrayOrObjectIsJson) {
    EXPECT_TRUE(json("[]"));
    EXPECT_TRUE(json("\r\n\t {\"a\":1} \n"));
    EXPECT_FALSE(json("{\"a\":1} x")) << "anything but white space after the value";
    EXPECT_FALSE(json("{\"a\":1}{}"));
    EXPECT_FALSE(json("42"));
    EXPECT_FALSE(json("\"text\""));
    EXPECT_FALSE(json("null"));
    EXPECT_FALSE(json("plain text"));
    EXPECT_FALSE(json(""));
    // Builds arrays nested to the given depth. The brackets always balance, so the parser's depth
    // limit alone decides: 127 levels pass and 128 do not.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(json(nested(127)));
    EXPECT_FALSE(json(nested(128)));
}

// The expected rows below rest on these values: the quoted client identifier, a clean start of
// true and 60 s of keep alive.
mqtt_core::Connect connect_of(mqtt_core::Version version) {
    mqtt_core::Connect c;
    c.version = version;
    c.client_id = "bench-1";
    c.clean_start = true;
    c.keep_alive = 60;
    return c;
}

// Finds a row by its label, so a check does not depend on the row's place. A missing label throws
// and fails the test. The reference points into the vector passed in, which must outlive it.
const NegotiationRow& row(const std::vector<NegotiationRow>& rows, std::string_view label) {
    for (const auto& r : rows)
        if (r.label == label) return r;
    throw std::runtime_error("no row " + std::string(label));
}

TEST(WorkspaceNegotiation, Mqtt311RowsCompareNothingButKeepAliveCleanStartAndClientId) {
    const auto connect = connect_of(mqtt_core::Version::V311);
    // The broker reports a session although the client asked for a clean start. The table is
    // expected to show that answer as it came, with the outcome "resumed".
    const mqtt_core::ConnAck ack{true, 0, {}};
    // The inputs hold pointers to the two packets, so both must stay alive during the call.
    const auto rows = mqtt_ui::session::negotiation_rows({false, &connect, &ack, 0, 0, true});
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0], (NegotiationRow{"Protocol", "MQTT 3.1.1 · level 4", "accepted", "3.1.1", "", 1}));
    EXPECT_EQ(rows[1], (NegotiationRow{"Client Identifier", "\"bench-1\"", std::nullopt, "bench-1", "", 1}));
    EXPECT_EQ(rows[2], (NegotiationRow{"Clean Start", "true", "Session Present 1", "resumed", "subscriptions and queued QoS 1 kept", 2}));
    EXPECT_EQ(rows[4], (NegotiationRow{"Keep Alive", "60 s", std::nullopt, "60 s", "", 1}));
    // Rows 3 to 11 apart from Keep Alive name things that MQTT 3.1.1 does not negotiate, and they
    // share one mark.
    for (std::size_t i = 3; i < 12; ++i)
        if (i != 4) {
            EXPECT_EQ(rows[i].mark, 5) << rows[i].label;
        }
    EXPECT_EQ(row(rows, "Receive Maximum").in_effect, "65535 out · — in");
    EXPECT_EQ(row(rows, "Topic Alias Maximum").note, "aliases each side may use toward the other");
    EXPECT_EQ(rows[12], (NegotiationRow{"Shared Subscription", std::nullopt, std::nullopt, "available", "", 4}));
    EXPECT_EQ(mqtt_ui::session::negotiation_rows({false, nullptr, nullptr, 0, 0, true}).size(), 1u) << "without a CONNECT: Protocol only";
}

TEST(WorkspaceNegotiation, Mqtt5RowsShowWhatTheBrokerRevisedSetAndRefused) {
    auto connect = connect_of(mqtt_core::Version::V5);
    // An empty identifier asks the broker to choose one, which the CONNACK below does with
    // "auto-7".
    connect.client_id.clear();
    connect.props.push_back(mqtt_core::ReceiveMaximum{10});
    connect.props.push_back(mqtt_core::MaximumPacketSize{1'048'576});
    mqtt_core::ConnAck ack;
    ack.props.push_back(mqtt_core::ServerKeepAlive{30});
    ack.props.push_back(mqtt_core::AssignedClientIdentifier{"auto-7"});
    ack.props.push_back(mqtt_core::MaximumQos{1});
    ack.props.push_back(mqtt_core::MaximumPacketSize{1'048'576});
    ack.props.push_back(mqtt_core::TopicAliasMaximum{10});
    ack.props.push_back(mqtt_core::SharedSubscriptionAvailable{0});
    // The 10 and the 3 are the alias limit and the aliases in use; they come back in the Topic
    // Alias Maximum note as "3 of 10 in use by this client".
    const auto rows = mqtt_ui::session::negotiation_rows({true, &connect, &ack, 10, 3, true});
    EXPECT_EQ(rows[0].client, "MQTT 5.0 · level 5");
    EXPECT_EQ(row(rows, "Client Identifier"),
              (NegotiationRow{"Client Identifier", "\"\"", "Assigned Client Identifier \"auto-7\"", "auto-7", "the broker picked one", 2}));
    EXPECT_EQ(row(rows, "Clean Start"), (NegotiationRow{"Clean Start", "true", "Session Present 0", "new session", "", 1}));
    EXPECT_EQ(row(rows, "Keep Alive"),
              (NegotiationRow{"Keep Alive", "60 s", "Server Keep Alive 30 s", "30 s", "the client must use the server's value", 2}));
    // Each direction has its own limit. The client sent 10, which bounds what comes in; the broker
    // sent none, so the protocol's default of 65535 holds for what goes out.
    EXPECT_EQ(row(rows, "Receive Maximum"),
              (NegotiationRow{"Receive Maximum", "10", std::nullopt, "65535 out · 10 in", "unacknowledged QoS 1 and 2 per direction", 3}));
    EXPECT_EQ(row(rows, "Maximum QoS"), (NegotiationRow{"Maximum QoS", std::nullopt, "1", "1", "", 3}));
    EXPECT_EQ(row(rows, "Maximum Packet Size"),
              (NegotiationRow{"Maximum Packet Size", "1 MB", "1 MB", "1 MB out · 1 MB in", "larger packets are dropped, not split", 3}));
    EXPECT_EQ(row(rows, "Topic Alias Maximum").note, "aliases each side may use toward the other · 3 of 10 in use by this client");
    // The broker did not send this property, nor the two checked next, so the rows show the
    // defaults of MQTT 5 as the broker's values.
    EXPECT_EQ(row(rows, "Retain Available"), (NegotiationRow{"Retain Available", std::nullopt, "1 yes", "1 yes", "", 4}));
    EXPECT_EQ(row(rows, "Wildcard Subscription"), (NegotiationRow{"Wildcard Subscription", std::nullopt, "1 yes", "available", "", 4}));
    EXPECT_EQ(row(rows, "Session Expiry Interval"), (NegotiationRow{"Session Expiry Interval", std::nullopt, "0 s", "0 s", "", 4}));
    EXPECT_EQ(row(rows, "Shared Subscription"),
              (NegotiationRow{"Shared Subscription", std::nullopt, "0 no", "not available", "$share/ filters are refused (0x9E)", 5}));

    // A CONNACK without properties. Maximum QoS then falls back to 2 with mark 4, where a value
    // sent by the broker gave mark 3 above.
    const mqtt_core::ConnAck plain;
    const auto no_aliases = mqtt_ui::session::negotiation_rows({true, &connect, &plain, 0, 0, false});
    EXPECT_EQ(row(no_aliases, "Topic Alias Maximum").note, "aliases each side may use toward the other · this client's off");
    EXPECT_EQ(row(no_aliases, "Maximum QoS").broker, "2") << "the default, shown as the server's";
    EXPECT_EQ(row(no_aliases, "Maximum QoS").mark, 4);
}

TEST(WorkspaceSubscriptions, RowsWithoutAnIdentifierAreSelectedByTheirFilter) {
    std::vector<mqtt_engine::SubscriptionItem> rows(3);
    rows[0].filter = "plant/#";
    rows[1].filter = "$SYS/#";
    rows[2].filter = "line/+/temp";
    rows[2].id = 7;
    // Holds the choice in two forms: the filter, which stays, and an identifier, which is a
    // one-time request.
    mqtt_ui::views::SubsViewState state;
    EXPECT_EQ(mqtt_ui::subscriptions::settle_selection(rows, state), 0u) << "nothing chosen yet: the first row";
    state.selected_filter = "$SYS/#";
    EXPECT_EQ(mqtt_ui::subscriptions::settle_selection(rows, state), 1u) << "a row with no identifier stays selected";
    // The identifier wins although the filter still names another row. Settling then stores the
    // filter of the row found and clears the identifier, so the next frame goes by the filter
    // alone.
    state.selected_id = 7;
    EXPECT_EQ(mqtt_ui::subscriptions::settle_selection(rows, state), 2u) << "an identifier asked for by another page";
    EXPECT_EQ(state.selected_filter, "line/+/temp");
    EXPECT_FALSE(state.selected_id);
    // The stored filter "line/+/temp" now matches no row, and the selection must not point past
    // the end.
    rows.erase(rows.begin() + 2);
    EXPECT_EQ(mqtt_ui::subscriptions::settle_selection(rows, state), 0u) << "an unsubscribed row gives way to the first";
    // With no rows at all there is no index to give, so the result is empty and not 0.
    EXPECT_FALSE(mqtt_ui::subscriptions::settle_selection({}, state));
}

TEST(WorkspaceSubscriptions, MatchingTopicsAndTheLastMinutesArrivals) {
    mqtt_engine::ConnState s;
    // The entry gets its copy of the name before the name is moved into the map as the key.
    const auto topic = [&](std::string name, std::vector<std::int64_t> arrivals) {
        mqtt_engine::TopicEntry e;
        e.topic = name;
        e.arrivals.assign(arrivals.begin(), arrivals.end());
        s.topics.emplace(std::move(name), std::move(e));
    };
    const std::int64_t now = 1'000'000;
    topic("$SYS/broker/version", {now - 1});
    // The two older arrivals stand on either side of the limit: one exactly 60,000 ms old is out
    // and one a millisecond younger counts. With the newest, this topic adds two arrivals and
    // plant/b one, which makes the 3 expected below.
    topic("plant/a", {now - 60'000, now - 59'999, now - 10});
    topic("plant/b", {now - 5});
    using mqtt_ui::subscriptions::RowStats;
    // A filter that starts with a wildcard does not match topics whose name begins with $, by the
    // rules of MQTT, so the $SYS topic needs the filter of its own in the next check.
    EXPECT_EQ(mqtt_ui::subscriptions::row_stats(s, "#", now), (RowStats{2, 3})) << "no $SYS topic, not the arrival 60 s old";
    EXPECT_EQ(mqtt_ui::subscriptions::row_stats(s, "$SYS/#", now), (RowStats{1, 1}));
    // The $share prefix and the group name are left out of the match; what counts is the filter
    // after them, plant/#.
    EXPECT_EQ(mqtt_ui::subscriptions::row_stats(s, "$share/line/plant/#", now), (RowStats{2, 3}));
    EXPECT_EQ(mqtt_ui::subscriptions::row_stats(s, "plant/#/x", now), (RowStats{0, 0})) << "a filter that does not parse";
    mqtt_core::SubOptions o{mqtt_core::QoS::AtLeastOnce, true, true, 2};
    // QoS 1 gives 0x01, No Local 0x04, Retain As Published 0x08 and retain handling 2, shifted
    // left by four, 0x20. Together they make 0x2D.
    EXPECT_EQ(mqtt_ui::subscriptions::options_byte(o), 0x2D);
}

// The inspector's QoS line names a SUBACK only where one came; a filter kept back says so and why.
TEST(WorkspaceSubscriptions, TheQosLineNamesASubackOnlyWhereOneCame) {
    using Item = mqtt_engine::SubscriptionItem;
    const auto item = [](std::uint8_t state, std::optional<std::uint8_t> code, std::optional<std::string> unsent_reason) {
        Item i;
        i.filter = "plant/#";
        i.opts.qos = mqtt_core::QoS::AtLeastOnce;
        i.state = state;
        i.code = code;
        i.unsent_reason = std::move(unsent_reason);
        return i;
    };
    // The second and third cases have the same state, refused. What tells them apart is the code:
    // with one the broker answered, without one the filter was never sent and the reason is shown
    // instead.
    const std::vector<std::pair<Item, std::string>> cases{
        {item(Item::granted, 1, std::nullopt), "1 · SUBACK 0x01 Granted QoS 1"},
        {item(Item::refused, 0x87, std::nullopt), "1 · SUBACK 0x87 Not authorized"},
        {item(Item::refused, std::nullopt, "# must be the whole last level"), "1 · not sent: # must be the whole last level"},
        {item(Item::sent, std::nullopt, std::nullopt), "1 · no SUBACK yet"},
    };
    for (const auto& [i, expected] : cases) EXPECT_EQ(mqtt_ui::subscriptions::qos_line(i, true), expected);
}

TEST(WorkspaceSimulator, PublishersBannersAndTexts) {
    using mqtt_ui::simulator::publisher_of;
    // The order of the rules shows where several could apply. The spBv1.0 prefix decides before
    // the name "temp", and "temp" before "flow". The storm rule needs a level after bench/storm,
    // so that topic alone has no publisher.
    const std::vector<std::pair<std::string_view, std::string_view>> publishers{
        {"spBv1.0/Plant/NBIRTH/bench-edge", "bench-edge"}, {"bench/storm/17", "storm fault"}, {"bench/storm", ""},
        {"bench/sensors/temp-1", "json-pub-1"},           {"bench/sensors/flow", "json-pub-2"}, {"spBv1.0/x/temp", "bench-edge"},
        {"temp/flow", "json-pub-1"},
    };
    for (const auto& [topic, publisher] : publishers) EXPECT_EQ(publisher_of(topic), publisher) << topic;

    mqtt_engine::sim::SimStatus status;
    status.clients.resize(2);
    status.clients[0].client_id = "bench-edge";
    status.clients[1].client_id = "halvex-1";
    // The window is exactly full, 20 of 20, yet no banner follows until the slow consumer fault is
    // switched on below.
    status.clients[1].in_flight = 20;
    status.clients[1].receive_maximum = 20;
    status.messages = 1'234'567;
    EXPECT_EQ(mqtt_ui::simulator::serving_tail(status), " · MQTT 3.1.1 and 5 · 2 clients · retained 0 · 1,234,567 routed");
    EXPECT_TRUE(mqtt_ui::simulator::banners(status, std::string("halvex-1")).empty()) << "nothing held, no slow consumer";
    // Two faults and the restart give three banners, in this order: the full window, the edge
    // node's death, the restart.
    status.faults = {mqtt_engine::sim::SimFault::SlowConsumer, mqtt_engine::sim::SimFault::KillEdgeNode};
    status.restarting = true;
    status.bd_seq = 4;
    const auto shown = mqtt_ui::simulator::banners(status, std::string("halvex-1"));
    ASSERT_EQ(shown.size(), 3u);
    using mqtt_ui::simulator::BannerKind;
    EXPECT_EQ(shown[0].kind, BannerKind::Warning);
    EXPECT_EQ(shown[1].kind, BannerKind::Warning);
    EXPECT_EQ(shown[2].kind, BannerKind::Information);
    EXPECT_EQ(shown[0].title, "Receive Maximum reached: 20 of 20 QoS 1 messages unacknowledged.");
    // The banner comes from the fault and not from a backlog, so it appears while nothing is held
    // and says 0.
    EXPECT_NE(shown[0].text.find("it holds 0 messages for"), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[1].text, "NDEATH bdSeq 4 came from the broker, not from the node: it is the will the node registered in CONNECT.");
    EXPECT_EQ(shown[2].title, "The broker is restarting.");
    // One held message checks the singular form.
    status.clients[1].queued = 1;
    EXPECT_NE(mqtt_ui::simulator::banners(status, std::string("halvex-1"))[0].text.find("holds 1 message for"), std::string::npos);
    // The Receive Maximum banner is about this application's own client. Without its identifier
    // that banner drops out and the other two stay.
    EXPECT_EQ(mqtt_ui::simulator::banners(status, std::nullopt).size(), 2u) << "no own client without a session";
    using mqtt_engine::sim::broker::Waiting;
    EXPECT_EQ(mqtt_ui::simulator::waiting_text({"json-pub-1", 12, Waiting::SessionExpires}),
              "session of json-pub-1 expires in 12 s");
    EXPECT_EQ(mqtt_ui::simulator::waiting_text({"bench-edge", 3, Waiting::WillDue}), "will of bench-edge in 3 s");
}

TEST(WorkspaceSession, CertificateDaysRoundUpAndGoNegativeOnceExpired) {
    // Part of a day counts as a whole one: 29 days and 1 hour give 30, and 30 days exactly stay
    // 30. Rounding up also means that a certificate expired for an hour still gives 0, and one
    // expired for 25 hours gives -1.
    constexpr std::int64_t hour = 3'600'000, day = 24 * hour, now = 1'766'844'000'000;
    EXPECT_EQ(mqtt_ui::session::days_left(now + 29 * day + hour, now), 30);
    EXPECT_EQ(mqtt_ui::session::days_left(now + 28 * day + 23 * hour, now), 29);
    EXPECT_EQ(mqtt_ui::session::days_left(now + 30 * day, now), 30);
    EXPECT_EQ(mqtt_ui::session::days_left(now, now), 0);
    EXPECT_EQ(mqtt_ui::session::days_left(now - hour, now), 0);
    EXPECT_EQ(mqtt_ui::session::days_left(now - day - hour, now), -1);
}

// The session page of the bench simulator's connection, drawn by the tab dispatcher against the
// bench broker over a real loopback socket.
TEST(SessionPageEndToEnd, TheSimulatorsSessionShowsItsFiguresAndNegotiation) {
    hvx_test::TempDir dir;
    mqtt_ui::plugin::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    plugin.run_command(f.ctx, "sim-start");
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] { return PluginProbe::sim_port(plugin).has_value(); }));
    // Makes the connection once the port is known; without this tick there would be no "mqsim"
    // entry to wait for.
    plugin.tick(f.ctx, harness.ctx());
    const auto key = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Session, "mqsim");
    // Asks for the negotiated values and the CONNACK as well as the entry, because the checks
    // below dereference them without looking again.
    const auto up = [&] {
        return PluginProbe::engine(plugin)->shared()->read([](const mqtt_engine::shared::State& st) {
            const auto* c = st.find("mqsim");
            return c && c->negotiated && mqtt_ui::session::session_connack(*c).has_value();
        });
    };
    ASSERT_TRUE(mqtt_ui_test::until(plugin, up));
    // Drops the requests made while connecting, so the emptiness check speaks of the two frames
    // alone.
    f.requests.clear();
    harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, key, ui); });
    harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, key, ui); });
    EXPECT_TRUE(f.requests.empty()) << "an open session is not connected again";
    // Copied out of the store, since both the figures and the expected keep alive text are made
    // from it.
    const auto profile = *std::find_if(PluginProbe::store(plugin).profiles.begin(), PluginProbe::store(plugin).profiles.end(), [](const auto& p) { return p.id == "mqsim"; });
    PluginProbe::engine(plugin)->shared()->read([&](const mqtt_engine::shared::State& st) {
        const auto& c = *st.find("mqsim");
        const auto ack = *mqtt_ui::session::session_connack(c);
        // Ninety seconds after the session came up, whatever the real clock says; the up time is
        // cut to whole minutes and must read "1 min".
        const std::int64_t now = std::int64_t(*c.up_since_ms) + 90'000;
        const auto figures = mqtt_ui::session::session_figures(c, ack, profile, now);
        EXPECT_EQ(figures[0].value, "Connected");
        EXPECT_EQ(figures[0].note, "CONNACK 0x00 Success");
        EXPECT_EQ(figures[0].tone, mqtt_ui::session::Figure::Tone::Good);
        EXPECT_EQ(figures[1].value, "1 min");
        EXPECT_EQ(figures[2].value, fmt::format("{} s", profile.keep_alive_s));
        EXPECT_EQ(figures[2].note, "as requested");
        // A CONNECT without Receive Maximum means 65,535 by the protocol, so the expected text
        // falls back to that number.
        EXPECT_EQ(figures[4].value, fmt::format("{} / {}", c.inbound_in_flight,
                                                c.last_connect->props.first<mqtt_core::ReceiveMaximum>().value_or(65'535)));
        const auto rows = mqtt_ui::session::negotiation_rows({c.mqtt5, &*c.last_connect, &ack, 0, 0, profile.send_topic_aliases});
        EXPECT_EQ(rows[0].in_effect, c.mqtt5 ? "5.0" : "3.1.1");
        EXPECT_EQ(rows[1].in_effect, c.negotiated->client_id);
    });
    plugin.shutdown();
}

// An engine of the test's own against mosquitto on loopback, keeping only `packets_kept` rows of each
// packet log.
class SessionPageEngine {
public:
    explicit SessionPageEngine(std::size_t packets_kept) {
        mqtt_engine::engine::StartInputs inputs;
        // The engine is given the session function here, and run_session is the one that talks to
        // a real broker.
        inputs.session_task = mqtt_engine::session::run_session;
        inputs.limits.packets_kept = packets_kept;
        auto started = mqtt_engine::engine::EngineHandle::start(std::move(inputs));
        EXPECT_TRUE(started) << started.error();
        handle.emplace(std::move(*started));
    }
    // A true result says that the command was taken, not that it has been carried out. Callers
    // follow it with `until` before they rely on its effect.
    void send(mqtt_engine::EngineCommand command) { EXPECT_TRUE(handle->send(std::move(command))); }
    // Waits on the change notice until the connection's entry (or its absence) satisfies `done`.
    bool until(const std::string& id, const std::function<bool(const mqtt_engine::ConnState*)>& done) const {
        // The steady clock keeps the limit at 20 s even if the wall clock is set during the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const auto holds = [&] { return handle->shared()->read([&](const mqtt_engine::shared::State& st) { return done(st.find(id)); }); };
        while (!holds()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            // The wait is bounded, so a change that lands between the check and the wait delays
            // the next check by a tenth of a second at most and cannot hang the test.
            handle->shared()->changed.wait_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    // Public because the tests read the shared state through it. It is optional so that the
    // constructor's body can fill it in after the start has been checked.
    std::optional<mqtt_engine::engine::EngineHandle> handle;
};

// The saved connection "line" to a broker on loopback.
mqtt_ui::store::Profile line_profile(std::uint16_t port) {
    mqtt_ui::store::Profile profile;
    profile.id = "line";
    profile.name = "Line";
    profile.url = fmt::format("mqtt://127.0.0.1:{}", port);
    return profile;
}

// Answers false for null, so it can be handed to SessionPageEngine::until before the connection
// has an entry.
bool session_is_up(const mqtt_engine::ConnState* c) { return c && std::holds_alternative<mqtt_engine::SessionStatus::Up>(c->status.value); }

// Every line of text the last frame drew.
std::string drawn_text(const tessel_ui::testing::Harness& h) {
    std::string text;
    // The rectangle is larger than the 1600 by 3000 window the tests below open, so it takes in
    // the whole page.
    for (const std::string& line : h.text_lines_in(tessel_ui::Rect({0, 0}, {4000, 4000}))) text += line + "\n";
    return text;
}

// A resumed session with mosquitto, whose CONNACK left the packet log long ago: the CONNECT → CONNACK
// table still shows what the broker answered.
TEST(SessionPageEndToEnd, TheNegotiationStaysOnceTheConnackLeftThePacketLog) {
    if (!wire_test::have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    // Two of these settings come back in the drawn table: the 20 messages as Receive Maximum and
    // the refused retain as "0 no".
    wire_test::Mosquitto broker("allow_anonymous true\nmax_inflight_messages 20\nretain_available false\n");
    ASSERT_TRUE(broker.running());
    // Eight log rows against the twelve publishes below: the CONNACK is pushed out while the
    // session stays open.
    SessionPageEngine engine(8);
    auto settings = wire_test::plain_settings(broker.port());
    settings.conn_id = "line";
    // Without a clean start, and with an expiry above zero, the broker keeps the session after the
    // close; the second CONNECT can then be answered with Session Present 1.
    settings.clean_start = false;
    settings.session_expiry_s = 600;
    // The first session leaves the broker a session to resume.
    engine.send({mqtt_engine::EngineCommand::StartSession{settings}});
    ASSERT_TRUE(engine.until("line", session_is_up));
    engine.send({mqtt_engine::EngineCommand::CloseSession{"line"}});
    // The entry must be gone before the second start. Otherwise the next wait could be satisfied
    // by the first session, which was up as well.
    ASSERT_TRUE(engine.until("line", [](const mqtt_engine::ConnState* c) { return c == nullptr; }));
    engine.send({mqtt_engine::EngineCommand::StartSession{settings}});
    ASSERT_TRUE(engine.until("line", session_is_up));
    for (int i = 0; i < 12; ++i) {
        mqtt_engine::Outgoing o;
        o.topic = fmt::format("line/{}", i);
        o.payload = {'1'};
        engine.send({mqtt_engine::EngineCommand::Publish{"line", o, 0}});
    }
    // Waits until all twelve are counted as sent; before that, the CONNACK might still be in the
    // log.
    ASSERT_TRUE(engine.until("line", [](const mqtt_engine::ConnState* c) { return c && c->publishes_out == 12; }));

    const mqtt_ui::store::Profile profile = line_profile(broker.port());
    tessel_ui::testing::Harness harness({{1600, 3000}});
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    engine.handle->shared()->read([&](const mqtt_engine::shared::State& st) {
        const mqtt_engine::ConnState& c = *st.find("line");
        // Packet type 2 is CONNACK. This makes sure of the premise: if the packet were still
        // logged, the page could have read it from there.
        EXPECT_TRUE(std::none_of(c.packets.begin(), c.packets.end(), [](const auto& p) { return p.packet_type == 2; }))
            << "the CONNACK is no longer logged";
        // The page gets references into the engine's state, so it is built and drawn inside the
        // read callback.
        const mqtt_ui::views::PageContext page{st, profile, {}, actions, &c, std::int64_t(*c.up_since_ms) + 1'000};
        harness.frame([&](tessel_ui::Ui& ui) { mqtt_ui::session::show_session(ui, page); });
        harness.frame([&](tessel_ui::Ui& ui) { mqtt_ui::session::show_session(ui, page); });
        return 0;
    });
    // The harness reads the glyphs drawn, without the spaces between words.
    const std::string text = drawn_text(harness);
    EXPECT_NE(text.find("CONNECT→CONNACK"), std::string::npos) << text;
    // The dash is the client's side, which sent no value; the first 20 is the broker's and the
    // second the limit in effect for outgoing messages.
    EXPECT_NE(text.find("ReceiveMaximum—2020out·—in"), std::string::npos) << "mosquitto's Receive Maximum\n" << text;
    EXPECT_NE(text.find("CleanStartfalseSessionPresent1resumed"), std::string::npos) << text;
    EXPECT_NE(text.find("RetainAvailable—0no0no"), std::string::npos) << text;
}

// The bench broker goes away under an open session: while the session waits to reconnect, the page
// opened a quarter of an hour later counts no time up.
TEST(SessionPageEndToEnd, ALinkThatIsDownShowsNoUpTime) {
    // Optional so that the broker can be destroyed in the middle of the test while the engine goes
    // on.
    std::optional<broker_test::RunningBroker> broker(std::in_place);
    SessionPageEngine engine(5'000);
    auto settings = wire_test::plain_settings(broker->port());
    settings.conn_id = "line";
    engine.send({mqtt_engine::EngineCommand::StartSession{settings}});
    ASSERT_TRUE(engine.until("line", session_is_up));
    // Takes the broker away under the session. The engine notices on its own, so the next wait is
    // for its Reconnecting state.
    broker.reset();
    ASSERT_TRUE(engine.until("line", [](const mqtt_engine::ConnState* c) {
        return c && std::holds_alternative<mqtt_engine::SessionStatus::Reconnecting>(c->status.value);
    }));
    mqtt_ui::store::Profile profile;
    profile.id = "line";
    engine.handle->shared()->read([&](const mqtt_engine::shared::State& st) {
        const mqtt_engine::ConnState& c = *st.find("line");
        ASSERT_FALSE(std::holds_alternative<mqtt_engine::SessionStatus::Up>(c.status.value));
        // The time the session came up is still stored while the link is down. A page that simply
        // subtracted it from now would show 15 minutes here, so the figure has to follow the
        // status.
        ASSERT_TRUE(c.up_since_ms) << "the session was up before";
        const auto figures = mqtt_ui::session::session_figures(c, *mqtt_ui::session::session_connack(c), profile,
                                                             std::int64_t(*c.up_since_ms) + 15 * 60'000);
        EXPECT_EQ(figures[1].value, "—");
        EXPECT_EQ(figures[1].note, "") << "no time it came up";
        EXPECT_EQ(figures[0].tone, mqtt_ui::session::Figure::Tone::Warn);
    });
}

// The session and subscriptions pages draw the same from what the page table copies as from the
// engine's state it copied, at a time when the older half of the packet log, the SUBSCRIBE among it,
// is past the session timeline's reach: the copy leaves out only what the pages do not draw, and the
// subscriptions page's figures of the topic store and the packet log come with it.
TEST(SessionPageEndToEnd, ThePagesDrawTheSameFromTheirCopy) {
    broker_test::RunningBroker broker;
    SessionPageEngine engine(5'000);
    auto settings = wire_test::plain_settings(broker.port());
    settings.conn_id = "line";
    settings.initial_subs = {mqtt_engine::SubRequest{std::nullopt, "line/#", {}}};
    engine.send({mqtt_engine::EngineCommand::StartSession{settings}});
    ASSERT_TRUE(engine.until("line", session_is_up));
    // One publish at a time, each logged at least two milliseconds after the one before; each comes
    // back through the subscription, more topics than the inspector lists by name.
    const std::uint64_t publishes = mqtt_ui::subscriptions::topics_listed + 2;
    for (std::uint64_t i = 0; i < publishes; ++i) {
        // Keeps the packets' times apart, so that the cut made by time below falls between two
        // publishes.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        mqtt_engine::Outgoing o;
        o.topic = fmt::format("line/{}", i);
        o.payload = {'1'};
        engine.send({mqtt_engine::EngineCommand::Publish{"line", o, 0}});
        // Waits for this publish to be counted before the next one is sent, which keeps the log in
        // the order of the numbers.
        ASSERT_TRUE(engine.until("line", [&](const mqtt_engine::ConnState* c) { return c && c->publishes_out == i + 1; }));
    }
    // Sending is not enough: the topics enter the store when the broker returns the messages
    // through line/#.
    ASSERT_TRUE(engine.until("line", [&](const mqtt_engine::ConnState* c) { return c && c->topics.size() == publishes; }));
    const mqtt_ui::store::Profile profile = line_profile(broker.port());
    tessel_ui::testing::Harness harness({{1600, 3000}});
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    // What a page draws: its text and how many vertices its shapes took.
    const auto drawn = [&](const std::function<void(tessel_ui::Ui&)>& page) {
        harness.frame(page);
        harness.frame(page);
        return std::pair(drawn_text(harness), harness.draw_data()->TotalVtxCount);
    };
    engine.handle->shared()->read([&](const mqtt_engine::shared::State& live) {
        const auto& packets = live.find("line")->packets;
        // Packet type 3 is PUBLISH. The direction is checked too, because each message is logged
        // again when it comes back.
        const auto sixth_publish = std::find_if(packets.begin(), packets.end(), [](const auto& p) {
            return p.packet_type == 3 && p.outbound && p.topic == "line/5";
        });
        ASSERT_NE(sixth_publish, packets.end());
        // Puts the sixth publish exactly at the timeline's reach. What was logged before it, the
        // SUBSCRIBE and the first five publishes among it, is then older than the timeline shows.
        const std::int64_t now = std::int64_t(sixth_publish->time_ms) + mqtt_ui::session::session_timeline_ms;
        mqtt_engine::shared::State copy;
        mqtt_ui::views::take_page_copy(copy, live, "line", now);
        ASSERT_EQ(copy.conns.size(), 1u);
        EXPECT_LT(copy.conns.front().packets.size(), packets.size()) << "the older packets are left out";
        EXPECT_TRUE(copy.conns.front().topics.empty()) << "the topic store is left out";
        // Both contexts share the profile and the time, so a difference in the drawing can come
        // only from the state behind them.
        const mqtt_ui::views::PageContext from_live{live, profile, {}, actions, live.find("line"), now};
        const mqtt_ui::views::PageContext from_copy{copy, profile, {}, actions, copy.find("line"), now};

        const auto session = drawn([&](tessel_ui::Ui& ui) { mqtt_ui::session::show_session(ui, from_copy); });
        EXPECT_NE(session.first.find("CONNECT→CONNACK"), std::string::npos) << session.first;
        EXPECT_EQ(session, drawn([&](tessel_ui::Ui& ui) { mqtt_ui::session::show_session(ui, from_live); }));

        mqtt_ui::views::SubsViewState state;
        // Taken from the live state, since the copy has neither the topics nor the old SUBSCRIBE.
        // `draw` is given these figures, while `show` gets the live state and no figures.
        const auto figures = mqtt_ui::subscriptions::take_figures(*live.find("line"), state, now);
        const auto subs = drawn([&](tessel_ui::Ui& ui) { mqtt_ui::subscriptions::draw(ui, from_copy, state, figures); });
        EXPECT_NE(subs.first.find(fmt::format("+{}more", publishes - mqtt_ui::subscriptions::topics_listed)), std::string::npos)
            << subs.first;
        // The harness drops the blanks, so this is "as it would be sent", the wording that must
        // not appear here because the logged SUBSCRIBE is known through the figures.
        EXPECT_EQ(subs.first.find("asitwouldbesent"), std::string::npos) << "the SUBSCRIBE as it was logged\n" << subs.first;
        EXPECT_EQ(subs, drawn([&](tessel_ui::Ui& ui) { mqtt_ui::subscriptions::show(ui, from_live, state); }));
    });
}

// The simulator tab draws the engine's shared simulator status: Stop there stops the bench broker and
// the page falls back to its start button.
TEST(SimulatorPageEndToEnd, TheTabFollowsTheBenchBrokersStatus) {
    hvx_test::TempDir dir;
    mqtt_ui::plugin::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    plugin.run_command(f.ctx, "sim-start");
    // The shared status has a value while the bench broker runs and is empty once it has stopped,
    // so one check serves the start, the stop and the second start.
    const auto serving = [&] {
        return PluginProbe::engine(plugin)->shared()->read([](const mqtt_engine::shared::State& st) { return st.sim_status.has_value(); });
    };
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] { return serving() && PluginProbe::sim_port(plugin); }));
    plugin.tick(f.ctx, harness.ctx());  // the simulator's connection is made from the sample
    const auto key = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Sim, "mqsim");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, key, ui); };
    // The click below takes its position from what was drawn, so the page has to be on screen
    // first.
    harness.frame(draw);
    harness.frame(draw);
    ASSERT_TRUE(harness.item("Stop")) << "a serving simulator offers Stop";
    EXPECT_FALSE(harness.item("Start the simulator"));

    harness.click(harness.rect("Stop").centre(), draw);
    // Stopping takes effect in the engine and not in the click, so the page is drawn again only
    // after the status has gone.
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] { return !serving(); }));
    harness.frame(draw);
    ASSERT_TRUE(harness.item("Start the simulator"));
    EXPECT_FALSE(harness.item("Stop"));

    // Started again from the page, the bench broker comes back and the tab offers Stop again.
    const tessel_ui::Rect start = harness.rect("Start the simulator");
    // A button below the window's edge could not be clicked, and the failure would then look like
    // a simulator that does not start.
    ASSERT_LT(start.max.y, 800) << "the button lies in the harness's window, under the placeholder's text";
    f.requests.clear();
    harness.click(start.centre(), draw);
    // Looked for before the next tick, so the toast comes from the click itself and not from the
    // broker having started.
    EXPECT_TRUE(std::any_of(f.requests.begin(), f.requests.end(), [](const halvex::PluginRequest& r) {
        const auto* toast = std::get_if<halvex::request::ShowToast>(&r);
        return toast && toast->title == "Starting the MQTT simulator";
    }));
    plugin.tick(f.ctx, harness.ctx());
    ASSERT_TRUE(mqtt_ui_test::until(plugin, [&] { return serving(); })) << "a stopped simulator starts again";
    harness.frame(draw);
    harness.frame(draw);
    EXPECT_TRUE(harness.item("Stop"));
    EXPECT_FALSE(harness.item("Start the simulator"));
    plugin.shutdown();
}

}  // namespace
