// The rebirth dialog's rules: when "Send NCMD" is allowed, what the preview encodes, how the
// progress list reads the node's answer against the time of the command (times are set by hand),
// and for which nodes the drawn dialog warns that nobody will answer.
#include <mqtt_ui/proto/address_candidates.hpp>
#include <mqtt_ui/sparkplug/rebirth_dialog.hpp>
#include <mqtt_ui/topic_maps/reading.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

namespace dialogs = mqtt_ui::dialogs;
using mqtt_ui::publish::OutcomeLine;
using mqtt_ui::sparkplug::RebirthDialog;

// Births, deaths and echoes are written as offsets from this time, so expected texts can be
// checked by subtraction: a birth at S + 150 reads "150 ms after the command".
constexpr std::int64_t S = 1'700'000'000'000;  // the command's frame time

// Holds a dialog whose command is already out and a session whose state the tests set by hand.
// Nothing moves by itself: a change to the session reaches the dialog's lines and its finished
// flag only when at() runs the tracker.
struct RebirthRig {
    mqtt_engine::ConnState session;
    mqtt_ui::sparkplug::RebirthDialog dialog;

    RebirthRig() {
        session.status.value = mqtt_engine::SessionStatus::Up{};
        dialog.conn = "bench";
        dialog.group = "Plant";
        dialog.node = "edge-1";
        dialog.sent = true;
        // This number ties the dialog to its entry in the session's request list, so sent() and
        // the refusal test have to use 3 as well.
        dialog.request = 3;
        dialog.sent_at = S;
    }
    // Reports the request as sent by adding it to the session. Until this is called the list has
    // no entry for request 3, which the dialog shows as still pending.
    void sent() {
        mqtt_engine::PublishRequest r;
        r.request = 3;
        r.status = mqtt_engine::RequestStage::Sent;
        session.requests.push_back(r);
    }
    // The first call creates the node, because the lookup inserts a missing key. A test that never
    // calls it therefore runs with a node unknown to the session. The key has to match the
    // dialog's group and node.
    mqtt_engine::EdgeNodeState& node() { return session.sparkplug.nodes[{"Plant", "edge-1"}]; }
    // Stores a fresh state under the id, replacing an earlier one, so a second call with a new
    // birth plays a later DBIRTH. Without a birth the device is known but was never announced.
    void device(std::string id, std::optional<std::int64_t> birth) {
        mqtt_engine::DeviceState d;
        d.device_id = id;
        if (birth) d.birth = static_cast<mqtt_engine::Time>(*birth);
        node().devices[id] = d;
    }
    // The lines' texts and states at `ms` after the command.
    std::vector<std::pair<std::string, std::uint8_t>> at(std::int64_t ms) {
        // The tracker works on the same dialog at each call, so what it settled earlier is still
        // there later. Tests therefore call at() with rising times.
        mqtt_ui::sparkplug::track_rebirth(dialog, session, S + ms);
        std::vector<std::pair<std::string, std::uint8_t>> out;
        for (const mqtt_ui::publish::OutcomeLine& l : dialog.lines) out.emplace_back(l.text, l.state);
        return out;
    }
};

const std::string sent_line = "NCMD sent · QoS 0, so MQTT acknowledges nothing";

// Covers both states before anything is sent: no entry for the request yet, then an entry whose
// status holds an error text instead of a stage.
TEST(RebirthProgress, WaitingForTheSessionAndARefusal) {
    RebirthRig r;
    EXPECT_EQ(r.at(10), (std::vector<std::pair<std::string, std::uint8_t>>{{"NCMD Node Control/Rebirth…", mqtt_ui::publish::OutcomeLine::pending}}));
    EXPECT_FALSE(r.dialog.finished);
    mqtt_engine::PublishRequest refused;
    refused.request = 3;
    refused.status = std::string("the session is not connected");
    r.session.requests.push_back(refused);
    // The refusal takes the place of the pending line instead of following it, and it ends the
    // dialog at once without waiting for any time limit.
    EXPECT_EQ(r.at(20), (std::vector<std::pair<std::string, std::uint8_t>>{{"Not sent: the session is not connected", mqtt_ui::publish::OutcomeLine::failed}}));
    EXPECT_TRUE(r.dialog.finished);
}

// node() is never called here, so the session has no record of edge-1 that could show an answer.
// The dialog then settles without a failure line once more than 3000 ms have passed.
TEST(RebirthProgress, AnUnknownNodeSettlesAt3001Ms) {
    RebirthRig r;
    r.sent();
    // The echo is stamped 12 ms after the command, which is the number the sent line gains as its
    // suffix.
    r.session.requests.back().echo = mqtt_engine::RequestEcho{{}, static_cast<std::uint64_t>(S + 12), 1, false, true};
    EXPECT_EQ(r.at(3'000).front().first, sent_line + "; seen again 12 ms later");
    EXPECT_FALSE(r.dialog.finished);
    r.at(3'001);
    EXPECT_TRUE(r.dialog.finished);
    // Still only the sent line: for an unknown node a missing NBIRTH is not reported as a failure.
    EXPECT_EQ(r.dialog.lines.size(), 1u);
}

// A node the session already knows gets 4000 ms rather than 3000, and its silence is then
// reported. The limit is exclusive: 4000 ms still waits and 4001 ms fails.
TEST(RebirthProgress, NoNbirthSinceTheCommandFailsAfter4000Ms) {
    RebirthRig r;
    r.sent();
    r.node().birth = static_cast<mqtt_engine::Time>(S - 1);  // an older birth answers nothing
    r.node().bd_seq = 4;
    EXPECT_EQ(r.at(4'000).size(), 1u);
    EXPECT_FALSE(r.dialog.finished);
    const auto lines = r.at(4'001);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (std::pair<std::string, std::uint8_t>{"No NBIRTH: the edge node did not answer", mqtt_ui::publish::OutcomeLine::failed}));
    EXPECT_TRUE(r.dialog.finished);
}

// The wait for devices counts from the birth, not from the command. With a birth at 150 ms the
// limit is 150 + 800 = 950 ms, which still waits; 951 ms settles even though no device is known.
TEST(RebirthProgress, ANodeWithoutDevicesSettles801MsAfterItsBirth) {
    RebirthRig r;
    r.sent();
    r.node().birth = static_cast<mqtt_engine::Time>(S + 150);
    // Three empty metrics are enough, since the line only counts them.
    r.node().metrics.resize(3);
    EXPECT_EQ(r.at(950)[1].first, "NBIRTH seq 0 · bdSeq ? · 3 metrics, 150 ms after the command") << "no bdSeq known";
    EXPECT_FALSE(r.dialog.finished) << "800 ms after the birth";
    EXPECT_EQ(r.at(951).size(), 2u);
    EXPECT_TRUE(r.dialog.finished);
}

// One device answers, one has only an old birth and one has none. The node's birth at 100 ms puts
// the limit at 900 ms, and up to then the missing devices are not mentioned.
TEST(RebirthProgress, DevicesGet800MsToFollowTheirNode) {
    RebirthRig r;
    r.sent();
    r.node().birth = static_cast<mqtt_engine::Time>(S + 100);
    r.node().bd_seq = 7;
    r.device("dev-a", S + 120);
    r.device("dev-b", S - 5'000);  // born before the command: still missing
    r.device("dev-c", std::nullopt);
    auto lines = r.at(900);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].first, "NBIRTH seq 0 · bdSeq 7 · 0 metrics, 100 ms after the command");
    EXPECT_EQ(lines[2].first, "DBIRTH × 1 (dev-a) · names and aliases again");
    EXPECT_FALSE(r.dialog.finished);
    // 901 - 100 = 801 ms after the birth, so the wait is over. The failure line names both missing
    // devices and ends in "them"; with a single device left, further down, it ends in "it".
    lines = r.at(901);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], (std::pair<std::string, std::uint8_t>{"dev-b, dev-c sent no DBIRTH: the edge node still cannot reach them",
                                                              mqtt_ui::publish::OutcomeLine::failed}));
    EXPECT_TRUE(r.dialog.finished);

    r.device("dev-b", S + 950);  // a late DBIRTH still joins the line; the dialog stays settled
    lines = r.at(1'000);
    EXPECT_EQ(lines[2].first, "DBIRTH × 2 (dev-a, dev-b) · names and aliases again");
    EXPECT_EQ(lines[3].first, "dev-c sent no DBIRTH: the edge node still cannot reach it");
    EXPECT_TRUE(r.dialog.finished);
}

// Steps through the conditions for sending one at a time. A default profile needs no typed
// confirmation, while a live one needs the node id in the confirm field.
TEST(RebirthDialog, SendingWaitsForAnUpSessionAndOnALivePlantForTheNodeId) {
    RebirthRig r;
    r.dialog.sent = false;
    mqtt_ui::store::Profile bench;
    EXPECT_TRUE(mqtt_ui::sparkplug::can_send_rebirth(r.dialog, bench, &r.session));
    EXPECT_FALSE(mqtt_ui::sparkplug::can_send_rebirth(r.dialog, bench, nullptr));
    mqtt_ui::store::Profile live;
    live.safety = mqtt_ui::store::Safety::Live;
    EXPECT_FALSE(mqtt_ui::sparkplug::can_send_rebirth(r.dialog, live, &r.session));
    // The trailing space is enough to refuse: the typed text is compared as it stands, without
    // trimming.
    r.dialog.confirm = "edge-1 ";
    EXPECT_FALSE(mqtt_ui::sparkplug::can_send_rebirth(r.dialog, live, &r.session));
    r.dialog.confirm = "edge-1";
    EXPECT_TRUE(mqtt_ui::sparkplug::can_send_rebirth(r.dialog, live, &r.session));
    // The session is up and the confirmation is right at this point, so the sent flag alone causes
    // the refusal.
    r.dialog.sent = true;
    EXPECT_FALSE(mqtt_ui::sparkplug::can_send_rebirth(r.dialog, live, &r.session)) << "one NCMD per dialog";
}

// Decodes the preview again instead of comparing bytes, so the test pins what a receiver would
// read: topic, QoS, retain flag and the single metric.
TEST(RebirthDialog, ThePreviewIsTheNcmdInTheProfilesVersion) {
    mqtt_ui::sparkplug::RebirthDialog d;
    d.group = "Plant";
    d.node = "edge-1";
    mqtt_ui::store::Profile v5, v311;
    // 4 is the protocol level that MQTT 3.1.1 puts in its CONNECT packet; the profile left at its
    // default gives MQTT 5.
    v311.version = 4;
    const auto five = mqtt_ui::sparkplug::preview_rebirth(d, v5, 1'234);
    const auto three = mqtt_ui::sparkplug::preview_rebirth(d, v311, 1'234);
    EXPECT_EQ(five.topic, "spBv1.0/Plant/NCMD/edge-1");
    // An empty property list in an MQTT 5 PUBLISH is still announced by a length of zero, which
    // takes one byte. Topic and payload are the same in both packets, so that byte is the whole
    // difference.
    EXPECT_EQ(five.packet.size(), three.packet.size() + 1) << "MQTT 5 adds the property length";
    const auto decoded = mqtt_core::decode_packet(five.packet, mqtt_core::DecodeOptions{});
    ASSERT_TRUE(decoded);
    const auto& publish = std::get<mqtt_core::Publish>(decoded->packet);
    EXPECT_EQ(publish.qos, mqtt_core::QoS::AtMostOnce);
    EXPECT_FALSE(publish.retain);
    const auto payload = mqtt_core::sparkplug::pb::decode_payload(publish.payload);
    ASSERT_TRUE(payload);
    ASSERT_EQ(payload->metrics.size(), 1u);
    EXPECT_EQ(payload->metrics[0].name, "Node Control/Rebirth");
    EXPECT_EQ(payload->metrics[0].value, mqtt_core::sparkplug::MetricValue(mqtt_core::sparkplug::BooleanValue{true}));
    // Without a node state there is no bdSeq to quote, so the text shows a question mark.
    EXPECT_EQ(mqtt_ui::sparkplug::rebirth_expectation(d, nullptr),
              "edge-1 publishes NBIRTH with seq 0 and the same bdSeq ?, then a DBIRTH per device it can reach");
}

TEST(RebirthDialogFrame, TheDeadNoteNeedsABirthOrADeathSeen) {
    // Each row sets the times and the born flag by hand, and `note` is the expected result. The
    // last row is the telling one: the node is not born, yet without any birth or death seen the
    // warning stays away.
    const struct {
        const char* name;
        std::optional<std::int64_t> birth, death;
        bool born;
        bool note;
    } cases[] = {
        {"born", S - 5'000, std::nullopt, true, false},
        {"born again after a death", S - 5'000, S - 9'000, true, false},
        {"dead after its birth", S - 9'000, S - 5'000, false, true},
        {"a death seen, no birth", std::nullopt, S - 5'000, false, true},
        {"never born: only its data was seen", std::nullopt, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RebirthRig r;
        r.dialog.sent = false;
        auto& node = r.node();
        node.born = c.born;
        if (c.birth) node.birth = static_cast<mqtt_engine::Time>(*c.birth);
        if (c.death) node.death = static_cast<mqtt_engine::Time>(*c.death);
        tessel_ui::testing::Harness h;
        const mqtt_ui::store::Profile bench;
        const auto draw = [&](tessel_ui::Ui& ui) { mqtt_ui::sparkplug::show_rebirth(ui.ctx(), r.dialog, bench, &r.session, S, 1); };
        h.frame(draw);
        h.frame(draw);
        std::string text;
        // Joining the lines lets a sentence wrapped over several lines be found as one string. The
        // harness returns the words without spaces, hence the search for "edge-1isdead:" below.
        for (const std::string& line : h.text_lines_in(tessel_ui::Rect({0, 0}, {4000, 4000}))) text += line;
        // Without this check the rows that expect no note would also pass if the dialog drew
        // nothing at all.
        ASSERT_NE(text.find("NCMD"), std::string::npos) << "the dialog is drawn: " << text;
        EXPECT_EQ(text.find("edge-1isdead:") != std::string::npos, c.note) << text;
    }
}

TEST(AddressCandidates, SparkplugMetricsThenJsonMembersWithTheirTagNames) {
    EXPECT_EQ(mqtt_ui::proto::tag_name("Line 1 / Temp"), "line_1_temp");
    EXPECT_EQ(mqtt_ui::proto::tag_name("--Flow--"), "flow");
    EXPECT_EQ(mqtt_ui::proto::tag_name("Ölstand"), "lstand");

    mqtt_engine::ConnState c;
    EXPECT_TRUE(mqtt_ui::proto::address_candidates("bench", c).empty());
    auto& node = c.sparkplug.nodes[{"G", "Line-1"}];
    node.metrics.push_back({});
    node.metrics.back().name = "Temp/Inlet";
    auto& device = node.devices["Pump 2"];
    device.metrics.push_back({});
    device.metrics.back().name = "rpm";
    mqtt_engine::TopicEntry oven;
    oven.topic = "plant/line1/oven";
    // Only the number and the boolean can become addresses. The string and the nested object are
    // passed over, so this topic adds two candidates.
    const std::string json = R"({"t": 21.5, "ok": true, "name": "x", "nested": {"a": 1}})";
    oven.last = mqtt_engine::LastMessage{};
    oven.last->payload.assign(json.begin(), json.end());
    c.topics.emplace(oven.topic, oven);
    // The copy has the same shape, but its payload is replaced below by an object with the single
    // member t.
    mqtt_engine::TopicEntry slash = oven;
    slash.topic = "plant/";
    slash.last->payload.assign({'{', '"', 't', '"', ':', '1', '}'});
    c.topics.emplace(slash.topic, slash);

    const auto list = mqtt_ui::proto::address_candidates("bench", c);
    // One node metric, one device metric, one member under "plant/" and two under the oven topic
    // make five. The Sparkplug metrics come first.
    ASSERT_EQ(list.size(), 5u);
    // A Sparkplug candidate carries the metric's name and no path, while a JSON one, as in
    // list[3], carries a path and no metric name. The tag keeps a dot between its two parts, and
    // the slash inside the metric name becomes an underscore.
    EXPECT_EQ(list[0], (mqtt_ui::proto::AddressCandidate{"bench", "line_1.temp_inlet", "", "Sparkplug metric of Line-1",
                                                  "spBv1.0/G/NDATA/Line-1", "Temp/Inlet", std::nullopt}));
    EXPECT_EQ(list[1].tag, "pump_2.rpm");
    EXPECT_EQ(list[1].topic, "spBv1.0/G/DDATA/Line-1/Pump 2");
    EXPECT_EQ(list[2].tag, ".t") << "a topic ending in / has an empty last level";
    EXPECT_EQ(list[3], (mqtt_ui::proto::AddressCandidate{"bench", "oven.ok", "", "JSON · plant/line1/oven", "plant/line1/oven",
                                                  std::nullopt, "$.ok"}));
    EXPECT_EQ(list[4].path, "$.t");
    EXPECT_EQ(mqtt_ui::proto::plain_candidate("bench", "plant/Flow Rate").tag, "flow_rate");
}

// A member whose name holds a dot (gateways often key by dotted tag paths) is offered with a path
// that reads it back.
TEST(AddressCandidates, AMemberNameWithADotIsReadBackByItsPath) {
    mqtt_engine::ConnState c;
    mqtt_engine::TopicEntry gw;
    gw.topic = "site/gw1";
    // Two names contain dots, which a path would normally read as steps into nested objects. The
    // third contains brackets and gets no candidate, so two of the three members remain.
    const std::string json = R"({"PLC1.Temp": 21.5, "Line.2.Flow": 3.5, "a[0]": 1})";
    gw.last = mqtt_engine::LastMessage{};
    gw.last->payload.assign(json.begin(), json.end());
    gw.last->time_ms = 1'000;
    c.topics.emplace(gw.topic, gw);
    const auto list = mqtt_ui::proto::address_candidates("bench", c);
    ASSERT_EQ(list.size(), 2u) << "a name no path can hold is left out";
    for (const auto& [name, value] : {std::pair{"PLC1.Temp", 21.5}, std::pair{"Line.2.Flow", 3.5}}) {
        // Looks the candidate up by the end of its tag, because the part before it comes from the
        // topic.
        const auto found = std::ranges::find_if(list, [&](const auto& a) { return a.tag.ends_with(mqtt_ui::proto::tag_name(name)); });
        ASSERT_NE(found, list.end()) << name;
        ASSERT_TRUE(found->path) << name;
        // The message is stamped 1000 and read at 2000. The never-stale limit keeps its age out of
        // the result, so only the path decides whether a value comes back.
        const auto read = mqtt_ui::topic_maps::diagnose_entry(c.topics, gw.topic, *found->path, 2'000,
                                                            mqtt_ui::topic_maps::never_stale_ms);
        ASSERT_TRUE(read.value) << *found->path << ": " << read.problem.value_or("");
        // Exact comparison of doubles works here because 21.5 and 3.5 have exact binary forms.
        EXPECT_EQ(std::get<double>(*read.value), value) << *found->path;
    }
}

}  // namespace
