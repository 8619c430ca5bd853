// What the shell's chrome gets from the MQTT plug-in: a connection's notices by session state, the
// topic maps as project documents, the breadcrumbs of each tab kind and the status bar's part.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/proto/breadcrumbs.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/proto/notices.hpp>
#include <mqtt_ui/proto/status_segment.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

namespace {

namespace icons = tessel_ui::icons;
using halvex::ConnectionNotice;
using halvex::StatusPlace;
using halvex::Tone;
using mqtt_ui::proto::Problem;
using mqtt_ui::proto::Severity;
using mqtt_ui::plugin::WorkspaceTab;
using Status = mqtt_engine::SessionStatus;

mqtt_ui::store::Profile profile(std::string url = "mqtt://plant-gw:1883") {
    mqtt_ui::store::Profile p;
    p.id = "line";
    p.name = "Line 3";
    p.url = std::move(url);
    return p;
}

mqtt_engine::ConnState session(Status status) {
    mqtt_engine::ConnState s;
    s.conn_id = "line";
    s.status = status;
    return s;
}

ConnectionNotice notice(std::string text, std::string_view icon, Tone tone, std::optional<std::string> badge = std::nullopt,
                        std::optional<std::string> command = std::nullopt) {
    return {std::move(text), std::move(badge), std::move(command), std::string(icon), tone};
}

Problem problem(Severity severity) { return {"line", "t", "s", "d", std::string("session:line"), severity}; }

TEST(MqttNotices, OneOrTwoNoticesForEachStateThatIsNotUp) {
    const auto p = profile();
    EXPECT_EQ(mqtt_ui::proto::connection_notices(p, nullptr, {}),
              std::vector{notice("Not connected", icons::unplug, Tone::Muted, "offline")}) << "no session";
    const auto closed = session({Status::Disconnected{}});
    EXPECT_EQ(mqtt_ui::proto::connection_notices(p, &closed, {}), std::vector{notice("Not connected", icons::unplug, Tone::Muted, "offline")});
    const auto connecting = session({Status::Connecting{}});
    EXPECT_EQ(mqtt_ui::proto::connection_notices(p, &connecting, {}), std::vector{notice("Connecting…", icons::loader_2, Tone::Muted)});
    const auto waiting = session({Status::Reconnecting{3, 0}});
    EXPECT_EQ(mqtt_ui::proto::connection_notices(p, &waiting, {}),
              std::vector{notice("Reconnecting, attempt 3", icons::refresh_cw, Tone::Warning, "reconnecting")});

    auto failed = session({Status::Failed{}});
    const auto again = notice("Connect again", icons::refresh_cw, Tone::Muted, "Retry", "connect:line");
    EXPECT_EQ(mqtt_ui::proto::connection_notices(p, &failed, {}),
              (std::vector{notice("Connection failed", icons::alert_circle, Tone::Bad, "failed"), again}));
    const std::vector<std::pair<mqtt_engine::FailureKind, std::string>> badges = {
        {mqtt_engine::FailureKind::Lost, "failed"},        {mqtt_engine::FailureKind::TlsError, "TLS"},
        {mqtt_engine::FailureKind::ConnackRefused, "refused"}, {mqtt_engine::FailureKind::BrokerDisconnect, "failed"},
        {mqtt_engine::FailureKind::Timeout, "timeout"},    {mqtt_engine::FailureKind::ProtocolError, "failed"},
        {mqtt_engine::FailureKind::Config, "settings"}};
    for (const auto& [kind, badge] : badges) {
        failed.last_failure = mqtt_engine::Failure{"plant-gw:1883: connection refused", 0, kind, 0, true};
        EXPECT_EQ(mqtt_ui::proto::connection_notices(p, &failed, {}),
                  (std::vector{notice("plant-gw:1883: connection refused", icons::alert_circle, Tone::Bad, badge), again}))
            << badge;
    }
}

TEST(MqttNotices, AConnectedConnectionCountsItsProblemsAndSaysHowItIsLinked) {
    // The bench broker's connection over plain TCP with MQTT 5 and no problems.
    auto bench = profile();
    bench.sim = true;
    auto up = session({Status::Up{}});
    up.mqtt5 = true;
    EXPECT_EQ(mqtt_ui::proto::connection_notices(bench, &up, {}),
              (std::vector{notice("No TLS: plain TCP", icons::unlock, Tone::Muted), notice("Serving · MQTT 5", icons::minus, Tone::LitOther)}));

    // A live plant over TLS with MQTT 3.1.1 and one warning; information is not counted.
    auto live = profile("mqtts://plant-gw:8883");
    live.safety = mqtt_ui::store::Safety::Live;
    auto tls = session({Status::Up{}});
    tls.tls = true;
    tls.tls_info = mqtt_engine::TlsInfo{};
    tls.tls_info->version = "TLS 1.3";
    const std::vector<Problem> one{problem(Severity::Info), problem(Severity::Warning)};
    EXPECT_EQ(mqtt_ui::proto::connection_notices(live, &tls, one),
              (std::vector{notice("1 problem", icons::alert_triangle, Tone::Warning),
                           notice("Live plant: publishes ask for the topic", icons::lock, Tone::Muted),
                           notice("Connected · MQTT 3.1.1 · TLS 1.3", icons::minus, Tone::Lit)}));

    auto read_only = live;
    read_only.safety = mqtt_ui::store::Safety::ReadOnly;
    const std::vector<Problem> two{problem(Severity::Warning), problem(Severity::Error)};
    const auto notices = mqtt_ui::proto::connection_notices(read_only, &tls, two);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0], notice("2 problems", icons::alert_triangle, Tone::Bad));
    EXPECT_EQ(notices[1], notice("Read-only: publishing is hidden", icons::eye, Tone::Muted));
    const std::vector<Problem> info{problem(Severity::Info)};
    EXPECT_EQ(mqtt_ui::proto::connection_notices(bench, &up, info).size(), 2u) << "information alone is no problem";
}

TEST(MqttDocuments, EachTopicMapIsADocumentThatOpensItsTab) {
    mqtt_ui::topic_maps::TopicMap map;
    map.id = "line-3";
    map.name = "line 3";
    map.doc.broker = "line";
    map.doc.entries.resize(12);
    const auto docs = mqtt_ui::proto::map_documents(std::vector{map});
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].subject, "Topic map");
    EXPECT_EQ(docs[0].title, "line 3");
    EXPECT_EQ(docs[0].detail, "line-3.mqmap.yaml");
    EXPECT_EQ(docs[0].note, "12");
    EXPECT_EQ(docs[0].connection_id, "line");
    const auto& key = std::get<halvex::OpenTab>(docs[0].target).key;
    EXPECT_EQ(key.kind, "map");
    EXPECT_FALSE(key.target);
    EXPECT_EQ(key.item, "line-3");
    EXPECT_EQ(key.protocol, halvex::ProtocolKind::Mqtt);
    EXPECT_TRUE(mqtt_ui::proto::map_documents({}).empty());
}

std::vector<std::string> labels(const std::vector<halvex::Crumb>& crumbs) {
    std::vector<std::string> out;
    for (const auto& c : crumbs) out.push_back(c.label);
    return out;
}

TEST(MqttBreadcrumbs, BrokerTabKindAndTopicLevel) {
    const std::vector profiles{profile("mqtt://H:1883")};
    using V = std::vector<std::string>;
    const auto topics = mqtt_ui::proto::breadcrumbs(mqtt_ui::proto::tab_key(WorkspaceTab::Topics, "line"), profiles, "plant/line1/temp");
    EXPECT_EQ(labels(topics), (V{"H:1883", "Topics", "temp"}));
    ASSERT_EQ(topics.size(), 3u);
    EXPECT_EQ(topics[0].icon, icons::globe);
    EXPECT_TRUE(topics[0].mono) << "the broker names a thing";
    EXPECT_FALSE(topics[1].mono) << "the tab kind names a view";
    EXPECT_EQ(topics[2].icon, icons::rss);
    EXPECT_TRUE(topics[2].mono);
    EXPECT_TRUE(topics[0].is_parent);
    EXPECT_FALSE(topics[2].is_parent);

    EXPECT_EQ(labels(mqtt_ui::proto::breadcrumbs(mqtt_ui::proto::tab_key(WorkspaceTab::Topics, "line"), profiles, std::nullopt)),
              (V{"H:1883", "Topics"}));
    EXPECT_EQ(labels(mqtt_ui::proto::breadcrumbs(mqtt_ui::proto::tab_key(WorkspaceTab::Topics, "line"), profiles, "flat")),
              (V{"H:1883", "Topics", "flat"}));
    const std::vector<std::pair<WorkspaceTab, std::string_view>> kinds = {
        {WorkspaceTab::Session, "Session"}, {WorkspaceTab::Sparkplug, "Sparkplug"}, {WorkspaceTab::Packets, "Packets"},
        {WorkspaceTab::Subs, "Subscriptions"}, {WorkspaceTab::Sim, "Simulator"}};
    for (const auto& [tab, name] : kinds) {
        const auto crumbs = mqtt_ui::proto::breadcrumbs(mqtt_ui::proto::tab_key(tab, "line"), profiles, "ignored/here");
        EXPECT_EQ(labels(crumbs), (V{"H:1883", std::string(name)})) << name;
        EXPECT_FALSE(crumbs.back().is_parent);
    }
    EXPECT_EQ(labels(mqtt_ui::proto::breadcrumbs(mqtt_ui::proto::map_tab_key("m"), profiles, std::nullopt)), (V{"m.mqmap.yaml"}));
    EXPECT_EQ(mqtt_ui::proto::breadcrumbs(mqtt_ui::proto::map_tab_key("m"), profiles, std::nullopt)[0].icon, icons::file_json);

    EXPECT_TRUE(mqtt_ui::proto::breadcrumbs(halvex::TabKey::with_target("device", "line"), profiles, std::nullopt).empty())
        << "not an MQTT tab";
    EXPECT_TRUE(mqtt_ui::proto::breadcrumbs(mqtt_ui::proto::tab_key(WorkspaceTab::Topics, "gone"), profiles, std::nullopt).empty())
        << "no saved connection";
    const std::vector odd{profile("mqtt://[::1]:1884"), profile("not a url")};
    auto second = odd[1];
    second.id = "odd";
    EXPECT_EQ(labels(mqtt_ui::proto::breadcrumbs(mqtt_ui::proto::tab_key(WorkspaceTab::Session, "line"), odd, std::nullopt))[0], "[::1]:1884");
    EXPECT_EQ(labels(mqtt_ui::proto::breadcrumbs(mqtt_ui::proto::tab_key(WorkspaceTab::Session, "odd"), std::vector{second}, std::nullopt))[0],
              "not a url");
}

struct Seg {
    std::string text;
    StatusPlace place;
    std::string_view icon;
    std::optional<float> min_width;
    friend bool operator==(const Seg&, const Seg&) = default;
};

std::vector<Seg> segs(const std::vector<halvex::StatusSegment>& in) {
    std::vector<Seg> out;
    for (const auto& s : in) {
        EXPECT_EQ(s.tone, Tone::None);
        EXPECT_FALSE(s.command);
        out.push_back({s.text, s.place, s.icon, s.min_width});
    }
    return out;
}

TEST(MqttStatusSegment, SummaryChipsBrokerAndGuard) {
    EXPECT_TRUE(mqtt_ui::proto::status_segments(nullptr, nullptr, false, 0).empty()) << "no saved connection";

    auto p = profile("mqtts://plant-gw:8883");
    p.version = 4;
    EXPECT_EQ(segs(mqtt_ui::proto::status_segments(&p, nullptr, false, 0)),
              (std::vector<Seg>{{"MQTT 3.1.1 · TLS", StatusPlace::Text, {}, {}},
                                {"mqtts://plant-gw:8883", StatusPlace::Right, {}, {}},
                                {"publishes ask for the topic", StatusPlace::LiveLabel, {}, {}}}));
    p.url = "broker.local";
    EXPECT_EQ(mqtt_ui::proto::status_segments(&p, nullptr, false, 0)[0].text, "MQTT 3.1.1 · no TLS") << "a URL that does not read";

    // Up over TLS with a client certificate: 45 messages in the last 30 s, the broker's keep alive and
    // the latest round trip.
    p = profile("mqtts://plant-gw:8883");
    p.keep_alive_s = 60;
    const std::int64_t now = 1'766'830'500'000;
    auto s = session({Status::Up{}});
    s.tls_info = mqtt_engine::TlsInfo{};
    s.tls_info->version = "TLS 1.3";
    s.negotiated = mqtt_engine::Negotiated{};
    s.negotiated->keep_alive_s = 30;
    s.round_trips = {{now - 2000, 9}, {now - 1000, 4}};
    mqtt_core::Publish publish;
    for (int i = 0; i < 45; ++i) {
        publish.topic = i % 2 ? "plant/a" : "plant/b";
        mqtt_engine::record_arrival(s.topics, s.untracked_messages, 100, 10,
                                    {publish.topic, &publish, {}, now - 29'000 + i * 100, std::uint64_t(i), false});
    }
    EXPECT_EQ(segs(mqtt_ui::proto::status_segments(&p, &s, true, now)),
              (std::vector<Seg>{{"MQTT 5 · mutual TLS 1.3", StatusPlace::Text, {}, {}},
                                {"1.5 msg/s", StatusPlace::Left, icons::arrow_down, {}},
                                {"keep-alive 30 s · 4 ms", StatusPlace::Left, icons::heart_pulse, 960.0f},
                                {"mqtts://plant-gw:8883", StatusPlace::Right, {}, {}},
                                {"publishes ask for the topic", StatusPlace::LiveLabel, {}, {}}}));
    EXPECT_EQ(mqtt_ui::proto::status_segments(&p, &s, false, now)[0].text, "MQTT 5 · TLS 1.3") << "only a CA file";

    // Without a negotiated keep alive the profile's holds; without round trips the chip says no more.
    s.negotiated.reset();
    s.round_trips.clear();
    EXPECT_EQ(mqtt_ui::proto::status_segments(&p, &s, false, now)[2].text, "keep-alive 60 s");
    s.status = {Status::Reconnecting{1, 0}};
    EXPECT_EQ(mqtt_ui::proto::status_segments(&p, &s, false, now).size(), 3u) << "no chips while the session is not up";
}

}  // namespace
