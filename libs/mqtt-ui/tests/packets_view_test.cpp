// The packets view and the recording view: row texts, filters and counts as tables, the
// inspector's notes for fixture packets, the export file, the hold-last resampling, the recording
// page on a folder written by the engine's recording writer, frames of a connection's Packets tab
// against the bench broker, and what the view keeps when a reconnect numbers the packets anew.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/proto/connection_states.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/packets/inspector_text.hpp>
#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/packets/inspector.hpp>
#include <mqtt_ui/packets/rows.hpp>
#include <mqtt_ui/packets/page.hpp>
#include <mqtt_ui/recordings/page.hpp>
#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/sparkplug/page.hpp>

#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_engine/recording/writer.hpp>
#include <mqtt_engine_testing/broker_fixture.hpp>
#include <mqtt_engine_testing/wire_fixture.hpp>

#include <mqtt_core/encode.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include "engine_wait.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using mqtt_engine::PacketRecord;
namespace views = mqtt_ui::views;
namespace pk = mqtt_ui::packets;
namespace packets = mqtt_ui::packets;
namespace rv = mqtt_ui::recordings;
const tessel_ui::theme::Colours& C = tessel_ui::theme::DARK;

// Builds the log entry that the engine would have made for a packet: real wire bytes plus the
// fields the views read without decoding. Only a PUBLISH fills topic, QoS, retain and dup. The
// code, the attention flag, the Sparkplug type and the links keep their defaults, so a test that
// needs them sets them on the result. The encoder's result is unwrapped unchecked, so the packet
// must be one that can be encoded.
PacketRecord record(const mqtt_core::Packet& p, std::uint64_t seq, bool outbound, mqtt_core::Version v = mqtt_core::Version::V5) {
    PacketRecord r;
    r.bytes = *mqtt_core::encode_packet(p, v);
    r.packet_type = mqtt_core::packet_type(p);
    r.seq = seq;
    r.outbound = outbound;
    r.mqtt5 = v == mqtt_core::Version::V5;
    // Ten milliseconds lie between neighbouring numbers, so packet 1 is at 1,000,010 ms and packet
    // 2 at 1,000,020 ms. Times rise with the sequence number unless a test overwrites them.
    r.time_ms = 1'000'000 + seq * 10;
    if (const auto* pub = std::get_if<mqtt_core::Publish>(&p)) {
        r.topic = pub->topic;
        r.qos = static_cast<std::uint8_t>(pub->qos);
        r.retain = pub->retain;
        r.dup = pub->dup;
        // A QoS 0 PUBLISH has no packet identifier on the wire, so the record's field stays unset
        // instead of holding 0.
        if (pub->qos != mqtt_core::QoS::AtMostOnce) r.packet_id = pub->pid;
    }
    return r;
}

// The payload is the two characters 42. With QoS 1 or 2 the caller also has to pass a packet
// identifier other than 0, as MQTT demands; the default of 0 fits QoS 0 only.
mqtt_core::Publish publish(std::string topic, mqtt_core::QoS qos = mqtt_core::QoS::AtMostOnce, std::uint16_t pid = 0) {
    mqtt_core::Publish p;
    p.topic = std::move(topic);
    p.qos = qos;
    p.pid = pid;
    p.payload = {'4', '2'};
    return p;
}

// Wraps records as the session the packets page draws. They must come oldest first, because the
// last one gives `last_seq`; an empty list gives 0. The revision starts at 1, and a test that
// changes the log afterwards raises it so that the visible list is built again.
packets::PacketSession session_of(std::vector<PacketRecord> packets) {
    packets::PacketSession s;
    s.conn_id = "plant/line:1";
    for (auto& p : packets) s.packets.push_back(std::move(p));
    s.last_seq = s.packets.empty() ? 0 : s.packets.back().seq;
    s.revision = 1;
    return s;
}

TEST(MqttViewTexts, FloatsTopicsSizesAndDurations) {
    struct Case {
        double x;
        bool f32;
        const char* text;
    };
    // The table fixes where the notation changes: 0.001 and 9999999 are still written out, while
    // 0.0001 and 12345678 take an exponent with four decimals. The flag marks a value that was a
    // 32-bit float: 0.1f widened to double is about 0.100000001, and it has to read 0.1 all the
    // same.
    for (const Case& c : {Case{0, false, "0.0"}, {12, false, "12.0"}, {0.5, false, "0.5"}, {12345678, false, "1.2346e7"},
                          {0.0001, false, "1.0000e-4"}, {0.001, false, "0.001"}, {9999999, false, "9999999.0"},
                          {double(0.1f), true, "0.1"}, {-2.5e-9, false, "-2.5000e-9"}, {1.0 / 0.0, false, "inf"}})
        EXPECT_EQ(mqtt_ui::views::format_float(c.x, c.f32), c.text) << c.x;
    // Up to three levels stay whole. From four on, the last three follow an ellipsis, so a/b/c/d/e
    // loses a and b.
    EXPECT_EQ(views::short_topic("a/b/c"), "a/b/c");
    EXPECT_EQ(views::short_topic("spBv1.0/plant/NDATA/edge-1"), "…/plant/NDATA/edge-1");
    EXPECT_EQ(views::short_topic("a/b/c/d/e"), "…/c/d/e");
    // The last level has a section of its own in the medium font. For "a/" that level is the empty
    // text after the slash, and its section must exist although it covers no characters.
    const auto job = views::topic_job({}, "a/", C.text, C.text_muted);
    ASSERT_EQ(job.sections.size(), 3u);
    EXPECT_EQ(job.sections[2].begin, job.sections[2].end) << "a trailing slash gives an empty last level";
    EXPECT_EQ(job.sections[2].format.font.family, tessel_ui::FontFamily::MonoMedium);
    // The unit changes at 1024: 1023 is still given in bytes, and 1536 / 1024 gives 1.5 KB.
    EXPECT_EQ(views::byte_size_text(1023), "1023 B");
    EXPECT_EQ(views::byte_size_text(1536), "1.5 KB");
    EXPECT_EQ(views::duration_text(12'000), "12 s");
    // 7,530,000 ms are 2 h 5 min 30 s. From hours on the seconds are dropped and the minutes are
    // padded to two digits.
    EXPECT_EQ(views::duration_text(7'530'000), "2 h 05 min");
}

TEST(MqttViewTexts, ClockTimesInTheLocalZone) {
    // The old zone is copied into a string before it is changed, because the pointer from `getenv`
    // may no longer be valid after `setenv`. The null check is kept for the end, where an unset
    // variable is restored differently from an empty one.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "CET-1", 1);
    ::tzset();
    // In a POSIX zone string the sign is reversed, so CET-1 lies one hour east of UTC, and without
    // a summer rule the expected texts hold on any date. Time 0 is therefore one o'clock.
    EXPECT_EQ(mqtt_ui::views::format_time_ms(0), "01:00:00.000");
    // A time before 1970 has to be rounded down to the second: -1 ms is second -1 plus 999 ms.
    // Rounding towards zero would give second 0 and a negative millisecond part.
    EXPECT_EQ(mqtt_ui::views::format_time_ms(-1), "00:59:59.999");
    // 3,723,125 ms are 1 h 2 min 3.125 s, and the zone adds one hour.
    EXPECT_EQ(mqtt_ui::views::format_time_ms(3'723'125), "02:02:03.125");
    // The zone belongs to the whole process, so tests that run later in the same binary would see
    // CET if it were not put back.
    if (old) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

// One state object goes through the phases of a connection, so each step also carries what the
// earlier ones left in it. A null state stands for a connection that the engine has no entry for.
TEST(MqttViewTexts, TheBannerOfAConnectionThatIsNotUp) {
    EXPECT_EQ(views::banner_text("Plant", "mqtt://p:1883", nullptr).body, "Connect it from its menu in the explorer.");
    mqtt_engine::ConnState e;
    e.status.value = mqtt_engine::SessionStatus::Connecting{};
    EXPECT_EQ(views::banner_text("Plant", "mqtt://p:1883", &e).title, "Connecting to Plant…");
    e.status.value = mqtt_engine::SessionStatus::Reconnecting{3, 0};
    // The reconnecting banner explains itself with the last DISCONNECT: the code in hex, its text,
    // and then the attempt number taken from the status, here 3.
    e.last_disconnect = mqtt_engine::LastDisconnect{0x8e, "Session taken over", std::nullopt, 0};
    const auto again = views::banner_text("Plant", "", &e);
    EXPECT_EQ(again.title, "Plant is reconnecting");
    EXPECT_TRUE(again.body.starts_with("The broker sent DISCONNECT 0x8E Session taken over. Halvex reconnects with the same "
                                       "client identifier (attempt 3);"))
        << again.body;
    e.status.value = mqtt_engine::SessionStatus::Failed{};
    // The DISCONNECT from the step before is still in the state. In the failed state the banner
    // shows the failure's own message and not that older reason.
    e.last_failure = mqtt_engine::Failure{"connection refused", 0, mqtt_engine::FailureKind::Lost, 0, true};
    EXPECT_EQ(views::banner_text("Plant", "", &e).body, "connection refused");
}

// Six packets cover the classes once: four PUBLISHes, one acknowledgement and one ping, which
// counts as a session packet. Each table row sets the filter fields and names the sequence numbers
// that must remain.
TEST(PacketFilters, KindProblemsPauseAndTopicAsATable) {
    PacketRecord a = record(publish("plant/line1/temp"), 1, false);
    PacketRecord b = record(publish("plant/line1"), 2, false);
    PacketRecord c = record(mqtt_core::PubAck{{7, 0, {}}}, 3, true);
    c.packet_type = 4;
    PacketRecord d = record(mqtt_core::PingReq{}, 4, true);
    PacketRecord e = record(publish("plant/line1/a/b"), 5, false);
    // This is the only record marked for attention, so it alone survives the problems filter.
    e.attention = true;
    // A PUBLISH whose topic is not known at all, which differs from one with an empty topic text.
    // It matches the empty topic filter together with the PUBACK and the ping.
    PacketRecord f = record(publish(""), 6, false);
    f.topic.reset();
    const packets::PacketSession s = session_of({a, b, c, d, e, f});
    using packets::PacketClass;
    struct Case {
        PacketClass kind;
        bool problems;
        std::uint64_t paused;     // 0: following
        const char* topic;        // nullptr: no topic filter
        std::vector<std::uint64_t> seqs;  // newest first
        bool prefix = false;      // the topic filter takes the topics that begin with it
    };
    // The topic rows separate three things. "plant/line1/" as an exact topic matches nothing,
    // since no packet has that topic. As a prefix it takes plant/line1/temp and plant/line1/a/b
    // but not plant/line1 itself. An empty filter text is a filter too: it selects the packets
    // without a topic, 6, 4 and 3, whereas no filter leaves all six.
    const std::vector<Case> cases{
        {PacketClass::All, false, 0, nullptr, {6, 5, 4, 3, 2, 1}},
        {PacketClass::Publish, false, 0, nullptr, {6, 5, 2, 1}},
        {PacketClass::Acknowledgement, false, 0, nullptr, {3}},
        {PacketClass::Session, false, 0, nullptr, {4}},
        {PacketClass::All, true, 0, nullptr, {5}},
        {PacketClass::Acknowledgement, true, 0, nullptr, {}},
        {PacketClass::All, false, 3, nullptr, {3, 2, 1}},
        {PacketClass::All, false, 0, "plant/line1/", {5, 1}, true},
        {PacketClass::All, false, 0, "plant/line1/", {}},
        {PacketClass::All, false, 0, "plant/line1", {2}},
        {PacketClass::All, false, 0, "plant/line1", {5, 2, 1}, true},
        {PacketClass::All, false, 0, "", {6, 4, 3}},
    };
    for (const Case& k : cases) {
        packets::PacketFilter filter;
        filter.kind = k.kind;
        filter.problems_only = k.problems;
        // The pause point and the topic are optional in the filter, so the table's 0 and null must
        // leave them unset. A pause at 3 hides every packet numbered above 3.
        if (k.paused) filter.paused_at = k.paused;
        if (k.topic) filter.topic = k.topic;
        filter.topic_prefix = k.prefix;
        packets::VisibleList v;
        v.refresh(s, filter);
        std::vector<std::uint64_t> got;
        // A row is a position in the visible list and not in the log. `at` turns it into the
        // record, which is why it needs the same session that the list was refreshed with.
        for (std::size_t i = 0; i < v.rows.size(); ++i) got.push_back(v.at(s, i).seq);
        EXPECT_EQ(got, k.seqs) << "kind " << int(k.kind) << " topic " << (k.topic ? k.topic : "-") << (k.prefix ? " and under" : "");
        // The order is all, PUBLISH, acknowledgement, session: 4 + 1 + 1 = 6. The same four
        // numbers are expected for every table row, so narrowing the list must not change them.
        EXPECT_EQ(v.counts, (std::array<std::uint64_t, 4>{6, 4, 1, 1})) << "the counts ignore the filters";
    }
    // `refresh` reports whether it built the list. The first call on a fresh list has to build it;
    // the second meets the same session revision and the same filter.
    packets::VisibleList v;
    EXPECT_TRUE(v.refresh(s, {}));
    EXPECT_FALSE(v.refresh(s, {})) << "nothing changed: not built again";
}

TEST(PacketRows, CellTextsAndMarkersAsATable) {
    PacketRecord ping = record(mqtt_core::PingReq{}, 1, true);
    auto pub = publish("a/b/c/d/e", mqtt_core::QoS::AtLeastOnce, 9);
    pub.retain = true;
    pub.dup = true;
    PacketRecord out_pub = record(pub, 2, true);
    PacketRecord held = record(publish("x", mqtt_core::QoS::AtLeastOnce, 3), 3, false);
    mqtt_core::ConnAck ack;
    ack.code = 0x05;
    // The version matters here: code 0x05 reads "not authorized" in the MQTT 3.1.1 table, and the
    // MQTT 5 reason codes number their refusals differently.
    PacketRecord connack = record(ack, 4, false, mqtt_core::Version::V311);
    connack.code = 0x05;
    connack.attention = true;  // as the engine marks every refusal
    // Bytes of a PINGRESP stand in; the row reads the recorded type and code.
    PacketRecord suback = record(mqtt_core::PingResp{}, 5, false);
    suback.packet_type = 9;
    suback.code = 0x80;
    PacketRecord disconnect = record(mqtt_core::PingResp{}, 6, false);
    disconnect.packet_type = 14;
    disconnect.code = 0x04;
    // Copied from the held PUBLISH, so it also waits for its acknowledgement. That makes it the
    // test for which of two reasons the cell names: the gap wins over "not acked". The last number
    // of the gap is the count of lost messages, which the text shows.
    PacketRecord gap = held;
    gap.seq_gap = mqtt_engine::SeqGapInfo{3, 6, 3};
    PacketRecord alias = record(publish("spBv1.0/g/DDATA/n/d"), 7, false);
    alias.alias_topic = true;
    alias.sparkplug_type = mqtt_core::sparkplug::MessageType::DData;

    struct Case {
        const PacketRecord* p;
        bool holding;
        const char* packet;
        const char* topic;
        const char* qos;
        const char* reason;
        bool icon;
        bool marker;
    };
    // For a PUBLISH the QoS cell gives the QoS, then R for retain and D for dup. For other packets
    // it gives the first byte in hex, such as C0 for PINGREQ and 20 for CONNACK. The SUBACK and
    // DISCONNECT rows show D0 because their bytes are those of a PINGRESP. Those two have a code
    // but no attention flag and get the icon without the row marker; the CONNACK has both.
    const std::vector<Case> cases{
        {&ping, false, "PINGREQ", "", "C0", "", false, false},
        {&out_pub, false, "PUBLISH", "…/c/d/e", "1 R D", "", false, false},
        {&held, true, "PUBLISH", "x", "1", "not acked", true, true},
        {&held, false, "PUBLISH", "x", "1", "", false, false},
        {&connack, false, "CONNACK", "", "20", "0x05 not authorized", true, true},
        {&suback, false, "SUBACK", "", "D0", "", true, false},
        {&disconnect, false, "DISCONNECT", "", "D0", "", true, false},
        {&gap, true, "PUBLISH", "x", "1", "seq gap 3", true, true},
        {&alias, false, "PUBLISH DDATA", "…/DDATA/n/d alias", "0", "", false, false},
    };
    for (const Case& k : cases) {
        const auto row = packets::packet_cells(*k.p, k.holding, C);
        EXPECT_EQ(row.cells[2].text(), k.packet);
        // An empty topic in the table means that the cell is not checked, not that it has to be
        // empty. The same goes for the reason below, where the SUBACK and DISCONNECT rows check
        // only the icon.
        if (*k.topic) {
            EXPECT_EQ(row.cells[4].text(), k.topic) << k.packet;
        }
        EXPECT_EQ(row.cells[5].text(), k.qos) << k.packet;
        if (*k.reason) {
            EXPECT_EQ(row.cells[6].text(), k.reason) << k.packet;
        }
        EXPECT_EQ(row.cells[6].icon.has_value(), k.icon) << k.packet;
        EXPECT_EQ(row.marker, k.marker) << k.packet;
    }
    EXPECT_EQ(packets::packet_cells(ping, false, C).cells[2].spans[0].colour, C.text_muted) << "pings are muted";
    EXPECT_EQ(packets::packet_cells(out_pub, false, C).cells[1].text(), "→");
    EXPECT_EQ(packets::packet_cells(alias, false, C).cells[4].spans[0].font.size, 12.5f);
    // A link is the number of the packet that answers this one. With it set, the row loses its
    // marker even while the session is holding acknowledgements.
    PacketRecord acked = held;
    acked.link = 9;
    EXPECT_FALSE(packets::packet_cells(acked, true, C).marker) << "answered: no longer waiting";
    // The event kind alone decides the colour here: a death is drawn as a warning, a birth as
    // ordinary text.
    EXPECT_EQ(packets::event_cells({0, "DDEATH", "a/b", "", std::nullopt}, C)[1].spans[0].colour, C.warn);
    EXPECT_EQ(packets::event_cells({0, "NBIRTH", "a/b", "", 4}, C)[1].spans[0].colour, C.text);
}

// Keeps the order of the notes, so comparing the result with a list checks which notes appear and
// also the order in which they are shown.
std::vector<packets::NoteId> ids(const std::vector<packets::InspectorNote>& notes) {
    std::vector<packets::NoteId> out;
    for (const auto& n : notes) out.push_back(n.id);
    return out;
}

TEST(PacketInspector, NotesForFixturePackets) {
    using N = packets::NoteId;
    // An empty session has no TLS facts, no CONNECT and no held acknowledgements, so the first
    // notes can come from the packet alone.
    packets::PacketSession s = session_of({});
    // Decodes as the inspector needs it: with the field annotations, and with the recorded topic
    // passed along because the bytes of a PUBLISH by alias don't contain it. The result is
    // unwrapped unchecked, so this is for packets that decode.
    auto decode = [](const PacketRecord& p) {
        mqtt_core::DecodeOptions o;
        o.annotate = true;
        o.alias_topic = p.topic;
        return *mqtt_core::decode_packet(p.bytes, o);
    };
    // A retained DCMD: the emphasised retained-command note; a Sparkplug QoS 0 note as well.
    auto cmd = publish("spBv1.0/g/DCMD/n/d");
    cmd.retain = true;
    PacketRecord dcmd = record(cmd, 1, true);
    dcmd.sparkplug_type = mqtt_core::sparkplug::MessageType::DCmd;
    // The null is the decoded packet. These notes have to come out of the record's own fields,
    // without its bytes having been decoded.
    auto notes = packets::inspector_notes(dcmd, nullptr, s, C);
    EXPECT_EQ(ids(notes), (std::vector<N>{N::RetainedCommand, N::QosZero}));
    EXPECT_TRUE(notes[0].emphasis);
    // The copy is retained as well. A retained DDATA gets no note about retained commands, so the
    // QoS 0 note is the only one left.
    auto data = cmd;
    data.topic = "spBv1.0/g/DDATA/n/d";
    PacketRecord ddata = record(data, 2, false);
    ddata.sparkplug_type = mqtt_core::sparkplug::MessageType::DData;
    EXPECT_EQ(ids(packets::inspector_notes(ddata, nullptr, s, C)), (std::vector<N>{N::QosZero}));
    // An NDEATH at QoS 1 gets the death note and no QoS note, since the QoS note is for Sparkplug
    // messages sent with QoS 0.
    PacketRecord ndeath = record(publish("spBv1.0/g/NDEATH/n", mqtt_core::QoS::AtLeastOnce, 1), 3, false);
    ndeath.sparkplug_type = mqtt_core::sparkplug::MessageType::NDeath;
    EXPECT_EQ(ids(packets::inspector_notes(ndeath, nullptr, s, C)), (std::vector<N>{N::NDeath}));

    // TLS facts, a sequence gap of one, held acks with five in flight and no Receive Maximum.
    s.tls_version = "TLS 1.3";
    s.tls_cipher = "TLS_AES_128_GCM_SHA256";
    s.holding_acks = true;
    s.inbound_in_flight = 5;
    // One packet that earns three notes at once, which fixes their order: the connection's TLS
    // facts, then the gap, then the held acknowledgement.
    PacketRecord held = record(publish("x", mqtt_core::QoS::AtLeastOnce, 3), 4, false);
    held.seq_gap = mqtt_engine::SeqGapInfo{3, 5, 1};
    notes = packets::inspector_notes(held, nullptr, s, C);
    ASSERT_EQ(ids(notes), (std::vector<N>{N::Tls, N::SeqGap, N::HeldAck}));
    EXPECT_NE(notes[0].plain().find("inside TLS 1.3 records (TLS_AES_128_GCM_SHA256)"), std::string::npos);
    EXPECT_NE(notes[1].plain().find("1 Sparkplug message never arrived"), std::string::npos);
    // 65535 is the Receive Maximum that MQTT 5 assumes when the CONNECT names none, as here, where
    // the session has no CONNECT.
    EXPECT_NE(notes[2].plain().find("With 5 of 65535 in flight"), std::string::npos);
    // Only the count changes, which checks the singular and the plural of the same sentence: "1
    // Sparkplug message" against "3 Sparkplug messages".
    held.seq_gap->lost = 3;
    EXPECT_NE(packets::inspector_notes(held, nullptr, s, C)[1].plain().find("3 Sparkplug messages"), std::string::npos);

    // A PUBLISH by alias: the alias note names the alias, the topic and the CONNECT's maximum.
    s = session_of({});
    // Topic aliases on packets from the broker are limited by what the client allowed in its
    // CONNECT. The maximum of 10 set here is the number expected in the note for an inbound
    // PUBLISH.
    mqtt_core::Connect connect;
    connect.props.push_back(mqtt_core::TopicAliasMaximum{10});
    s.connect = connect;
    auto by_alias = publish("");
    by_alias.props.push_back(mqtt_core::TopicAlias{4});
    // The encoded bytes hold an empty topic and alias 4, while the record carries the topic it
    // stands for. The note needs both sources: the alias from the decoded packet and the name from
    // the record.
    PacketRecord aliased = record(by_alias, 5, false);
    aliased.topic = "plant/line1/temp";
    aliased.alias_topic = true;
    const auto decoded = decode(aliased);
    notes = packets::inspector_notes(aliased, &decoded, s, C);
    ASSERT_EQ(ids(notes), (std::vector<N>{N::Alias}));
    EXPECT_EQ(notes[0].plain(), "Topic Name is empty: Topic Alias 4 stands for plant/line1/temp, set earlier in this session. "
                                "The client allowed 10 aliases (CONNECT Topic Alias Maximum).");

    // The client's own PUBLISH by alias, as the live view copies it from the engine and as a
    // recording gives it: the broker's CONNACK set the limit.
    mqtt_core::ConnAck connack;
    connack.props.push_back(mqtt_core::TopicAliasMaximum{3});
    // The same bytes in the other direction. Both sessions below know the CONNECT with 10 and the
    // CONNACK with 3, so the note has to choose by direction: an outbound alias is limited by the
    // broker's 3.
    PacketRecord sent = aliased;
    sent.outbound = true;
    mqtt_engine::ConnState entry;
    entry.conn_id = "plant";
    entry.last_connect = connect;
    entry.last_connack = connack;
    entry.packets.push_back(sent);
    packets::PacketSession live;
    // The live session receives the CONNECT and the CONNACK from the engine's entry, where they
    // are stored apart from the log. The log here contains just the PUBLISH.
    packets::sync(live, entry);
    mqtt_engine::recording::LoadedRecording loaded;
    // A loaded recording offers only its packets, so the view has to find the CONNECT and the
    // CONNACK among them. The PUBLISH comes last so that the loop can take the last packet of
    // either session.
    loaded.packets = {record(connect, 1, true), record(connack, 2, false), sent};
    const rv::RecordingView recorded = rv::make_view(std::move(loaded));
    for (const packets::PacketSession* from : std::array<const packets::PacketSession*, 2>{&live, &recorded.session}) {
        const PacketRecord& p = from->packets.back();
        const auto sent_decoded = decode(p);
        notes = packets::inspector_notes(p, &sent_decoded, *from, C);
        ASSERT_EQ(ids(notes), (std::vector<N>{N::Alias}));
        EXPECT_EQ(notes[0].plain(), "Topic Name is empty: Topic Alias 4 stands for plant/line1/temp, set earlier in this session. "
                                    "The broker allows 3 aliases (CONNACK Topic Alias Maximum).");
    }
}

TEST(PacketInspector, SpansSizesTimesAndHighlights) {
    // The two numbers in each field are its byte range, with the end not included, and the flag
    // after them marks a group. Fields 3 and 4 are both empty, one a leaf and one a group, because
    // the spans treat the two differently.
    std::vector<mqtt_core::WireField> fields(6);
    fields[0] = {"Fixed header", "", "", 0, 2, true, mqtt_core::FieldKind::FixedHeader, 0};
    fields[1] = {"Remaining Length", "VBI", "3", 1, 2, false, mqtt_core::FieldKind::FixedHeader, 1};
    fields[2] = {"Will Property Length", "VBI", "0", 2, 3, false, mqtt_core::FieldKind::Properties, 1};
    fields[3] = {"Length of it", "", "", 3, 3, false, mqtt_core::FieldKind::VariableHeader, 1};
    fields[4] = {"Payload", "", "", 5, 5, true, mqtt_core::FieldKind::Payload, 0};
    fields[5] = {"Property", "", "", 3, 9, false, mqtt_core::FieldKind::Reason, 1};
    const auto spans = packets::hex_spans(fields);
    EXPECT_TRUE(spans[1].length);
    EXPECT_TRUE(spans[2].length);
    // The word Length in a name is not enough: "Length of it" is not taken for a length field,
    // while "Remaining Length" and "Will Property Length" are.
    EXPECT_FALSE(spans[3].length);
    EXPECT_FALSE(spans[3].range) << "an empty leaf has no range";
    EXPECT_TRUE(spans[4].range) << "an empty group keeps its range";
    // Colour class 0 is what both empty spans get, the group included although it keeps its range.
    // The span with bytes and the kind Reason gets class 6.
    EXPECT_EQ(spans[3].colour_class, 0);
    EXPECT_EQ(spans[4].colour_class, 0);
    EXPECT_EQ(spans[5].colour_class, 6);
    // Span 5 covers bytes 3 to 9 but the packet has only 7, so the highlight ends at 7. A span
    // without a range, or no field chosen, gives no highlight.
    EXPECT_EQ(pk::highlight(spans, 5, 7), (tessel_ui::widgets::hexview::ByteRange{3, 7})) << "cut to the bytes";
    EXPECT_FALSE(pk::highlight(spans, 3, 7));
    EXPECT_FALSE(pk::highlight(spans, std::nullopt, 7));

    // The fixed header is the type byte plus the Remaining Length, whose bytes continue while the
    // top bit is set. Here the data ends in the middle of the length, and the answer is the 2
    // bytes that are there.
    const std::vector<std::uint8_t> cut{0x30, 0x80};
    EXPECT_EQ(packets::fixed_header_length(cut), 2u);
    // 0x80 continues and 0x01 ends the length, so the header is 1 + 2 = 3 bytes.
    const std::vector<std::uint8_t> two{0x30, 0x80, 0x01};
    EXPECT_EQ(packets::fixed_header_length(two), 3u);
    // Remaining Length has at most four bytes, and here all four say that another follows. Such a
    // header counts as 2 bytes; the fifth length byte must not be accepted.
    const std::vector<std::uint8_t> endless{0x30, 0x80, 0x80, 0x80, 0x80, 0x01};
    EXPECT_EQ(packets::fixed_header_length(endless), 2u);
    const PacketRecord ping = record(mqtt_core::PingReq{}, 1, true);
    const auto decoded = *mqtt_core::decode_packet(ping.bytes, {});
    EXPECT_EQ(packets::remaining_length_shown(ping.bytes, &decoded), 0u);

    PacketRecord pub = record(publish("t", mqtt_core::QoS::AtLeastOnce, 1), 1, true);
    PacketRecord ack = record(mqtt_core::PubAck{{1, 0, {}}}, 2, false);
    ack.packet_type = 4;
    // The pair is 12 ms apart, set by hand because the fixture's own spacing is 10. Each side
    // names the other packet, and the word before or after follows from which of the two times is
    // earlier.
    ack.time_ms = pub.time_ms + 12;
    EXPECT_TRUE(pk::time_value(pub, &ack).ends_with(" · 12 ms before PUBACK"));
    EXPECT_TRUE(pk::time_value(ack, &pub).ends_with(" · 12 ms after PUBLISH"));
    // Type 10 is UNSUBSCRIBE, which carries topic filters; type 11 is UNSUBACK and gets the
    // ordinary caption.
    EXPECT_EQ(pk::topic_caption(10), "Filter");
    EXPECT_EQ(pk::topic_caption(11), "Topic");
}

// Follows one view state through a growing log. Each time the log or the filter changes, the
// visible list is refreshed first and the selection settled after it.
TEST(PacketsView, SelectionPauseJumpAndTheLogMovingOn) {
    std::vector<PacketRecord> log;
    for (std::uint64_t i = 1; i <= 10; ++i) log.push_back(record(publish("a"), i, false));
    // Index 3 is packet 4. With nothing selected yet, the view prefers it to the newer plain
    // PUBLISHes 5 to 10.
    log[3].sparkplug_type = mqtt_core::sparkplug::MessageType::DData;
    packets::PacketSession s = session_of(log);
    pk::PacketsViewState st;
    st.visible.refresh(s, st.filter());
    pk::settle_selection(s, st);
    EXPECT_EQ(st.selected, 4u) << "the newest DDATA first";
    st.inspector_state = 2;
    st.paused_at = 10;
    // Fifty packets arrive behind the pause point. The revision has to rise with them, or the
    // refresh would take the log for unchanged and the row count of 10 would prove nothing about
    // the pause.
    for (std::uint64_t i = 11; i <= 60; ++i) s.packets.push_back(record(publish("a"), i, false));
    s.last_seq = 60;
    ++s.revision;
    st.visible.refresh(s, st.filter());
    pk::settle_selection(s, st);
    EXPECT_EQ(st.visible.rows.size(), 10u) << "paused: the new packets are not shown";
    EXPECT_EQ(st.selected, 4u);
    // The inspector's state stays as long as the selected packet does. Settling again must not
    // reset it just because the log grew.
    EXPECT_EQ(st.inspector_state, 2u);
    // The selected packet leaves the bounded log.
    for (int i = 0; i < 5; ++i) s.packets.pop_front();
    ++s.revision;
    // Packets 1 to 5 are gone, and with them the selected 4 and the only DDATA. With the pause
    // lifted the newest packet, 60, is selected. The inspector's state is dropped, because it
    // referred to the fields of a packet that is no longer there.
    st.paused_at.reset();
    st.visible.refresh(s, st.filter());
    pk::settle_selection(s, st);
    EXPECT_EQ(st.selected, 60u);
    EXPECT_FALSE(st.inspector_state);
    // Each filter is set, among them a topic that no packet has. `jump_to` has to clear them all,
    // or packet 7 would be selected without having a row.
    st.kind_filter = packets::PacketClass::Publish;
    st.problems_only = true;
    st.paused_at = 20;
    st.topic_filter = "x";
    pk::jump_to(st, 7);
    EXPECT_EQ(st.filter(), packets::PacketFilter{});
    EXPECT_EQ(st.selected, 7u);
}

// One session's log: PUBLISHes numbered 1 to `count`, to "{prefix}/1" on.
packets::PacketSession numbered_log(std::uint64_t generation, std::string_view prefix, std::uint64_t count) {
    // The numbers start at 1 for every generation, as in a new session. Two such logs share their
    // sequence numbers, and only the generation and the topic prefix tell them apart.
    std::vector<PacketRecord> log;
    for (std::uint64_t i = 1; i <= count; ++i) log.push_back(record(publish(fmt::format("{}/{}", prefix, i)), i, false));
    packets::PacketSession s = session_of(std::move(log));
    s.generation = generation;
    return s;
}

// Every line of text the last frame drew.
std::string screen_text(const tessel_ui::testing::Harness& h) {
    // Lines are joined with line breaks, so a search can't match text that is made up of the end
    // of one line and the start of the next.
    std::string text;
    for (const std::string& line : h.text_lines_in(tessel_ui::Rect({0, 0}, {4000, 4000}))) text += line + "\n";
    return text;
}

// A row of the packets page's grid, under the toolbar, the caption line and the grid's header.
tessel_ui::Rect packet_row(std::size_t row) {
    // Row 0 starts at 44 + 30 + 30 = 104 and rows are 24 high, so row 4 runs from 200 to 224. The
    // numbers repeat the page's layout; when a height there changes, the clicks and texts of
    // several tests land on another row.
    const float top = 44 + 30 + 30 + 24 * float(row);
    return {{0, top}, {800, top + 24}};
}

TEST(PacketsView, ASessionAfterAReconnectKeepsNothingChosenInTheEarlierOne) {
    struct Case {
        const char* what;
        bool pause;                           // Pause clicked in the first session
        std::optional<std::uint64_t> handed;  // a packet another view hands over before the next frame
        std::uint64_t next_generation;        // 1: the first session goes on
        std::uint64_t selected;               // after the next frames
        bool kept;                            // the inspector's field and the pause point stay
    };
    // After a reconnect the selection falls to the newest packet, 8, unless another view has
    // handed one over. Number 3 exists in both sessions, so clearing the selection on every new
    // generation would lose the handed packet. The last row is the counterpart: the generation is
    // unchanged, and selection, field and pause point all have to stay.
    const std::vector<Case> cases{
        {"reconnected", false, std::nullopt, 2, 8, false},
        {"reconnected while paused", true, std::nullopt, 2, 8, false},
        {"reconnected, then a packet handed over", false, 3, 2, 3, false},
        {"the same session logging on", true, std::nullopt, 1, 2, true},
    };
    for (const Case& k : cases) {
        tessel_ui::testing::Harness h;
        pk::PacketsViewState st;
        std::vector<views::ViewAction> actions;
        const packets::PacketSession first = numbered_log(1, "gone", 6);
        packets::PacketSession next = numbered_log(k.next_generation, k.next_generation == 1 ? "gone" : "here", 8);
        next.revision = 2;  // the log moved
        const auto draw = [&](const packets::PacketSession& s) {
            return [&](tessel_ui::Ui& ui) { pk::show(ui, {"plant", "Plant", &s, &actions, 0}, st); };
        };
        h.frame(draw(first));
        // Newest first, six packets put number 2 in row 4. Checking the text before the click
        // tells a moved layout apart from a wrong selection.
        ASSERT_NE(h.text_in(packet_row(4)).find("gone/2"), std::string::npos) << screen_text(h);
        h.click(packet_row(4).centre(), draw(first));
        ASSERT_EQ(st.selected, 2u) << k.what;
        if (k.pause) {
            ASSERT_TRUE(h.item("Pause"));
            h.click(h.rect("Pause").centre(), draw(first));
            // Pausing stores the number of the newest packet at that moment, here the sixth.
            ASSERT_EQ(st.paused_at, 6u);
        }
        st.inspector_state = 1;  // a field of packet 2 chosen in the inspector
        if (k.handed) st.selected = k.handed;  // as the tab's focus from the Sparkplug view does

        // Drawing twice lets the checks below look at a settled view, in which a choice made
        // during the first frame has also reached the screen.
        h.frame(draw(next));
        h.frame(draw(next));
        EXPECT_EQ(st.selected, k.selected) << k.what;
        // Number 2 exists in both logs with different topics, so a decoded packet kept by its
        // sequence number alone could still be the one of the earlier session. The comparison
        // below therefore uses the topic inside the decoded bytes.
        ASSERT_TRUE(st.decoded && st.decoded->packet) << k.what;
        EXPECT_EQ(st.decoded->seq, k.selected) << k.what;
        EXPECT_EQ(std::get<mqtt_core::Publish>(st.decoded->packet->packet).topic, packets::find_packet(next, k.selected)->topic)
            << k.what << ": the fields explain the packet the inspector heads";
        EXPECT_EQ(st.inspector_state.has_value(), k.kept) << k.what;
        EXPECT_EQ(st.paused_at.has_value(), k.pause && k.kept) << k.what;
        // When the first session goes on, its topics rightly stay on the screen, so the search for
        // leftovers applies to a new session only.
        if (k.next_generation != 1) {
            EXPECT_EQ(screen_text(h).find("gone/"), std::string::npos) << k.what << "\n" << screen_text(h);
        }
    }
}

// Compares the two ways into the packets page that set a topic filter. One takes a single topic
// exactly; the other takes everything under a prefix, and it must replace the filter that the
// first one left.
TEST(PacketsView, ATopicsPacketsAreThatTopicsAndTheSparkplugButtonsAllUnderTheNamespace) {
    hvx_test::TempDir dir;
    halvex_test::CtxFixture f;  // before the plug-in: it outlives the workers the plug-in stops
    mqtt_ui::plugin::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
                                      mqtt_ui::plugin::PluginOptions{.start_engine = false});
    mqtt_ui::plugin::PacketsTab& tab = mqtt_ui_test::PluginProbe::tab_views(plugin).packets("line");
    // The engine is not started, so the tab's copy of the session is filled by hand. "plant/" and
    // "plant/a" differ in what follows the slash, which tells an exact filter from a prefix
    // filter.
    tab.mirror = session_of({record(publish("plant/"), 1, false), record(publish("plant/a"), 2, false),
                             record(publish("spBv1.0/G/NDATA/e"), 3, false), record(publish("spBv1.0/G/DDATA/e/d"), 4, false)});
    tessel_ui::testing::Harness h;
    std::vector<views::ViewAction> view_actions;
    // The visible list is refreshed while the page is drawn, so a frame has to run before the rows
    // are read. The numbers come back newest first.
    const auto visible = [&] {
        h.frame([&](tessel_ui::Ui& ui) { pk::show(ui, {"line", "Line 3", &tab.mirror, &view_actions, 0}, tab.state); });
        std::vector<std::uint64_t> seqs;
        for (std::size_t i = 0; i < tab.state.visible.rows.size(); ++i) seqs.push_back(tab.state.visible.at(tab.mirror, i).seq);
        return seqs;
    };
    std::vector<mqtt_ui::plugin::MqttAction> actions;
    // "Packets on this topic" for the topic "plant/", as the topic detail and the browse menu hand it over.
    actions.push_back(mqtt_ui::plugin::action::Open{mqtt_ui::plugin::TabFocus{mqtt_ui::plugin::FocusKind::PacketUnfiltered, 0, "plant/"},
                                                   "line", mqtt_ui::plugin::WorkspaceTab::Packets});
    mqtt_ui_test::PluginProbe::apply(plugin, f.ctx, actions);
    EXPECT_EQ(visible(), std::vector<std::uint64_t>{1}) << "plant/a is another topic";

    // The Sparkplug page's Packets button.
    mqtt_ui::store::Profile profile;
    profile.id = "line";
    mqtt_engine::ConnState session;
    session.conn_id = "line";
    // The page is drawn for a session that is up but has no topics or packets of its own; the
    // button must be there all the same.
    session.status.value = mqtt_engine::SessionStatus::Up{};
    const mqtt_engine::shared::State shared;
    mqtt_ui::views::SparkplugViewState sparkplug;
    const auto page = [&](tessel_ui::Ui& ui) {
        mqtt_ui::sparkplug::show(ui, {shared, profile, {}, actions, &session, 0, mqtt_ui::plugin::PayloadNotation::Decoded}, sparkplug);
    };
    h.frame(page);
    ASSERT_TRUE(h.item("Packets"));
    h.click(h.rect("Packets").centre(), page);
    ASSERT_FALSE(actions.empty());
    mqtt_ui_test::PluginProbe::apply(plugin, f.ctx, actions);
    // Both Sparkplug packets are listed, the NDATA and the DDATA, and "plant/" is gone although it
    // was the filter a moment ago.
    EXPECT_EQ(visible(), (std::vector<std::uint64_t>{4, 3}));
}

TEST(PacketsView, ExportOffersTheVisiblePacketsOldestFirstUnderTheSuggestedName) {
    hvx_test::TempDir dir;
    auto a = record(publish("t"), 1, false);
    a.attention = true;
    // The field is unsigned, so -5 wraps to a value just below 2^64. The export must still write
    // this packet, and before the later one, so the order can't come from comparing these raw
    // times.
    a.time_ms = static_cast<std::uint64_t>(-5);  // a clock before 1970
    auto b = record(publish("u"), 2, true);
    auto c = record(publish(""), 3, false);
    // The encoded topic of this PUBLISH is empty. The name expected in the exported text can come
    // only from the record.
    c.topic = "by/alias";
    c.alias_topic = true;
    c.attention = true;
    const packets::PacketSession s = session_of({a, b, c});
    // The slash and the colon of the connection id become hyphens, as they can't stand in a file
    // name everywhere. The time is cut to whole seconds: 1,700,000,123,456 ms gives 1700000123.
    EXPECT_EQ(pk::export_file_name("plant/line:1", 1'700'000'123'456), "plant-line-1-packets-1700000123.pcapng");
    packets::VisibleList v;
    packets::PacketFilter problems;
    problems.problems_only = true;
    v.refresh(s, problems);
    const auto bytes = pk::export_bytes(s, v);
    // The file is binary and contains zero bytes. Building the string from the iterators keeps its
    // full length, so the packet comments behind the first zero can be found.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("#3 topic=by/alias"), std::string::npos);
    EXPECT_EQ(text.find("#2"), std::string::npos) << "only the visible packets";
    // The visible list holds the newest packet first, so the export has to walk it backwards.
    EXPECT_LT(text.find("#1"), text.find("#3")) << "oldest first";

    // The same list and folder go through the whole export, which returns what is to be saved
    // instead of writing it. The title counts the two visible packets and not the three in the
    // session.
    const auto save = pk::export_visible(s, v, dir.path(), 1'700'000'123'456);
    EXPECT_EQ(save.file_name, "plant-line-1-packets-1700000123.pcapng") << "the suggested name";
    EXPECT_EQ(save.folder, dir.path());
    EXPECT_EQ(save.contents, text);
    EXPECT_EQ(save.done_title, "2 packets exported");
    EXPECT_TRUE(save.owner_only) << "a capture may hold a CONNECT password";
}

TEST(SeriesResampling, HoldsTheLastValueIntoAtMost600Samples) {
    // Three points over 20 s give three samples, so the step is 20 / 2 = 10 s. Whole numbers need
    // no decimals.
    std::vector<std::pair<std::int64_t, double>> three{{1000, 1}, {11000, 5}, {21000, 9}};
    auto r = rv::hold_last(three);
    EXPECT_EQ(r.samples, (std::vector<float>{1, 5, 9}));
    EXPECT_FLOAT_EQ(r.step_s, 10);
    EXPECT_EQ(r.decimals, 0);
    // A single point becomes two equal samples with a step of 1 ms, so the series still has a
    // length above zero. One decimal is enough for 2.5.
    r = rv::hold_last(std::vector<std::pair<std::int64_t, double>>{{5, 2.5}});
    EXPECT_EQ(r.samples, (std::vector<float>{2.5f, 2.5f}));
    EXPECT_FLOAT_EQ(r.step_s, 0.001f);
    EXPECT_EQ(r.decimals, 1);
    // 1000 points are reduced to the limit of 600. The last sample must still be 999, because the
    // end of the series is the value a reader looks for.
    std::vector<std::pair<std::int64_t, double>> many;
    for (int i = 0; i < 1000; ++i) many.push_back({i * 7, double(i)});
    EXPECT_EQ(rv::hold_last(many).samples.size(), 600u);
    EXPECT_EQ(rv::hold_last(many).samples.back(), 999.0f);
    // Below the limit there is one sample for each point, so 450 points stay 450.
    many.resize(450);
    EXPECT_EQ(rv::hold_last(many).samples.size(), 450u);
    // Three points share time 0. The first sample aims at time 0 and takes the last of them, 3,
    // not the first one that it meets.
    std::vector<std::pair<std::int64_t, double>> same{{0, 1}, {0, 2}, {0, 3}, {10, 4}};
    EXPECT_EQ(rv::hold_last(same).samples.front(), 3.0f) << "the last value at or before the target";
}

TEST(ConnectionStates, CodesLivenessAndTabKeys) {
    mqtt_engine::ConnState e;
    // No engine entry counts as not connected. The second argument turns a connection that is up
    // into a serving one.
    EXPECT_EQ(mqtt_ui::proto::connection_state(nullptr, false), halvex::LinkState::NotConnected);
    e.status.value = mqtt_engine::SessionStatus::Up{};
    EXPECT_EQ(mqtt_ui::proto::connection_state(&e, false), halvex::LinkState::Connected);
    EXPECT_EQ(mqtt_ui::proto::connection_state(&e, true), halvex::LinkState::Serving);
    e.status.value = mqtt_engine::SessionStatus::Reconnecting{};
    EXPECT_EQ(mqtt_ui::proto::connection_state(&e, false), halvex::LinkState::Connecting);
    EXPECT_FALSE(mqtt_ui::proto::is_live(&e));
    // The index operator adds an empty topic. That alone makes a connection that is still
    // reconnecting count as live, since there is something to show.
    e.topics["a"];
    EXPECT_TRUE(mqtt_ui::proto::is_live(&e)) << "a connection that went down keeps its topics";
    e.status.value = mqtt_engine::SessionStatus::Failed{};
    EXPECT_EQ(mqtt_ui::proto::connection_state(&e, false), halvex::LinkState::FailedOther);
    // The failed status without a recorded failure is reported as another kind of failure; with a
    // lost connection recorded it becomes the plain failed state.
    e.last_failure = mqtt_engine::Failure{"refused", 0, mqtt_engine::FailureKind::Lost, 0, true};
    EXPECT_EQ(mqtt_ui::proto::connection_state(&e, false), halvex::LinkState::Failed);
    // The failure is still in the entry, yet a disconnected session reads as not connected: the
    // status decides first, and the failure only refines the failed status.
    e.status.value = mqtt_engine::SessionStatus::Disconnected{};
    EXPECT_EQ(mqtt_ui::proto::connection_state(&e, false), halvex::LinkState::NotConnected);

    using halvex::TabKey;
    // The map tab carries its connection in `item`, the packets tab in `target`. A map key that
    // has both is refused, as are a packets key without a target and a recording key, which names
    // no connection.
    TabKey map = TabKey::make("map");
    map.item = "plant";
    EXPECT_EQ(mqtt_ui::proto::parse_tab_key(map), (std::pair{mqtt_ui::plugin::WorkspaceTab::Map, std::string("plant")}));
    map.target = "x";
    EXPECT_FALSE(mqtt_ui::proto::parse_tab_key(map));
    EXPECT_FALSE(mqtt_ui::proto::parse_tab_key(TabKey::make("packets")));
    EXPECT_FALSE(mqtt_ui::proto::parse_tab_key(TabKey::with_target("recording", "r")));
    EXPECT_EQ(mqtt_ui::proto::parse_tab_key(TabKey::with_target("packets", "c")),
              (std::pair{mqtt_ui::plugin::WorkspaceTab::Packets, std::string("c")}));
}

// A recording written by the engine's own writer: two topics, events of a Sparkplug node.
std::filesystem::path write_fixture(const std::filesystem::path& dir) {
    namespace rec = mqtt_engine::recording;
    mqtt_engine::Manifest m;
    m.version = 1;
    m.name = "line";
    m.conn = "plant";
    m.conn_name = "Plant broker";
    m.url = "mqtt://127.0.0.1:1883";
    m.mqtt_version = "5.0";
    // The engine's writer takes its input from a queue. The start entry is offered first, since it
    // ties the packets' monotonic times to a wall clock: 0 µs corresponds to 5 s after 1970.
    auto queue = std::make_shared<rec::RecordingQueue>();
    rec::RecorderStart start;
    start.wall_us = 5'000'000;
    start.mono_us = 0;
    queue->offer(std::move(start));
    std::uint64_t seq = 1;
    // Odd rounds give numbers from 21 to 49 on the temp topic, even rounds give the text auto on
    // the mode topic. Each topic gets 15 of the 30 packets, so there is a numeric series and one
    // of text.
    for (int i = 0; i < 30; ++i) {
        auto pub = publish(i % 2 ? "plant/line1/temp" : "plant/line1/mode");
        const std::string payload = i % 2 ? std::to_string(20 + i) : "auto";
        pub.payload.assign(payload.begin(), payload.end());
        PacketRecord r = record(pub, seq++, false);
        // Packets follow each other at 1 ms, from 1 to 30 ms after the start.
        r.mono_us = 1000 * std::uint64_t(i + 1);
        queue->offer(std::move(r));
    }
    // The end of the input is marked before the writer is called from this same thread. Nothing
    // else would offer or close the queue, so the order of these steps can't be swapped.
    queue->sender_gone();
    auto status = std::make_shared<mqtt_engine::RecordingStatus>("plant", 0, "line");
    rec::recording_writer({m, queue, dir, status});
    // The writer chooses the folder and reports it through the shared status, so the path is known
    // only after it has run.
    return *status->snapshot().folder;
}

TEST(RecordingView, AFolderFromTheWriterOpensWithItsTabsAndNotes) {
    hvx_test::TempDir dir;
    const auto folder = write_fixture(dir.path());
    auto loaded = mqtt_engine::recording::recordings_library(folder);
    ASSERT_TRUE(loaded) << loaded.error();
    rv::RecordingView view = rv::make_view(std::move(*loaded));
    EXPECT_EQ(view.tab, rv::RecordingTab::Values);
    EXPECT_EQ(view.session.packets.size(), 30u);
    EXPECT_TRUE(view.packets.is_recording);
    EXPECT_TRUE(rv::recording_notes(view.recording).empty()) << "a complete recording has nothing to say";
    EXPECT_NE(rv::subtitle(view.recording).find("Plant broker · mqtt://127.0.0.1:1883 · MQTT 5.0 · "), std::string::npos);
    EXPECT_NE(rv::subtitle(view.recording).find(" · 30 packets · "), std::string::npos);
    EXPECT_EQ(rv::series_filter(view.recording.series, "temp").size(), 1u);
    // An empty search text is no restriction: every series has to come back.
    EXPECT_EQ(rv::series_filter(view.recording.series, "").size(), view.recording.series.size());

    tessel_ui::testing::Harness h;
    std::vector<views::ViewAction> actions;
    // Each tab makes its own first selection while it is drawn, so each has to be shown once
    // before the two selections are checked. Packets comes last and stays open, which is what the
    // click on the decoder link below needs.
    for (auto tab : {rv::RecordingTab::Values, rv::RecordingTab::Events, rv::RecordingTab::Packets}) {
        view.tab = tab;
        h.frame([&](tessel_ui::Ui& ui) { rv::show(ui, view, folder, actions, 0); });
    }
    ASSERT_TRUE(view.selected_series) << "the first series is selected";
    EXPECT_TRUE(view.packets.selected) << "the packets tab selected a packet";
    h.frame([&](tessel_ui::Ui& ui) { rv::show(ui, view, folder, actions, 0); });
    const auto link = h.item("open-in-decoder");
    ASSERT_TRUE(link);
    h.click(link->rect.centre(), [&](tessel_ui::Ui& ui) { rv::show(ui, view, folder, actions, 0); });
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<halvex::request::OpenDecoder>(actions[0]).decoder, "mqtt5");

    // The notes of a manifest that was never closed and of problems met while reading.
    auto& r = view.recording;
    // From here on the loaded recording is changed by hand to reach the states that a properly
    // finished folder doesn't have.
    r.summary.manifest.state = mqtt_engine::ManifestState::Recording;
    r.summary.manifest.ended_ms.reset();
    r.problems = 1;
    r.warnings = {"values.csv: line 3: bad"};
    auto notes = rv::recording_notes(r);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].title, "This recording was not saved.");
    EXPECT_EQ(notes[1].title, "1 problem reading the files.");
    EXPECT_NE(rv::subtitle(r).find(" · not saved · "), std::string::npos);
    // An end before the start, as after a clock set back, gives a duration of 0 s and not a
    // negative one.
    r.summary.manifest.ended_ms = r.summary.manifest.started_ms - 5;
    EXPECT_NE(rv::subtitle(r).find(" · 0 s · "), std::string::npos);
    // One warning text is stored but two problems are counted. The title has to follow the count,
    // not the length of the list.
    r.problems = 2;
    EXPECT_EQ(rv::recording_notes(r)[1].title, "2 problems reading the files.");

    // The first event has no packet number and the second points to packet 5. Selecting the first
    // must leave the Events tab open, because there is no packet to go to.
    r.events = {{0, "NBIRTH", "spBv1.0/g/NBIRTH/n", "", std::nullopt}, {0, "seq gap", "spBv1.0/g/NDATA/n", "", 5}};
    view.tab = rv::RecordingTab::Events;
    rv::select_event(view, 0);
    EXPECT_EQ(view.tab, rv::RecordingTab::Events);
    // This filter would hide packet 5, which is a PUBLISH. Selecting the event has to clear it, so
    // that the packet it leads to can be seen.
    view.packets.kind_filter = mqtt_ui::packets::PacketClass::Acknowledgement;
    rv::select_event(view, 1);
    EXPECT_EQ(view.tab, rv::RecordingTab::Packets);
    EXPECT_EQ(view.packets.selected, 5u);
    EXPECT_EQ(view.packets.kind_filter, mqtt_ui::packets::PacketClass::All);
}

using mqtt_ui_test::until;

TEST(PacketsTabEndToEnd, AFrameOfTheBenchBrokersPacketsOpensThePacketInTheDecoder) {
    hvx_test::TempDir dir;
    mqtt_ui::plugin::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
    ASSERT_TRUE(mqtt_ui_test::PluginProbe::engine_running(plugin));
    tessel_ui::testing::Harness h;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, h.ctx());
    plugin.run_command(f.ctx, "sim-start");
    // Starting the simulation takes effect in the background, so the test waits for the broker's
    // port instead of expecting it right after the command.
    ASSERT_TRUE(until(plugin, [&] { return mqtt_ui_test::PluginProbe::sim_port(plugin).has_value(); }));
    plugin.tick(f.ctx, h.ctx());
    const auto publishes = [&] {
        // The state is looked at inside the callback and only the answer leaves it. The connection
        // may not exist yet, so null counts as not ready.
        return mqtt_ui_test::PluginProbe::engine(plugin)->shared()->read([](const mqtt_engine::shared::State& s) {
            const auto* c = s.find("mqsim");
            return c && c->publishes_in >= 5;
        });
    };
    ASSERT_TRUE(until(plugin, publishes)) << "the simulated clients publish through the bench broker";
    const auto tab = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Packets, "mqsim");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
    h.frame(draw);
    h.frame(draw);
    const auto link = h.item("open-in-decoder");
    ASSERT_TRUE(link) << "the inspector shows the selected packet";
    // Requests made while the plug-in started or the page was drawn are dropped, so the one
    // counted below comes from the click.
    f.requests.clear();
    h.click(link->rect.centre(), draw);
    ASSERT_EQ(f.requests.size(), 1u);
    const auto* open = std::get_if<halvex::request::OpenDecoder>(&f.requests[0]);
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->decoder == "mqtt5" || open->decoder == "mqtt311") << open->decoder;
    EXPECT_FALSE(open->bytes.empty());
    plugin.tab_closed(tab);
    // The context fixture is declared after the plug-in and is therefore destroyed before it.
    // Shutting down here stops the plug-in while the context still exists.
    plugin.shutdown();
}

// Saves the connection "plant" to the broker on `port` with protocol `version` and connects it
// until the broker's refusal ends the session.
void connect_until_refused(mqtt_ui::plugin::MqttPlugin& plugin, halvex_test::CtxFixture& f, tessel_ui::testing::Harness& h,
                           std::uint16_t port, std::uint8_t version) {
    mqtt_ui::store::Profile profile;
    profile.id = "plant";
    profile.name = "Plant";
    profile.url = fmt::format("mqtt://127.0.0.1:{}", port);
    profile.version = version;
    ASSERT_TRUE(mqtt_ui_test::PluginProbe::store(plugin).upsert(profile));
    plugin.tick(f.ctx, h.ctx());
    ASSERT_TRUE(mqtt_ui_test::PluginProbe::connect(plugin, "plant"));
    // Waits for the failed status and not just for any loss of the connection. A client that kept
    // reconnecting would never get there, and the log would go on changing under the tests.
    ASSERT_TRUE(until(plugin, [&] {
        return mqtt_ui_test::PluginProbe::engine(plugin)->shared()->read([](const mqtt_engine::shared::State& s) {
            const auto* c = s.find("plant");
            return c && std::holds_alternative<mqtt_engine::SessionStatus::Failed>(c->status.value);
        });
    })) << "the refusal is final";
}

// mosquitto with a password file refuses an MQTT 3.1.1 client that gives no user name: with Problems
// only on, the Packets tab still lists the refusing CONNACK, with its error icon.
TEST(PacketsTabEndToEnd, AnMqtt311RefusalIsAProblem) {
    // The test needs the real broker program; on a machine without it, it is skipped and not
    // failed.
    if (!wire_test::have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    hvx_test::TempDir dir;
    const auto passwords = dir / "passwords";
    // The password file has to exist before the broker starts, because the broker's configuration
    // names it.
    ASSERT_EQ(wire_test::run_program({"mosquitto_passwd", "-b", "-c", passwords.string(), "alice", "s3cret"}), 0);
    wire_test::Mosquitto broker("allow_anonymous false\npassword_file " + passwords.string() + "\n");
    ASSERT_TRUE(broker.running());
    mqtt_ui::plugin::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
    tessel_ui::testing::Harness h;
    halvex_test::CtxFixture f;
    connect_until_refused(plugin, f, h, broker.port(), 4);
    // A failed assertion in the helper leaves only the helper. Without this check the test would
    // go on with a connection that never reached its refusal.
    if (testing::Test::HasFatalFailure()) return;

    const auto tab = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Packets, "plant");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
    h.frame(draw);
    h.frame(draw);
    ASSERT_TRUE(h.click_item("Problems only", [&] { h.frame(draw); }));
    h.frame(draw);
    ASSERT_TRUE(mqtt_ui_test::PluginProbe::tab_views(plugin).packets_state("plant")->problems_only);
    // The log holds the CONNECT and the CONNACK that refused it; the filter leaves the second.
    EXPECT_EQ(mqtt_ui_test::PluginProbe::tab_views(plugin).packets_state("plant")->visible.rows.size(), 1u) << "the CONNECT is no problem\n" << screen_text(h);
    const std::string row = h.text_in(packet_row(0));
    EXPECT_NE(row.find("CONNACK"), std::string::npos) << screen_text(h);
    EXPECT_NE(row.find("0x05"), std::string::npos) << screen_text(h);
    mqtt_ui_test::PluginProbe::engine(plugin)->shared()->read([&](const mqtt_engine::shared::State& s) {
        const auto& log = s.find("plant")->packets;
        const auto connack = std::find_if(log.begin(), log.end(), [](const PacketRecord& p) { return p.packet_type == 2; });
        // An ASSERT returns without a value, which a callback that returns one doesn't allow. So
        // the check is an EXPECT, and the condition below keeps the end iterator from being
        // dereferenced.
        EXPECT_NE(connack, log.end());
        if (connack != log.end()) {
            EXPECT_TRUE(packets::packet_cells(*connack, false, C).cells[6].icon) << "the refusal's error icon";
        }
        return 0;
    });
    plugin.tab_closed(tab);
    plugin.shutdown();
}

// A broker that speaks only MQTT 3.1.1 refuses an MQTT 5 profile with a CONNACK of its own version:
// the Packets tab names the refusal from the MQTT 3.1.1 table, and the inspector and the decoder
// read its bytes as MQTT 3.1.1.
TEST(PacketsTabEndToEnd, AnMqtt311BrokersRefusalOfAnMqtt5ProfileReadsAsMqtt311) {
    // 20 is the CONNACK type, 02 the Remaining Length, 00 the flags and 01 the return code. An
    // MQTT 5 CONNACK would also need a property length, so these four bytes are complete only when
    // read as MQTT 3.1.1.
    wire_test::ScriptedBroker broker(hvx_test::bytes("20 02 00 01"));
    hvx_test::TempDir dir;
    mqtt_ui::plugin::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
    tessel_ui::testing::Harness h;
    halvex_test::CtxFixture f;
    connect_until_refused(plugin, f, h, broker.port(), 5);
    if (testing::Test::HasFatalFailure()) return;

    const auto tab = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Packets, "plant");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
    h.frame(draw);
    h.frame(draw);
    ASSERT_NE(h.text_in(packet_row(0)).find("CONNACK"), std::string::npos) << "newest first\n" << screen_text(h);
    h.click(packet_row(0).centre(), draw);
    h.frame(draw);
    // The harness gives the drawn text without its spaces, and only the start of the reason is
    // compared. The full wording is checked on the cell itself a few lines below.
    EXPECT_NE(h.text_in(packet_row(0)).find("0x01unacc"), std::string::npos) << screen_text(h);
    EXPECT_NE(screen_text(h).find("MQTT3.1.1"), std::string::npos) << "the inspector's header\n" << screen_text(h);
    mqtt_ui_test::PluginProbe::engine(plugin)->shared()->read([&](const mqtt_engine::shared::State& s) {
        const PacketRecord& connack = s.find("plant")->packets.back();
        EXPECT_EQ(packets::packet_cells(connack, false, C).cells[6].text(), "0x01 unacceptable protocol version");
        return 0;
    });
    const auto link = h.item("open-in-decoder");
    ASSERT_TRUE(link) << "the inspector decodes the CONNACK\n" << screen_text(h);
    f.requests.clear();
    h.click(link->rect.centre(), draw);
    ASSERT_EQ(f.requests.size(), 1u);
    const auto* open = std::get_if<halvex::request::OpenDecoder>(&f.requests[0]);
    ASSERT_TRUE(open);
    // The decoder is chosen by the version the packet is written in, although the profile asks for
    // MQTT 5. The bytes must arrive unchanged as the broker sent them.
    EXPECT_EQ(open->decoder, "mqtt311");
    EXPECT_EQ(open->bytes, hvx_test::bytes("20 02 00 01"));
    plugin.tab_closed(tab);
    plugin.shutdown();
}

// The user selects a packet, reconnects while another tab is drawn and comes back once the new
// session logged a packet of the same number.
TEST(PacketsTabEndToEnd, AfterAReconnectTheInspectorExplainsTheNewSessionsPacket) {
    broker_test::RunningBroker broker;
    hvx_test::TempDir dir;
    mqtt_ui::plugin::MqttPlugin plugin({dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
    mqtt_ui::store::Profile profile;
    profile.id = "plant";
    profile.name = "Plant";
    profile.url = fmt::format("mqtt://127.0.0.1:{}", broker.port());
    // The subscription to # lets every topic the publisher uses reach this connection, so both
    // prefixes arrive without changing the profile between the sessions.
    profile.subs = {{1, "#", 0, false, false, 0, ""}};
    ASSERT_TRUE(mqtt_ui_test::PluginProbe::store(plugin).upsert(profile));
    // A client of its own does the publishing. It stays connected while "plant" reconnects, so it
    // can send in both sessions.
    broker_test::TestClient publisher(broker.port(), mqtt_core::Version::V5);
    ASSERT_TRUE(publisher.connect(broker_test::make_connect("publisher", mqtt_core::Version::V5)));
    tessel_ui::testing::Harness h;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, h.ctx());

    // Reads something from the connection's entry. When there is no entry, the caller gets the
    // empty value of the same type: false, 0 or no topic, which the waiting loops take for not
    // yet.
    const auto read_plant = [&](const auto& look) {
        return mqtt_ui_test::PluginProbe::engine(plugin)->shared()->read([&](const mqtt_engine::shared::State& s) {
            const auto* c = s.find("plant");
            return c ? look(*c) : decltype(look(*c))();
        });
    };
    const auto topic_logged = [](const mqtt_engine::ConnState& c, std::string_view topic) {
        return std::any_of(c.packets.begin(), c.packets.end(), [&](const PacketRecord& p) { return p.topic == topic; });
    };
    // The session after `earlier`: subscribed, then a PUBLISH to {prefix}/a and one to {prefix}/b logged.
    const auto session_logs = [&](std::uint64_t earlier, std::string_view prefix) {
        // The generation has to differ from the earlier one, or the old session's granted
        // subscription would end the wait too soon. Publishing before the new subscription is
        // granted would lose the message, as it would not be delivered to this client.
        const bool subscribed = until(plugin, [&] {
            return read_plant([&](const mqtt_engine::ConnState& c) {
                return c.generation != earlier && !c.subscriptions.empty() &&
                       c.subscriptions[0].state == mqtt_engine::SubscriptionItem::granted;
            });
        });
        if (!subscribed) return false;
        for (const char* level : {"a", "b"}) {
            const std::string topic = fmt::format("{}/{}", prefix, level);
            if (!publisher.publish(broker_test::message(topic, "1"))) return false;
            // The second message is sent only after the first has been logged. That fixes the
            // order: b is the newest and stands in row 0, a in row 1.
            if (!until(plugin, [&] { return read_plant([&](const mqtt_engine::ConnState& c) { return topic_logged(c, topic); }); }))
                return false;
        }
        return true;
    };
    const auto generation = [&] { return read_plant([](const mqtt_engine::ConnState& c) { return c.generation; }); };

    ASSERT_TRUE(mqtt_ui_test::PluginProbe::connect(plugin, "plant"));
    ASSERT_TRUE(session_logs(0, "gone"));
    const auto packets = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Packets, "plant");
    const auto topics = mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Topics, "plant");
    const auto draw_packets = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, packets, ui); };
    const auto draw_topics = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, topics, ui); };
    h.frame(draw_packets);
    h.frame(draw_packets);
    ASSERT_NE(h.text_in(packet_row(1)).find("gone/a"), std::string::npos) << screen_text(h);
    h.click(packet_row(1).centre(), draw_packets);
    h.frame(draw_packets);
    // The pointer is kept and read again after the reconnect, so it shows what the same view state
    // has become. It is not used after the tab is closed.
    const pk::PacketsViewState* state = mqtt_ui_test::PluginProbe::tab_views(plugin).packets_state("plant");
    ASSERT_TRUE(state && state->selected && state->decoded);
    const std::uint64_t chosen = *state->selected;
    ASSERT_EQ(state->decoded->seq, chosen) << "the inspector explains the packet clicked";

    const std::uint64_t first = generation();
    // The Topics tab is drawn before and after the reconnect, so the packets page gets no frame in
    // which it could notice the change step by step.
    h.frame(draw_topics);
    ASSERT_TRUE(mqtt_ui_test::PluginProbe::connect(plugin, "plant"));
    ASSERT_TRUE(session_logs(first, "here"));
    h.frame(draw_topics);
    const auto topic_of = [&](std::uint64_t seq) {
        return read_plant([&](const mqtt_engine::ConnState& c) {
            const auto p = std::find_if(c.packets.begin(), c.packets.end(), [&](const PacketRecord& r) { return r.seq == seq; });
            return p != c.packets.end() ? p->topic : std::nullopt;
        });
    };
    // This is the condition that gives the test its meaning: the number chosen earlier now belongs
    // to another packet. If the numbers did not meet, an inspector that still held the old packet
    // would go unnoticed.
    ASSERT_EQ(topic_of(chosen), "here/a") << "the new session numbered its packets from 1 again";

    h.frame(draw_packets);
    h.frame(draw_packets);
    EXPECT_EQ(screen_text(h).find("gone/"), std::string::npos) << "nothing of the earlier session\n" << screen_text(h);
    // The view may come back with or without a selection. If there is one, the decoded packet must
    // have its number and also its topic, since the number alone is the same in both sessions.
    if (state->selected) {
        ASSERT_TRUE(state->decoded && state->decoded->packet);
        EXPECT_EQ(state->decoded->seq, *state->selected);
        EXPECT_EQ(std::get<mqtt_core::Publish>(state->decoded->packet->packet).topic, topic_of(*state->selected))
            << "the fields explain the packet the inspector heads";
    }
    plugin.tab_closed(packets);
    plugin.shutdown();
}

}  // namespace
