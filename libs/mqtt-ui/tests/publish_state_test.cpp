// What the publish dialog derives from its state: the payload of a metric, the properties, the
// topic's problems, the previewed bytes (read back by the codec's own decoder), the opening state
// and the outcome lines of a sent publish.
#include <mqtt_ui/publish/form.hpp>
#include <mqtt_ui/publish/state.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

namespace dialogs = mqtt_ui::dialogs;
namespace sp = mqtt_core::sparkplug;
using mqtt_ui::publish::MetricDraft;
using mqtt_ui::publish::OutcomeLine;
using mqtt_ui::publish::PublishDialog;

// A connected session as can_publish and track_publish take it. Negotiated is filled in, so a test
// can lower a single broker limit through it without creating it first.
mqtt_engine::ConnState up_session(bool mqtt5 = true) {
    mqtt_engine::ConnState c;
    c.conn_id = "bench";
    c.mqtt5 = mqtt5;
    c.status.value = mqtt_engine::SessionStatus::Up{};
    c.negotiated = mqtt_engine::Negotiated{};
    c.max_requests = 10;
    return c;
}

// Fields not set here keep the PublishDialog defaults. One of those is a non-empty user property,
// so tests that count properties either clear it first or include it in their number.
mqtt_ui::publish::PublishDialog plain(std::string topic, std::string payload) {
    PublishDialog d;
    d.conn = "bench";
    d.topic = std::move(topic);
    d.payload = std::move(payload);
    return d;
}

TEST(PublishPayload, AMetricIsEncodedByItsDatatypeOrRefusedWithItsText) {
    struct Case {
        std::uint8_t datatype;
        std::string value;
        std::optional<sp::TypedValue> expected;  // none: refused with `problem`
        std::string problem;
    };
    // The expected column shows what each datatype number means to the encoder: 3 and 4 are
    // integers, 9 a float, 10 a double, 11 a boolean, 12 text. Surrounding blanks are trimmed for
    // booleans and text alike. An empty value is valid text but not a number, nan is refused
    // although many parsers accept it, and the twenty nines do not fit in 64 bits.
    const std::vector<Case> cases{
        {11, "  TRUE ", sp::TypedValue{sp::TypedValue::Boolean{true}}, ""},
        {11, "0", sp::TypedValue{sp::TypedValue::Boolean{false}}, ""},
        {11, "yes", std::nullopt, "Boolean takes true or false"},
        {9, "-18.0", sp::TypedValue{sp::TypedValue::Float{-18.0f}}, ""},
        {9, "1e3", sp::TypedValue{sp::TypedValue::Float{1000.0f}}, ""},
        {9, "nan", std::nullopt, "Not a number of that datatype"},
        {10, "2.5", sp::TypedValue{sp::TypedValue::Double{2.5}}, ""},
        {3, "-42", sp::TypedValue{sp::TypedValue::Int{-42}}, ""},
        {3, "+7", sp::TypedValue{sp::TypedValue::Int{7}}, ""},
        {3, "1.5", std::nullopt, "Not a number of that datatype"},
        {3, "-", std::nullopt, "Not a number of that datatype"},
        {3, "", std::nullopt, "Not a number of that datatype"},
        {4, "99999999999999999999", std::nullopt, "Not a number of that datatype"},
        {12, "", sp::TypedValue{sp::TypedValue::Text{""}}, ""},
        {12, " open valve ", sp::TypedValue{sp::TypedValue::Text{"open valve"}}, ""},
    };
    for (const Case& c : cases) {
        // The time is passed in rather than read from a clock, which lets the checks below demand
        // the same millisecond on the payload and on its metric.
        const auto made = mqtt_ui::publish::metric_payload(mqtt_ui::publish::MetricDraft{"m", c.value, c.datatype}, 1'700'000'000'123);
        if (!c.expected) {
            // A refusal must leave no bytes behind, so a caller cannot send a half-built payload
            // along with the problem text.
            EXPECT_TRUE(made.bytes.empty()) << c.value;
            EXPECT_EQ(made.problem, c.problem) << c.value;
            continue;
        }
        // The problem is dereferenced only when the assertion fails, which is exactly when it
        // holds a text.
        ASSERT_FALSE(made.problem) << c.value << ": " << *made.problem;
        const auto payload = sp::pb::decode_payload(made.bytes);
        ASSERT_TRUE(payload) << c.value;
        EXPECT_EQ(payload->timestamp, 1'700'000'000'123u);
        EXPECT_FALSE(payload->seq) << "commands carry no seq";
        ASSERT_EQ(payload->metrics.size(), 1u);
        const sp::Metric& m = payload->metrics.front();
        EXPECT_EQ(m.name, "m");
        EXPECT_EQ(m.datatype, c.datatype);
        EXPECT_EQ(m.timestamp, 1'700'000'000'123u);
        // Comparing the typed value covers the kind as well as the number, so an Int 42 would not
        // pass for a Float 42.
        EXPECT_EQ(sp::metric_typed_value(m, std::nullopt), c.expected) << c.value;
    }
}

TEST(PublishProperties, ExpiryAndUserPropertiesAreReadAsTyped) {
    // Blanks and a leading plus are tolerated, but the whole text must be a number from 1 to
    // 4294967295, the largest 32-bit value. Zero, a sign below it, a unit suffix or one more than
    // the maximum all give no expiry instead of a clamped one.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::optional<std::uint32_t>>>{
             {" 3600 ", 3600}, {"+30", 30}, {"0", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt},
             {"1h", std::nullopt}, {"4294967295", 4294967295u}, {"4294967296", std::nullopt}, {"", std::nullopt}})
        EXPECT_EQ(mqtt_ui::publish::parse_expiry(text), expected) << text;

    using Pairs = std::vector<mqtt_core::StringPair>;
    // Commas and semicolons both separate pairs. A piece without an equals sign becomes a name
    // with an empty value, and the reverse, an empty name with a value, is kept too.
    EXPECT_EQ(mqtt_ui::publish::parse_user_properties("a=1, b = 2;c"), (Pairs{{"a", "1"}, {"b", "2"}, {"c", ""}}));
    EXPECT_EQ(mqtt_ui::publish::parse_user_properties("=x"), (Pairs{{"", "x"}}));
    // The empty piece between the two semicolons yields no pair, and the trailing newline is
    // trimmed off the last name.
    EXPECT_EQ(mqtt_ui::publish::parse_user_properties("site=A, line = 2;;x\n"), (Pairs{{"site", "A"}, {"line", "2"}, {"x", ""}}));
    // Only the first equals sign splits, so a value may itself contain one.
    EXPECT_EQ(mqtt_ui::publish::parse_user_properties("a=b=c"), (Pairs{{"a", "b=c"}}));
    EXPECT_EQ(mqtt_ui::publish::parse_user_properties("k=1,k=2"), (Pairs{{"k", "1"}, {"k", "2"}})) << "repeated names go out";
}

// The format indicator says "UTF-8" for a well-formed text payload only.
TEST(PublishProperties, TheFormatIndicatorMarksWellFormedTextOnly) {
    using namespace std::string_literals;
    // Held as the general Property type so that std::count can compare it directly with the items
    // of the list.
    const mqtt_core::Property utf8 = mqtt_core::PayloadFormatIndicator{1};
    struct Case {
        std::string payload;
        bool indicated;
    };
    // The literal with 0xFF is split in two because a hex escape takes as many hex digits as
    // follow, and the letter b is one of them. An empty payload counts as not indicated, although
    // it is trivially well formed.
    const std::vector<Case> cases{
        {"21.5", true},         {"\u00e9t\u00e9 \u2192", true}, {"\xEF\xBF\xBD", true},  // U+FFFD itself
        {"", false},            {"\xC3", false},             {"\xC0\xAF", false},     // cut short, overlong
        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"a\xFF" "b"s, false},  // surrogate, past U+10FFFF
    };
    for (const Case& c : cases) {
        mqtt_ui::publish::PublishDialog d = plain("plant/a", c.payload);
        d.user_properties.clear();
        // A null session is allowed: the preview can be built before there is any connection.
        const auto p = mqtt_ui::publish::preview_publish(d, mqtt_ui::store::Profile{}, nullptr, 0);
        EXPECT_EQ(std::count(p.props.items.begin(), p.props.items.end(), utf8), c.indicated ? 1 : 0) << c.payload;
    }
}

TEST(PublishProperties, JsonGetsItsContentTypeAndOnlyMqtt5CarriesProperties) {
    mqtt_ui::store::Profile v5;
    mqtt_ui::publish::PublishDialog json = plain("plant/a", R"({"a":1})");
    json.user_properties.clear();
    // The positions are checked as well as the contents: the format indicator comes first and the
    // content type after it.
    auto p = mqtt_ui::publish::preview_publish(json, v5, nullptr, 0);
    ASSERT_EQ(p.props.items.size(), 2u);
    EXPECT_EQ(p.props.items[0], mqtt_core::Property(mqtt_core::PayloadFormatIndicator{1}));
    EXPECT_EQ(p.props.items[1], mqtt_core::Property(mqtt_core::ContentType{"application/json"}));

    // An opening brace alone is not enough for the JSON content type; the text has to parse. It is
    // still well-formed UTF-8, so the indicator stays.
    PublishDialog broken = plain("plant/a", "{oops");
    broken.user_properties.clear();
    p = mqtt_ui::publish::preview_publish(broken, v5, nullptr, 0);
    EXPECT_FALSE(p.payload_is_json);
    ASSERT_EQ(p.props.items.size(), 1u) << "the format indicator only";

    PublishDialog metric = plain("spBv1.0/G/NCMD/n", "");
    // With a metric set, the payload is encoded from it and the empty text field plays no part.
    // The result is binary, hence no indicator. The user property is not cleared this time and
    // makes up the second item.
    metric.metric = mqtt_ui::publish::MetricDraft{"Node Control/Rebirth", "true", 11};
    metric.content_type = "application/x-sparkplug";
    p = mqtt_ui::publish::preview_publish(metric, v5, nullptr, 0);
    ASSERT_EQ(p.props.items.size(), 2u) << "no format indicator, the typed content type and the default user property";
    EXPECT_EQ(p.props.items[0], mqtt_core::Property(mqtt_core::ContentType{"application/x-sparkplug"}));

    mqtt_ui::store::Profile v311;
    // Profile version 4 is MQTT 3.1.1, whose PUBLISH has no property section, so the draft that
    // gave two items above now gives none.
    v311.version = 4;
    p = mqtt_ui::publish::preview_publish(json, v311, nullptr, 0);
    EXPECT_TRUE(p.props.items.empty());

    PublishDialog clear = plain("plant/a", "ignored");
    // Clearing sends an empty retained PUBLISH, which is how MQTT removes a retained message. The
    // typed payload is ignored, and even the default user property is left off.
    clear.clear = true;
    clear.retain = true;
    p = mqtt_ui::publish::preview_publish(clear, v5, nullptr, 0);
    EXPECT_TRUE(p.payload.empty());
    EXPECT_TRUE(p.props.items.empty());
}

TEST(PublishTopic, ProblemsComeInTheirOrder) {
    // Where two problems apply, the first check decides: $SYS/+ is reported for its wildcard, not
    // for the dollar sign. Blanks alone count as empty, yet a leading blank before real text is
    // accepted. The explicit length 3 keeps the text from ending at its U+0000, and 65,536 bytes
    // is one more than the two-byte length prefix can express.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"   ", "The topic is empty"},
        {"", "The topic is empty"},
        {" plant/a", std::nullopt},
        {"plant/+/a", "Wildcards + and # are for subscriptions, not for a topic name"},
        {"$SYS/+", "Wildcards + and # are for subscriptions, not for a topic name"},
        {"$SYS/broker", "Topics starting with $ belong to the broker"},
        {std::string("a\0b", 3), "a topic cannot contain U+0000"},
        {std::string(65'536, 'a'), "a topic is at most 65,535 bytes"},
    };
    // The topic is cut to 20 characters so that a failure on the longest case does not flood the
    // output.
    for (const auto& [topic, problem] : cases) EXPECT_EQ(mqtt_ui::publish::topic_problem(topic), problem) << topic.substr(0, 20);
}

// The previewed bytes are exactly one valid PUBLISH that the codec reads back as the dialog meant it.
TEST(PublishPreview, TheBytesDecodeToThePublishTheDialogDescribes) {
    // Both protocol versions are crossed with all three QoS levels because each changes the
    // layout: QoS above 0 adds a packet id, and version 5 adds a property section.
    for (const std::uint8_t version : {std::uint8_t{5}, std::uint8_t{4}}) {
        for (const std::uint8_t qos : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
            mqtt_ui::store::Profile profile;
            profile.version = version;
            mqtt_ui::publish::PublishDialog d = plain("cold/line-a/cmd/c2", R"({"enable": true})");
            d.qos = qos;
            d.retain = true;
            d.expiry = "60";
            const auto p = mqtt_ui::publish::preview_publish(d, profile, nullptr, 0);
            mqtt_core::DecodeOptions options;
            // The packet does not carry its protocol version, so the decoder has to be told; with
            // the wrong one it would take payload bytes for properties or the other way round.
            options.version = version == 4 ? mqtt_core::Version::V311 : mqtt_core::Version::V5;
            options.annotate = true;
            const auto decoded = mqtt_core::decode_packet(p.packet, options);
            ASSERT_TRUE(decoded) << int(version) << "/" << int(qos);
            // The decoded length equals the buffer size, so nothing trails the packet.
            EXPECT_EQ(decoded->length, p.packet.size());
            EXPECT_EQ(decoded->fields, p.fields) << "the preview explains its bytes as the decoder does";
            const auto& publish = std::get<mqtt_core::Publish>(decoded->packet);
            EXPECT_EQ(publish.topic, d.topic);
            EXPECT_EQ(static_cast<int>(publish.qos), qos);
            EXPECT_TRUE(publish.retain);
            // The real id is not known before sending. A packet id takes two bytes whatever its
            // value, so using 1 keeps the previewed size right.
            EXPECT_EQ(publish.pid, qos == 0 ? 0 : 1) << "a placeholder of the same length";
            EXPECT_EQ(std::string(publish.payload.begin(), publish.payload.end()), d.payload);
            EXPECT_EQ(publish.props.items.size(), version == 4 ? 0u : 4u) << "format, expiry, content type, user property";
            // The note about the packet id must appear for QoS 1 and 2 and be missing for QoS 0,
            // which has no id.
            EXPECT_EQ(mqtt_ui::publish::wire_line_text(p.packet, qos).find("packet id: the session's next") != std::string::npos, qos > 0);
        }
    }
}

TEST(PublishPreview, APacketOverTheBrokersLimitIsFlagged) {
    auto session = up_session();
    // The topic with its length prefix takes 9 bytes and the payload 40, so the packet is well
    // past this limit before its header is counted.
    session.negotiated->maximum_packet_size = 20;
    mqtt_ui::store::Profile profile;
    const auto p = mqtt_ui::publish::preview_publish(plain("plant/a", std::string(40, 'x')), profile, &session, 0);
    // over_limit holds the limit that was exceeded, not the number of bytes in excess.
    EXPECT_EQ(p.over_limit, 20u);
    EXPECT_FALSE(mqtt_ui::publish::can_publish(plain("plant/a", std::string(40, 'x')), p, profile, &session));
}

// The wire line names the broker's limit as a size: whole megabytes without a decimal, kilobytes
// truncated.
TEST(PublishForm, TheWireLineNamesTheBrokersLimitAsASize) {
    auto session = up_session();
    // A tiny limit first yields a preview that is really over it. The loop then replaces only the
    // number shown, so no packet of a megabyte has to be built.
    session.negotiated->maximum_packet_size = 20;
    mqtt_ui::store::Profile profile;
    mqtt_ui::publish::PublishDialog d = plain("plant/a", std::string(40, 'x'));
    mqtt_ui::publish::PublishPreview p = mqtt_ui::publish::preview_publish(d, profile, &session, 0);
    ASSERT_EQ(p.over_limit, 20u);
    tessel_ui::testing::Harness h;
    // The expected texts are written without blanks to match the lines as the harness returns
    // them. 1,048,576 is exactly one megabyte, and 1,500 bytes shows as 1KB with its fraction
    // dropped.
    for (const auto& [limit, text] : std::vector<std::pair<std::uint32_t, std::string>>{
             {1'048'576, "overthebroker'sMaximumPacketSize1MB"}, {1'500, "overthebroker'sMaximumPacketSize1KB"}}) {
        p.over_limit = limit;  // as the dialog finds it for a packet longer than that
        h.frame([&](tessel_ui::Ui& ui) { mqtt_ui::publish::publish_form(ui, d, mqtt_ui::publish::publish_view(d, profile, p, &session)); });
        const auto lines = h.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}));
        // Only the end is compared, because the same line may begin with other text about the
        // packet.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(text); })) << limit;
    }
}

TEST(PublishOpening, NothingIsProposedThatTheUserDidNotAskFor) {
    // Without a topic the draft starts at QoS 1 with no payload and no metric; the one thing
    // filled in is the requesting user property.
    auto d = mqtt_ui::publish::open_publish({.conn = "bench"}, nullptr);
    EXPECT_EQ(d.topic, "") << "no default plant command";
    EXPECT_EQ(d.payload, "");
    EXPECT_EQ(d.qos, 1);
    EXPECT_FALSE(d.metric);
    EXPECT_EQ(d.user_properties, "requested-by=hvx-ops");

    // The stored payload is handed over by pointer, and null means that none is known for the
    // topic.
    const std::vector<std::uint8_t> stored{'4', '2'};
    d = mqtt_ui::publish::open_publish({.conn = "bench", .topic = "plant/a"}, &stored);
    EXPECT_EQ(d.payload, "42") << "the last payload seen on the topic";
    // These two bytes are not valid UTF-8, so the text field stays empty instead of showing a
    // garbled copy that could be sent back altered.
    const std::vector<std::uint8_t> binary{0xFF, 0xFE};
    EXPECT_EQ(mqtt_ui::publish::open_publish({.conn = "bench", .topic = "plant/a"}, &binary).payload, "");

    // On a Sparkplug command topic the stored text is ignored even though it is given. The draft
    // gets a metric instead, and QoS drops from 1 to 0.
    d = mqtt_ui::publish::open_publish({.conn = "bench", .topic = "spBv1.0/G/NCMD/n1"}, &stored);
    EXPECT_EQ(d.payload, "");
    EXPECT_EQ(d.qos, 0);
    EXPECT_EQ(d.metric, (mqtt_ui::publish::MetricDraft{"Node Control/Rebirth", "true", 11}));
    // A device command proposes a different metric from a node command: a setpoint with datatype
    // 9, which the payload test above encodes as a float.
    d = mqtt_ui::publish::open_publish({.conn = "bench", .topic = "spBv1.0/G/DCMD/n1/d1"}, nullptr);
    EXPECT_EQ(d.metric, (mqtt_ui::publish::MetricDraft{"setpoint", "-18.0", 9}));
    // Data and state topics are not commands, so the Sparkplug prefix alone does not bring up a
    // metric.
    EXPECT_FALSE(mqtt_ui::publish::open_publish({.conn = "bench", .topic = "spBv1.0/G/NDATA/n1"}, nullptr).metric);
    EXPECT_FALSE(mqtt_ui::publish::open_publish({.conn = "bench", .topic = "spBv1.0/STATE/host"}, nullptr).metric);

    d = mqtt_ui::publish::open_publish({.conn = "bench", .topic = "plant/a", .qos = 1, .retain = true, .clear = true}, nullptr);
    EXPECT_TRUE(d.clear && d.retain);
}

TEST(PublishGuard, ALivePlantWaitsForTheTopicsLastLevelExactly) {
    mqtt_ui::store::Profile live;
    live.safety = mqtt_ui::store::Safety::Live;
    const auto session = up_session();
    mqtt_ui::publish::PublishDialog d = plain("cold/line-a/cmd/compressor-c2", "{}");
    const auto p = mqtt_ui::publish::preview_publish(d, live, &session, 0);
    EXPECT_FALSE(mqtt_ui::publish::can_publish(d, p, live, &session));
    // Each of these is a near miss: different case, a trailing blank, and a mere prefix. The word
    // is compared exactly, without trimming.
    for (const char* typed : {"Compressor-c2", "compressor-c2 ", "compressor"}) {
        d.confirm = typed;
        EXPECT_FALSE(mqtt_ui::publish::can_publish(d, p, live, &session)) << typed;
    }
    d.confirm = "compressor-c2";
    EXPECT_TRUE(mqtt_ui::publish::can_publish(d, p, live, &session));
    // The right word does not help without a session to send through.
    EXPECT_FALSE(mqtt_ui::publish::can_publish(d, p, live, nullptr)) << "no session";

    mqtt_ui::store::Profile bench;
    // The default profile is not live and asks for no word, so an empty confirmation passes.
    EXPECT_TRUE(mqtt_ui::publish::can_publish(plain("plant/a", "1"), p, bench, &session));
    mqtt_ui::store::Profile read_only;
    read_only.safety = mqtt_ui::store::Safety::ReadOnly;
    // The same draft that was just allowed is refused on a read-only connection.
    EXPECT_FALSE(mqtt_ui::publish::can_publish(plain("plant/a", "1"), p, read_only, &session));
}

// A topic whose last level is empty still asks for a word: the last level that is not, or the
// whole topic when it has none.
TEST(PublishGuard, ALivePlantNeverAsksForAnEmptyWord) {
    mqtt_ui::store::Profile live;
    live.safety = mqtt_ui::store::Safety::Live;
    const auto session = up_session();
    // Splitting a// gives the levels a, empty and empty, so the word is a. A topic made of slashes
    // alone has no non-empty level and is itself the word.
    const std::pair<const char*, const char*> cases[] = {{"plant/line/cmd/", "cmd"}, {"a//", "a"}, {"/", "/"}, {"//", "//"}};
    for (const auto& [topic, word] : cases) {
        mqtt_ui::publish::PublishDialog d = plain(topic, "1");
        const auto p = mqtt_ui::publish::preview_publish(d, live, &session, 0);
        // The confirmation is still empty at this point. If the wanted word could be empty too,
        // the two would match and the guard would open with nothing typed.
        EXPECT_FALSE(mqtt_ui::publish::can_publish(d, p, live, &session)) << topic;
        d.confirm = word;
        EXPECT_TRUE(mqtt_ui::publish::can_publish(d, p, live, &session)) << topic;
    }
}

// The outcome lines of one request record at a given time after the click.
struct Tracked {
    mqtt_engine::ConnState session = up_session();
    mqtt_ui::publish::PublishDialog dialog = plain("plant/line/cmd", "hello");

    // Puts the dialog where it stands just after the click. Request 7 is the number that ties it
    // to the record added below, and times count from 10,000 ms.
    Tracked() {
        dialog.sent = true;
        dialog.request = 7;
        dialog.sent_at = 10'000;
    }
    // Returns a reference into the requests vector, valid only until another record is added. The
    // payload length of 5 matches the text hello, and the status is left for the caller to set.
    mqtt_engine::PublishRequest& record(mqtt_core::QoS qos) {
        mqtt_engine::PublishRequest r;
        r.request = 7;
        r.topic = dialog.topic;
        r.payload_len = 5;
        r.qos = qos;
        r.packet_id = 3;
        session.requests.push_back(r);
        return session.requests.back();
    }
    // The dialog is kept between calls, so a test can step through time. Its lines describe the
    // latest state and are not a growing log: the first one changes as the request moves on.
    std::vector<std::string> at(std::int64_t ms_after) {
        mqtt_ui::publish::track_publish(dialog, session, dialog.sent_at + ms_after);
        std::vector<std::string> texts;
        for (const mqtt_ui::publish::OutcomeLine& l : dialog.lines) texts.push_back(l.text);
        return texts;
    }
};

TEST(PublishOutcome, Qos2ShowsThePubrecAndThePubcompCodesEachFromItsOwnPacket) {
    Tracked t;
    auto& r = t.record(mqtt_core::QoS::ExactlyOnce);
    // Received means that the PUBREC is in but the handshake is not over, so the line still waits
    // even though a code is already known.
    r.status = mqtt_engine::RequestStage::Received;
    r.ack_code = 0x10;
    EXPECT_EQ(t.at(5), (std::vector<std::string>{"PUBLISH sent · packet id 3, waiting for the acknowledgement…"}));
    t.session.requests.back().status = mqtt_engine::RequestStage::Acknowledged;
    t.session.requests.back().complete_code = 0x00;
    t.session.requests.back().round_trip_ms = 12;
    // The first code is the ack_code set earlier and the second the complete_code, so neither may
    // overwrite the other.
    EXPECT_EQ(t.at(20).front(), "PUBREC 0x10 → PUBREL → PUBCOMP 0x00 Success · packet id 3 · 12 ms");
    t.session.requests.back().status = mqtt_engine::RequestStage::Refused;
    t.session.requests.back().complete_code = 0x92;
    // The refusal names 0x92 from the completing packet, not the earlier 0x10, which is a success
    // code.
    EXPECT_EQ(t.at(20).front(), "The broker refused it: 0x92 Packet Identifier not found");
}

TEST(PublishOutcome, AcknowledgementsReadBacksAndTheirWait) {
    {
        Tracked t;
        // No record has been added yet, so the dialog can only name the topic it is sending to.
        EXPECT_EQ(t.at(0), (std::vector<std::string>{"PUBLISH plant/line/cmd…"}));
        EXPECT_FALSE(t.dialog.finished);
    }
    {
        Tracked t;
        auto& r = t.record(mqtt_core::QoS::AtLeastOnce);
        r.status = mqtt_engine::RequestStage::Acknowledged;
        r.ack_code = 0x10;
        // Code 0x10 counts as accepted, so the request is done, but the dialog goes on waiting for
        // a read-back until 1,500 ms have passed since the click.
        EXPECT_EQ(t.at(100).front(), "PUBACK 0x10 No matching subscribers · packet id 3: accepted, but nobody subscribes to it");
        EXPECT_EQ(t.dialog.lines.size(), 1u);
        EXPECT_FALSE(t.dialog.finished) << "the read-back wait is not over";
        EXPECT_EQ(t.at(1'501).back(), "No subscription of this session matches: subscribe to the topic to read it back");
        EXPECT_TRUE(t.dialog.finished);
    }
    {
        Tracked t;
        mqtt_engine::SubscriptionItem sub;
        sub.filter = "plant/#";
        sub.id = 4;
        // The filter matches the topic, yet No Local stops the echo, so the explanation differs
        // from the one for having no matching subscription.
        sub.opts.no_local = true;
        t.session.subscriptions.push_back(sub);
        t.record(mqtt_core::QoS::AtMostOnce).status = mqtt_engine::RequestStage::Sent;
        // Exactly 1,500 ms still belongs to the wait; the closing line appears one millisecond
        // later.
        EXPECT_EQ(t.at(1'500).front(), "QoS 0: the broker sends no acknowledgement; only a read-back proves it arrived");
        EXPECT_EQ(t.dialog.lines.size(), 1u);
        EXPECT_EQ(t.at(1'501).back(), "Subscription 4 has No Local: the broker does not send this client its own message back");
    }
    {
        Tracked t;
        mqtt_engine::SubscriptionItem a, b;
        a.filter = "other/#";
        a.id = 1;
        b.filter = "plant/+/cmd";
        b.id = 2;
        t.session.subscriptions = {a, b};
        t.dialog.retain = true;
        auto& r = t.record(mqtt_core::QoS::AtLeastOnce);
        r.status = mqtt_engine::RequestStage::Acknowledged;
        r.ack_code = 0;
        // The echo arrives at 10,042 against a click at 10,000, which gives the 42 ms below. It
        // names subscription 2, the one whose filter matches; other/# does not.
        r.echo = mqtt_engine::RequestEcho{{2}, 10'042, 9, true, true};
        const auto lines = t.at(60);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1].substr(0, 37), "Seen again on subscription 2 plant/+/");
        EXPECT_NE(lines[1].find("· 42 ms · 5 bytes, identical · RETAIN 1 (retain as published)"), std::string::npos) << lines[1];
        EXPECT_EQ(lines[2], "The broker now keeps this message: every new subscriber gets it until you clear it");
        // The echo ends the wait early: the dialog is finished at 60 ms, long before the 1,500 ms
        // limit.
        EXPECT_TRUE(t.dialog.finished);
    }
    {
        Tracked t;
        // A status can also hold a text instead of a stage. The request then never left, and the
        // reason is shown at once.
        t.record(mqtt_core::QoS::AtLeastOnce).status = std::string("RETAIN is not available on this broker");
        EXPECT_EQ(t.at(0).front(), "Not sent: RETAIN is not available on this broker");
    }
}

TEST(PublishForm, TheReadBackNoteNamesTheMatchingSubscriptions) {
    mqtt_engine::SubscriptionItem a, b, c;
    a.filter = "plant/#";
    a.id = 1;
    b.filter = "plant/line/+";
    b.id = 4;
    c.filter = "other/#";
    // Matching subscriptions are listed in their own order as id and filter, and the one for
    // other/# is left out.
    EXPECT_EQ(mqtt_ui::publish::read_back_note({a, b, c}, "plant/line/cmd"),
              "Matches subscription 1 plant/#, 4 plant/line/+: the message comes back as a read-back.");
    EXPECT_EQ(mqtt_ui::publish::read_back_note({c}, "plant/line/cmd"),
              "No subscription of this session matches; there will be nothing to read back.");
}

}  // namespace
