// The topic detail pane and its neighbours: the banner and fact texts, the inspector caption, the
// drawing pieces, the JSON tree of the host pane, and harness frames of the pane and the host pane
// against a hand-built session record.
#include <mqtt_ui/sparkplug/host_pane.hpp>
#include <mqtt_ui/topics/inspector_caption.hpp>
#include <mqtt_ui/views/notice_banner.hpp>
#include <mqtt_ui/topics/payload_view.hpp>
#include <mqtt_ui/sparkplug/pieces.hpp>
#include <mqtt_ui/topics/detail.hpp>
#include <mqtt_ui/topics/facts.hpp>

#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace sp = mqtt_core::sparkplug;
namespace topics = mqtt_ui::topics;
namespace spv = mqtt_ui::sparkplug;
using mqtt_ui::views::JsonValue;
using mqtt_ui::views::ValueClass;
using Style = topics::FactRow::Style;
using Bytes = std::vector<std::uint8_t>;

// Every age, rate and clock text in these tests is worked out against this fixed instant in
// milliseconds rather than the real clock, so "2 s ago" or a rate of 0.1 comes out the same on
// each run.
constexpr std::int64_t topic_now = 1'766'844'060'000;

// Encodes a Sparkplug payload from the given metrics. Without a timestamp argument the payload
// carries none, which is the case the gateway lag test needs.
Bytes spb(std::vector<sp::Metric> metrics, std::optional<std::uint64_t> timestamp = std::nullopt) {
    sp::Payload p;
    p.timestamp = timestamp;
    p.metrics = std::move(metrics);
    return sp::pb::encode_payload(p);
}

// Copies the characters as raw bytes with no terminator. A literal passed here ends at its first
// NUL, since it goes through a string_view.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Builds a topic that has received one message, at QoS 0 and not retained. The initialisers of
// LastMessage are positional, so a change in its member order has to be followed here. The same
// time goes into the message and into arrivals, because the facts read the age from one and the
// rate from the other.
mqtt_engine::TopicEntry entry(std::string topic, Bytes payload, std::int64_t at = topic_now - 2'000) {
    mqtt_engine::TopicEntry e;
    e.topic = std::move(topic);
    e.last = mqtt_engine::LastMessage{std::move(payload), {}, {}, std::uint64_t(at), 0, false, 0};
    e.count = 1;
    e.arrivals.push_back(at);
    return e;
}

TEST(TopicFacts, RetainedCommandMessages) {
    const auto rebirth = sp::Metric::make("Node Control/Rebirth", sp::datatype::Boolean, {sp::TypedValue::Boolean{true}});
    // A metric known by its alias alone has no name to show, so the text prints "?" in its place
    // while still giving the value 5.
    sp::Metric alias_only;
    alias_only.alias = 7;
    alias_only.value = sp::IntValue{5};
    alias_only.datatype = 40;  // past the schema: read as unknown
    // The metric keeps its float value of 1 although it is marked null. The expected text
    // "Setpoint = null" therefore proves that the flag wins over a value left beside it.
    sp::Metric null_metric = sp::Metric::make("Setpoint", sp::datatype::Float, {sp::TypedValue::Float{1}});
    null_metric.is_null = true;
    // The cases cover a command with a readable metric, a topic outside the Sparkplug namespace, a
    // device command with two odd metrics, and a command without metrics. In the second and the
    // last the list after the colon is dropped, and the second also names no node because its
    // topic holds none.
    const struct {
        const char* topic;
        Bytes payload;
        const char* text;
    } cases[] = {
        {"spBv1.0/G/NCMD/N", spb({rebirth}),
         "The broker keeps this NCMD and hands it to N on every reconnect: Node Control/Rebirth = true for N. Sparkplug commands "
         "must never be retained."},
        {"plant/valve/cmd", text("open"),
         "The broker keeps this command and hands it to the edge node on every reconnect. Sparkplug commands must never be "
         "retained."},
        {"spBv1.0/G/DCMD/N/pump-1", spb({alias_only, null_metric}),
         "The broker keeps this DCMD and hands it to N on every reconnect: ? = 5, Setpoint = null for pump-1. Sparkplug "
         "commands must never be retained."},
        {"spBv1.0/G/NCMD/N", spb({}, 1000),
         "The broker keeps this NCMD and hands it to N on every reconnect. Sparkplug commands must never be retained."},
    };
    for (const auto& c : cases) EXPECT_EQ(topics::retained_command_message(c.topic, c.payload), c.text) << c.topic;
}

// A device whose death time is not known is described as if it had died at the current time, hence
// "0 s ago". With no last message either, the sentence ends without an age for the values.
TEST(TopicFacts, DeadDeviceTextsReadNowForAnUnknownDeath) {
    mqtt_engine::DeviceState d;
    d.device_id = "pump-2";
    const auto unknown = topics::dead_device_texts(d, topic_now);
    EXPECT_EQ(unknown.title, "pump-2 is dead.");
    // The expected clock text comes from the same formatter as the code under test, so the check
    // does not depend on how the local time is written.
    EXPECT_EQ(unknown.message, "DDEATH at " + mqtt_ui::views::format_clock_ms(topic_now) +
                                   " (0 s ago): the gateway lost the controller. The values below are the last ones published.");
    // Ages are given in whole minutes: 130 s is 2 min and 190 s is 3 min. The two differ on
    // purpose, so that a mix-up of the death time and the last message time would show.
    d.death = std::uint64_t(topic_now - 130'000);
    d.last_message = std::uint64_t(topic_now - 190'000);
    EXPECT_EQ(topics::dead_device_texts(d, topic_now).message,
              "DDEATH at " + mqtt_ui::views::format_clock_ms(topic_now - 130'000) +
                  " (2 min ago): the gateway lost the controller. The values below are the last ones published, 3 min old.");
}

// The window is open on the left and closed on the right: an arrival exactly 30 s old is out, one
// at the current time is in. Three of the four arrivals below count, and 3 / 30 s gives 0.1.
TEST(TopicFacts, RateCountsTheLastThirtySecondsWithTheEndsRight) {
    mqtt_engine::TopicEntry e;
    e.arrivals = {topic_now - 30'000, topic_now - 29'999, topic_now - 10'000, topic_now};  // the first is just outside
    EXPECT_DOUBLE_EQ(topics::recent_rate(e, topic_now), 0.1);
    // An arrival later than the given time must not count. If it did, the rate would be 4 / 30,
    // about 0.13.
    e.arrivals.push_back(topic_now + 1);  // not yet
    EXPECT_DOUBLE_EQ(topics::recent_rate(e, topic_now), 0.1);
    EXPECT_DOUBLE_EQ(topics::recent_rate(mqtt_engine::TopicEntry{}, topic_now), 0.0);
}

// The lag is the payload timestamp less the metric timestamp, here 1500 - 1000 = 500 ms. Each of
// the later cases removes one condition, and the answer then has to be absent rather than zero.
TEST(TopicFacts, GatewayLagOnlyForDdataWithBothTimestampsInOrder) {
    sp::Metric m = sp::Metric::make("temp", sp::datatype::Double, {sp::TypedValue::Double{4.5}});
    m.timestamp = 1000;
    EXPECT_EQ(topics::gateway_lag_ms("spBv1.0/G/DDATA/N/D", spb({m}, 1500)), 500u);
    // Equal timestamps are a real lag of zero, which must stay distinct from having no answer.
    EXPECT_EQ(topics::gateway_lag_ms("spBv1.0/G/DDATA/N/D", spb({m}, 1000)), 0u);
    // In unsigned arithmetic 999 - 1000 would wrap round to a huge number, so the order has to be
    // tested before subtracting.
    EXPECT_FALSE(topics::gateway_lag_ms("spBv1.0/G/DDATA/N/D", spb({m}, 999))) << "a payload older than its metric";
    EXPECT_FALSE(topics::gateway_lag_ms("spBv1.0/G/NDATA/N", spb({m}, 1500))) << "node data";
    EXPECT_FALSE(topics::gateway_lag_ms("spBv1.0/G/DDATA/N/D", spb({m}))) << "no payload timestamp";
    EXPECT_FALSE(topics::gateway_lag_ms("spBv1.0/G/DDATA/N/D", spb({}, 1500))) << "no metric";
    EXPECT_FALSE(topics::gateway_lag_ms("spBv1.0/G/DDATA/N/D", text("\xff\xff"))) << "not Sparkplug B";
}

TEST(TopicFacts, RowsInOrderWithSubscriptionsPropertiesAndTheRetainedCopy) {
    mqtt_engine::ConnState s;
    // Subscriptions are appended to the session in call order, and the rows expected further down
    // follow that order.
    const auto sub = [&](std::string filter, std::optional<std::uint32_t> id) {
        mqtt_engine::SubscriptionItem item;
        item.filter = std::move(filter);
        item.id = id;
        s.subscriptions.push_back(std::move(item));
    };
    sub("plant/#", std::nullopt);
    // This filter does not match the topic, so it must get no row, even though it has an
    // identifier.
    sub("other/#", 2);
    // A shared subscription matches by the part after the share name: "plant/+/temp" fits
    // "plant/line-1/temp". The row still shows the whole filter with its prefix.
    sub("$share/line/plant/+/temp", 3);
    auto e = entry("plant/line-1/temp", text("21.5"), topic_now - 2'000);
    // The total is set apart from the arrivals, of which there is one. The Messages row thus shows
    // 12,345 next to a rate of 1 / 30, which rounds to 0.0/s.
    e.count = 12'345;
    // This flag says that the broker holds a retained copy of the topic, while last->retain
    // belongs to the message itself and is still false. The two together give the "forwarded live
    // with RETAIN 0" comment.
    e.retained = true;
    e.last->qos = 1;
    e.last->properties.push_back(mqtt_core::PayloadFormatIndicator{1});
    e.last->properties.push_back(mqtt_core::ContentType{"text/plain"});
    e.last->properties.push_back(mqtt_core::UserProperty{{"site", "a"}});
    const auto rows = topics::fact_rows(s, e, topic_now);
    std::vector<std::string> captions, values, comments;
    for (const auto& r : rows) {
        captions.push_back(r.caption);
        values.push_back(r.value);
        comments.push_back(r.comment);
    }
    // The second subscription has an empty caption because it continues the group begun by the row
    // above it. The Payload Format Indicator was added first among the properties but gets no row,
    // so Content Type follows Messages directly.
    EXPECT_EQ(captions, (std::vector<std::string>{"Received", "QoS · retain", "Subscriptions", "", "Messages", "Content Type", "User Property"}));
    EXPECT_EQ(values[0], mqtt_ui::views::format_time_ms(topic_now - 2'000));
    EXPECT_EQ(comments[0], " · 2 s ago");
    EXPECT_EQ(values[1], "1 · RETAIN 0");
    EXPECT_EQ(comments[1], " · retained on the broker, forwarded live with RETAIN 0");
    // The value is the identifier, a space and the filter. Without an identifier the space
    // remains, which is why the text starts with one.
    EXPECT_EQ(values[2], " plant/#");
    EXPECT_EQ(rows[2].subscription, std::nullopt);
    EXPECT_EQ(values[3], "3 $share/line/plant/+/temp");
    // The identifier is also kept as a number on the row, so that a click can open that
    // subscription. A row without one has nothing to open.
    EXPECT_EQ(rows[3].subscription, 3u);
    EXPECT_EQ(rows[3].style, Style::Link);
    EXPECT_EQ(values[4], "12,345");
    EXPECT_EQ(comments[4], " · 0.0/s · last 30 s");
    // The comment of a property row is the identifier MQTT 5 assigns to that property.
    EXPECT_EQ(comments[5], " 0x03");
    EXPECT_EQ(comments[6], " 0x26");

    // With the flag set on the message itself, the same topic is now described as the broker's own
    // retained copy instead of a live message.
    e.last->retain = true;
    e.last->properties = {};
    e.last->properties.push_back(mqtt_core::PayloadFormatIndicator{1});
    // With no matching subscription the row does not vanish; it stays with a muted dash. Received,
    // QoS, Subscriptions and Messages make up the four rows expected below.
    s.subscriptions.clear();
    const auto retained = topics::fact_rows(s, e, topic_now);
    ASSERT_EQ(retained.size(), 4u) << "no property row for a Payload Format Indicator alone";
    EXPECT_EQ(retained[1].comment, " · the broker's retained copy");
    EXPECT_EQ(retained[2].value, "—");
    EXPECT_EQ(retained[2].style, Style::Muted);

    // Count and arrivals still hold their values here. The missing last message alone is enough to
    // leave the list empty.
    e.last.reset();
    EXPECT_TRUE(topics::fact_rows(s, e, topic_now).empty());
}

TEST(TopicFacts, SparkplugLookupFindsTheNodeAndDeviceOfMessageTopicsOnly) {
    mqtt_engine::ConnState s;
    // The lookup is compared by address with this reference, so it has to return a pointer to the
    // node stored in the session and not to a copy.
    auto& node = s.sparkplug.nodes[{"G", "N"}];
    node.devices["D"].device_id = "D";
    const auto device = topics::sparkplug_lookup(s, "spBv1.0/G/DDATA/N/D");
    EXPECT_EQ(device.node, &node);
    EXPECT_EQ(device.device, &node.devices["D"]);
    // An unknown device under a known node gives a null device pointer, and the lookup adds no
    // entry for it: the session is only read.
    EXPECT_EQ(topics::sparkplug_lookup(s, "spBv1.0/G/DDATA/N/X").device, nullptr);
    EXPECT_EQ(topics::sparkplug_lookup(s, "spBv1.0/H/NDATA/N").node, nullptr) << "another group";
    // A STATE topic lies in the Sparkplug namespace but names no group or node, so it is not taken
    // for a message topic, just like a plain one.
    EXPECT_FALSE(topics::sparkplug_lookup(s, "spBv1.0/STATE/scada").message);
    EXPECT_FALSE(topics::sparkplug_lookup(s, "plant/x").message);
}

// With two Content Type properties the first one is shown.
TEST(InspectorCaption, PayloadFormatText) {
    auto json = entry("a", text("{}"));
    json.last->properties.push_back(mqtt_core::ContentType{"application/json"});
    json.last->properties.push_back(mqtt_core::ContentType{"text/plain"});
    EXPECT_EQ(topics::payload_format_text(json), "Content Type application/json");
    EXPECT_EQ(topics::payload_format_text(entry("b", text("1"))), "Payload format unspecified") << "MQTT 3.1.1";
    // An entry without a last message must give the fallback text too, so the optional has to be
    // tested before its properties are read.
    mqtt_engine::TopicEntry empty;
    EXPECT_EQ(topics::payload_format_text(empty), "Payload format unspecified");
}

TEST(DrawingPieces, StateTextAndSequenceHighlight) {
    const auto& c = tessel_ui::theme::DARK;
    EXPECT_EQ(spv::state_text(true, true, c).text, "● Online");
    EXPECT_EQ(spv::state_text(true, true, c).sections[0].format.colour, c.good);
    // The second flag matters here once the first is false: it makes the difference between Dead
    // and Offline.
    EXPECT_EQ(spv::state_text(false, true, c).text, "☠ Dead");
    EXPECT_EQ(spv::state_text(false, false, c).text, "Offline");
    mqtt_engine::PacketRecord plain, gap;
    // Just the record that carries gap information is highlighted. The plain one shares the list
    // to show that its neighbour does not colour it.
    gap.seq_gap = mqtt_engine::SeqGapInfo{12, 15, 3};
    const std::vector<const mqtt_engine::PacketRecord*> rows{&plain, &gap};
    EXPECT_FALSE(spv::sequence_row_highlighted(rows, 0));
    EXPECT_TRUE(spv::sequence_row_highlighted(rows, 1));
    // Index 2 is one past the end of the two rows. The answer must be false, without reading the
    // list at that place.
    EXPECT_FALSE(spv::sequence_row_highlighted(rows, 2));
}

// The gap between title and message is the leading space of the second section. Without a title
// the message is the first section, and a space kept there would indent it.
TEST(NoticeBanner, LabelLeavesTheGapOutWithoutATitle) {
    const auto& c = tessel_ui::theme::LIGHT;
    const auto bare = mqtt_ui::views::banner_label({mqtt_ui::views::BannerKind::Info, c.link, "", "message"}, c, 300);
    ASSERT_EQ(bare.sections.size(), 1u);
    EXPECT_EQ(bare.text, "message");
    EXPECT_EQ(bare.sections[0].leading_space, 0);
    const auto titled = mqtt_ui::views::banner_label({mqtt_ui::views::BannerKind::Warning, c.warn, "Title.", "message"}, c, 300);
    ASSERT_EQ(titled.sections.size(), 2u);
    EXPECT_EQ(titled.sections[0].format.font.family, tessel_ui::FontFamily::InterMedium);
    EXPECT_EQ(titled.sections[1].leading_space, 4);
    EXPECT_EQ(titled.sections[1].format.colour, c.text_secondary);
    EXPECT_EQ(mqtt_ui::views::banner_glyph(mqtt_ui::views::BannerKind::Error), "\uE084");
}

TEST(HostPane, TheRulesNote) {
    const auto note = spv::state_rules_note(tessel_ui::theme::DARK);
    EXPECT_EQ(note.text, "STATE is JSON, not protobuf. Edge nodes wait for \"online\": true from their primary host before they publish "
                         "NBIRTH; when it goes false, they disconnect and look for another server.");
    // The middle section switches to the monospaced font, so the sentence is split in three: the
    // text before it, the section itself and the text after.
    ASSERT_EQ(note.sections.size(), 3u);
    EXPECT_EQ(note.sections[1].format.font, tessel_ui::FontId::monospace(12));
}

// The pane's height in a harness frame, drawn in a 380-point column.
float pane_height(tessel_ui::testing::Harness& h, const std::function<void(tessel_ui::Ui&)>& draw) {
    // The draw callback runs inside the frame, so the height is carried out through this captured
    // local and returned once the frame is done.
    float height = 0;
    h.frame([&](tessel_ui::Ui& ui) {
        ui.child(tessel_ui::Rect{{0, 0}, {380, 2000}}, [&](tessel_ui::Ui& pane) {
            pane.vertical([&](tessel_ui::Ui& column) {
                draw(column);
                // Measured after draw, when the column holds its content.
                height = column.min_rect().height();
            });
        });
    });
    return height;
}

TEST(HostPane, PayloadSectionOnlyForAJsonDocument) {
    tessel_ui::testing::Harness h;
    mqtt_engine::ConnState s;
    mqtt_engine::HostState host{1, std::uint64_t(topic_now), true};
    const std::string topic = "spBv1.0/STATE/scada";
    const auto height_with = [&](std::optional<Bytes> payload) {
        // The table is emptied first because emplace leaves an existing key alone; the payload of
        // an earlier call would otherwise stay in place.
        s.topics.clear();
        if (payload) s.topics.emplace(topic, entry(topic, *payload));
        return pane_height(h, [&](tessel_ui::Ui& ui) { spv::state_pane(ui, topic, host, s); });
    };
    // The height without any received message is the baseline. Payloads that are not a JSON
    // document must give exactly this height, so not even a heading may be drawn for them.
    const float none = height_with(std::nullopt);
    EXPECT_GT(none, 100);
    EXPECT_EQ(height_with(text("not json")), none);
    EXPECT_EQ(height_with(text("true")), none) << "a JSON scalar is no document";
    // The margin of 48 points makes sure that real content was added and not merely a small gap.
    EXPECT_GT(height_with(text(R"({"online": true, "timestamp": 1})")), none + 2 * 24);
}

// Holds everything one detail pane is drawn from, across several frames. A test sets selected and
// puts that topic into session.topics before the first frame, since the topic is fetched with
// at(), which throws for a missing key.
struct DetailRig {
    tessel_ui::testing::Harness harness;
    mqtt_engine::shared::State shared;
    mqtt_ui::store::Profile profile;
    mqtt_engine::ConnState session;
    mqtt_ui::views::TopicsViewState state;
    // Actions pile up here over frames and clicks. A test that counts them has to know what was
    // there before, or clear the list first.
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    std::string selected;
    float width = 380;
    mqtt_ui::plugin::PayloadNotation notation = mqtt_ui::plugin::PayloadNotation::Decoded;

    // This id comes back as the connection of the actions the pane emits.
    DetailRig() { profile.id = "line-1"; }
    void draw(tessel_ui::Ui& ui) {
        // The context is made anew in each frame, so a change of safety, notation or width between
        // two frames shows in the next one.
        const mqtt_ui::views::PageContext page{shared, profile, {}, actions, &session, topic_now, notation};
        ui.child(tessel_ui::Rect{{0, 0}, {width, 2000}}, [&](tessel_ui::Ui& pane) {
            topics::topic_detail(pane, page, state, session, session.topics.at(selected), {});
        });
    }
    // The returned function captures this, so it must not outlive the rig.
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) { draw(ui); };
    }
    void frame() { harness.frame(body()); }
    // The pane's height in a frame of its own.
    float height() {
        float height = 0;
        harness.frame([&](tessel_ui::Ui& ui) {
            const mqtt_ui::views::PageContext page{shared, profile, {}, actions, &session, topic_now, notation};
            ui.child(tessel_ui::Rect{{0, 0}, {width, 4000}}, [&](tessel_ui::Ui& pane) {
                pane.vertical([&](tessel_ui::Ui& column) {
                    topics::topic_detail(column, page, state, session, session.topics.at(selected), {});
                    height = column.min_rect().height();
                });
            });
        });
        return height;
    }
    // The position comes from what has been drawn already, so a frame containing the item has to
    // come first. The click then needs the body to draw the pane again while it is handled.
    void click(std::string_view id) { harness.click(harness.rect(id).centre(), body()); }
};

TEST(TopicDetailFrame, RetainedCommandClearsOnlyWhereTheConnectionMayWrite) {
    DetailRig rig;
    rig.selected = "spBv1.0/G/NCMD/N";
    auto e = entry(rig.selected, spb({sp::Metric::make("Node Control/Rebirth", sp::datatype::Boolean, {sp::TypedValue::Boolean{true}})}));
    // Both flags are set: the broker holds a copy of the topic, and that copy is a command.
    e.retained = e.retained_command = true;
    rig.session.topics.emplace(rig.selected, std::move(e));
    rig.profile.safety = mqtt_ui::store::Safety::ReadOnly;
    rig.frame();
    EXPECT_FALSE(rig.harness.item("Clear retained…"));
    rig.profile.safety = mqtt_ui::store::Safety::Live;
    rig.frame();
    ASSERT_TRUE(rig.harness.item("Clear retained…"));
    // Drops whatever the earlier frames emitted, so that the count of one below belongs to the
    // click.
    rig.actions.clear();
    rig.click("Clear retained…");
    ASSERT_EQ(rig.actions.size(), 1u);
    const auto* open = std::get_if<mqtt_ui::plugin::action::PrepareCommand>(&rig.actions[0]);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->conn, "line-1");
    EXPECT_EQ(open->topic, rig.selected);
    // In MQTT a retained publish with an empty payload removes the broker's copy. The action
    // therefore has no payload but must have retain set, and clear marks the purpose.
    EXPECT_FALSE(open->payload);
    EXPECT_EQ(open->qos, 1);
    EXPECT_TRUE(open->retain);
    EXPECT_TRUE(open->clear);
}

TEST(TopicDetailFrame, BannerActionGoesUnderTheTextBelow480) {
    DetailRig rig;
    rig.selected = "spBv1.0/G/NCMD/N";
    auto e = entry(rig.selected, text("x"));
    e.retained = e.retained_command = true;
    rig.session.topics.emplace(rig.selected, std::move(e));
    // 479 and 480 sit on the two sides of the limit: the first still stacks the button, the second
    // is the narrowest width that puts it beside the text.
    rig.width = 479;
    rig.frame();
    const auto stacked = rig.harness.rect("Clear retained…");
    rig.width = 480;
    rig.frame();
    const auto beside = rig.harness.rect("Clear retained…");
    EXPECT_LT(stacked.min.x, 100) << "under the text, from the left";
    EXPECT_GT(beside.max.x, 400) << "at the right";
    // The button beside the text has to be higher up than the stacked one, which comes below the
    // text.
    EXPECT_LT(beside.min.y, stacked.min.y);
}

TEST(TopicDetailFrame, PacketsAndSubscriptionRowsOpenTheirTabs) {
    DetailRig rig;
    rig.selected = "plant/line-1/temp";
    rig.session.topics.emplace(rig.selected, entry(rig.selected, text("21.5")));
    // The first pair spells out its type because the element type of the list is deduced from it;
    // the bare braces of the second could not supply one.
    for (auto [filter, id] : {std::pair<std::string, std::optional<std::uint32_t>>{"plant/#", 7}, {"plant/+/temp", std::nullopt}}) {
        mqtt_engine::SubscriptionItem item;
        item.filter = filter;
        item.id = id;
        rig.session.subscriptions.push_back(item);
    }
    rig.frame();
    // The item's name has the identifier between two spaces, so a subscription without one leaves
    // both spaces together.
    ASSERT_TRUE(rig.harness.item("subscription  plant/+/temp"));
    rig.click("Packets on this topic");
    rig.click("subscription 7 plant/#");
    // This click must add no action. The other two come before it, so they keep the places 0 and 1
    // that are checked below.
    rig.click("subscription  plant/+/temp");
    ASSERT_EQ(rig.actions.size(), 2u) << "a subscription without an id opens nothing";
    const auto* packets = std::get_if<mqtt_ui::plugin::action::Open>(&rig.actions[0]);
    ASSERT_TRUE(packets);
    EXPECT_EQ(packets->tab, mqtt_ui::plugin::WorkspaceTab::Packets);
    EXPECT_EQ(packets->focus->text, rig.selected);
    const auto* subs = std::get_if<mqtt_ui::plugin::action::Open>(&rig.actions[1]);
    ASSERT_TRUE(subs);
    EXPECT_EQ(subs->tab, mqtt_ui::plugin::WorkspaceTab::Subs);
    EXPECT_EQ(subs->focus, (mqtt_ui::plugin::TabFocus{mqtt_ui::plugin::FocusKind::Subscription, 7, {}}));
}

TEST(TopicDetailFrame, NothingReceivedYetDrawsNoFacts) {
    DetailRig rig;
    rig.selected = "plant/quiet";
    mqtt_engine::TopicEntry e;
    e.topic = rig.selected;
    rig.session.topics.emplace(rig.selected, e);
    mqtt_engine::SubscriptionItem item;
    item.filter = "plant/#";
    item.id = 1;
    rig.session.subscriptions.push_back(item);
    rig.frame();
    EXPECT_TRUE(rig.harness.item("Packets on this topic"));
    // The subscription matches the topic and has an identifier, but its row is one of the facts,
    // and those need a message. The button for the packets does not.
    EXPECT_FALSE(rig.harness.item("subscription 1 plant/#"));
}

// The pane keeps what it worked out of a payload across frames; a new message on the same topic
// must be read afresh, also when it has the size of the one before and the topic table reuses its
// buffer. Each message is drawn by a pane that saw the earlier ones and by a fresh one: a kept
// reading of the earlier payload gives the earlier body (a text box of other lines, a note, a tree).
TEST(TopicDetailFrame, ANewMessageOnTheSameTopicIsReadAfresh) {
    // Brings each message to 48 bytes, so that neither size nor capacity tells them apart. The
    // strings given must be shorter than that, as resize would cut a longer one.
    const auto padded = [](std::string s) {
        s.resize(48, ' ');
        return text(s);
    };
    const Bytes messages[] = {padded("one\ntwo\nthree\nfour\nfive"), padded("\xff\xfe not UTF-8"),
                              padded(R"({"a": 1, "b": 2, "c": 3})")};
    // Both notations are run because the body is drawn differently in each, and a stale reading
    // could survive in one of them alone.
    for (const mqtt_ui::plugin::PayloadNotation view : {mqtt_ui::plugin::PayloadNotation::Decoded, mqtt_ui::plugin::PayloadNotation::Text}) {
        DetailRig kept;
        kept.selected = "plant/line-1/label";
        kept.notation = view;
        kept.session.topics.emplace(kept.selected, entry(kept.selected, messages[0]));
        // The reference stays good through the loop because nothing is inserted into or removed
        // from this rig's topics after this point.
        mqtt_engine::LastMessage& last = *kept.session.topics.at(kept.selected).last;
        const std::uint8_t* buffer = last.payload.data();
        std::vector<float> heights;
        for (std::size_t i = 0; i < std::size(messages); ++i) {
            if (i > 0) {
                // Assigning a vector of the same size reuses the storage it has, so the data
                // pointer does not change. The assertion below checks this, since with a new
                // buffer the test would miss the hard case.
                last.payload = messages[i];
                // The sequence number, the time and the count move on as they would for a new
                // message. They are what is left to tell it from the one before, apart from the
                // bytes.
                last.seq = i;
                last.time_ms += 1'000;
                kept.session.topics.at(kept.selected).count += 1;
            }
            ASSERT_EQ(last.payload.data(), buffer) << "the same buffer, refilled";
            kept.height();  // a second frame of the same message reads what the first kept
            DetailRig fresh;
            fresh.selected = kept.selected;
            fresh.notation = view;
            // The fresh rig gets a copy of the very same entry but has an empty view state, so its
            // height is the correct answer for this message.
            fresh.session.topics.emplace(fresh.selected, kept.session.topics.at(kept.selected));
            const float expected = fresh.height();
            EXPECT_EQ(kept.height(), expected) << "view " << int(view) << ", message " << i;
            heights.push_back(expected);
        }
        // The three heights must differ in pairs. If two were equal, a reading kept from the
        // earlier message would give the expected height and the comparison above would prove
        // nothing.
        EXPECT_NE(heights[0], heights[1]) << "view " << int(view);
        EXPECT_NE(heights[1], heights[2]) << "view " << int(view);
        EXPECT_NE(heights[0], heights[2]) << "view " << int(view);
    }
}

TEST(DrawingPieces, ShowSetsItsFlagOnlyInTheFrameOfTheClick) {
    tessel_ui::testing::Harness h;
    bool flag = false;
    std::vector<bool> seen;
    const auto draw = [&](tessel_ui::Ui& ui) {
        // The flag is reset before each draw, so a true recorded below was set by show_cell in
        // that same frame and is not left over.
        flag = false;
        spv::show_cell(flag, ui);
        seen.push_back(flag);
    };
    h.frame(draw);
    h.click(h.rect("Show").centre(), draw);
    h.frame(draw);
    EXPECT_FALSE(seen.front());
    // The click may take more than one frame, so the test asks whether some frame saw the flag and
    // not which one.
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), true) != seen.end());
    EXPECT_FALSE(seen.back()) << "the frame after the click";
}

}  // namespace
