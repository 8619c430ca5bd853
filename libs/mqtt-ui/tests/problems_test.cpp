// The attention items of one connection, rule by rule, over hand-built session records and
// Sparkplug trackers, and their order: errors first, one severity in rule order.
#include <mqtt_ui/proto/problems.hpp>
#include <mqtt_ui/views/utilities.hpp>

#include <mqtt_core/sparkplug/pb_writer.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

using mqtt_ui::proto::CertificatesPage;
using mqtt_ui::proto::Problem;
using mqtt_ui::proto::Severity;
namespace sp = mqtt_core::sparkplug;

// A fixed clock handed to the rules, so ages such as "30 s ago" and day counts come out the same
// on each run.
constexpr std::int64_t problems_now = 1'766'830'500'000;
// In milliseconds, the unit of the clock above: 24 * 60 * 60 * 1000.
constexpr std::int64_t one_day = 86'400'000;

// What a rule reads, set up by each case.
struct Scene {
    mqtt_ui::store::Profile profile;
    std::vector<mqtt_engine::CertSummary> client;
    // Present from the start, so a case changes just the part it is about. Resetting it stands for
    // a connection without a session.
    std::optional<mqtt_engine::ConnState> session = mqtt_engine::ConnState{};
    std::optional<mqtt_engine::sim::SimStatus> bench;

    // A scene left as built raises no problem: the session is up and the lists are empty. What a
    // case gets back is therefore caused by its own setup.
    Scene() {
        profile.id = "c";
        session->url = "mqtt://10.0.0.5:1883";
        session->status.value = mqtt_engine::SessionStatus::Up{};
        session->mqtt5 = true;
    }
    std::vector<Problem> run() const {
        // An absent session or bench status is passed as null, and the pointers refer to members
        // of this scene. The clock is the fixed one above.
        return mqtt_ui::proto::problems(profile, {client, session ? &*session : nullptr, bench ? &*bench : nullptr, problems_now});
    }
    // Inserts the node or finds the one already there, so calling it twice with one id extends the
    // same node and keeps its devices. The second call does set born and birth again:
    // node("press") after node("press", false) makes the node live.
    mqtt_engine::EdgeNodeState& node(std::string id, bool born = true) {
        auto& n = session->sparkplug.nodes[{"Plant", id}];
        n.group_id = "Plant";
        n.edge_node_id = std::move(id);
        n.born = born;
        // An hour old. A node with a birth that is no longer born reads as dead, while one without
        // a birth was not seen alive.
        n.birth = std::uint64_t(problems_now - 3'600'000);
        return n;
    }
    // Also finds an existing entry. The name is written into the entry as well as used for the
    // key, and other members are left alone.
    mqtt_engine::TopicEntry& topic(const std::string& name) {
        auto& e = session->topics[name];
        e.topic = name;
        return e;
    }
};

mqtt_engine::CertSummary cert(std::string subject, std::int64_t not_after) {
    mqtt_engine::CertSummary c;
    c.subject = std::move(subject);
    c.not_after_ms = not_after;
    return c;
}

// The connection id is fixed to "c", the id Scene gives its profile. The target is either a
// command text or CertificatesPage.
Problem item(std::string title, std::string subject, std::string detail, mqtt_ui::proto::ProblemTarget target, Severity severity) {
    return {"c", std::move(title), std::move(subject), std::move(detail), std::move(target), severity};
}

// Uses the views' own date format, so the expected texts follow it and these cases do not pin how
// a date is written.
std::string valid_to(std::int64_t t) { return "Valid to " + mqtt_ui::views::format_date_ms(t); }
// The client certificate's detail adds what happens after that date; the broker certificate's
// detail is valid_to() alone.
std::string client_detail(std::int64_t t) { return valid_to(t) + "; the TLS handshake fails after that"; }

// Two metrics of different types, so that the joining comma and the printing of a Boolean and a
// Double are covered: "Node Control/Rebirth true, Setpoint 2.5".
std::vector<std::uint8_t> rebirth_payload() {
    sp::Payload p;
    p.metrics.push_back(sp::Metric::make("Node Control/Rebirth", sp::datatype::Boolean, {sp::TypedValue::Boolean{true}}));
    p.metrics.push_back(sp::Metric::make("Setpoint", sp::datatype::Double, {sp::TypedValue::Double{2.5}}));
    return sp::pb::encode_payload(p);
}

// The whole list is compared, so a rule that fires without being expected fails the case just as a
// missing one does. An empty list means silence.
struct Case {
    const char* name;
    std::function<void(Scene&)> setup;
    std::vector<Problem> expected;
};

TEST(MqttProblems, EachRuleOnItsOwn) {
    using Item = mqtt_engine::SubscriptionItem;
    // A started day counts as a whole one: 28 days and 1 ms give 29.
    const std::int64_t in29 = problems_now + 28 * one_day + 1;
    // One millisecond past the end is enough to count as expired.
    const std::int64_t gone = problems_now - 1;
    // Where a rule has a limit, neighbouring cases sit on both sides of it. The certificate
    // warning begins below 30 days: exactly 30 * one_day is silent, 29 warns. The subject is cut
    // to its CN part, so "O=Plant, CN=ops" shows as "CN=ops".
    const std::vector<Case> cases = {
        {"a client certificate with 30 days left is no concern yet", [](Scene& s) { s.client = {cert("CN=ops", problems_now + 30 * one_day)}; }, {}},
        {"29 days left", [&](Scene& s) { s.client = {cert("O=Plant, CN=ops", in29)}; },
         {item("Client certificate expires in 29 days", "CN=ops", client_detail(in29), CertificatesPage{}, Severity::Warning)}},
        {"1 ms left counts as a day", [](Scene& s) { s.client = {cert("CN=ops", problems_now + 1)}; },
         {item("Client certificate expires in 1 days", "CN=ops", client_detail(problems_now + 1), CertificatesPage{}, Severity::Warning)}},
        {"expired, and without a session the list ends there",
         [&](Scene& s) {
             s.client = {cert("CN=ops", gone)};
             s.session.reset();
         },
         {item("Client certificate expired", "CN=ops", client_detail(gone), CertificatesPage{}, Severity::Error)}},
        {"a failed session with its failure",
         [](Scene& s) {
             // The row takes its detail from last_failure and its subject from the session's URL.
             // The next case leaves the failure out and expects no row, so the Failed state alone
             // is not enough.
             s.session->status.value = mqtt_engine::SessionStatus::Failed{};
             s.session->last_failure = mqtt_engine::Failure{"CONNACK 0x86 Bad User Name or Password", problems_now, mqtt_engine::FailureKind::ConnackRefused, 0x86, true};
         },
         {item("Connection failed", "mqtt://10.0.0.5:1883", "CONNACK 0x86 Bad User Name or Password", "session:c", Severity::Error)}},
        {"failed without a failure record", [](Scene& s) { s.session->status.value = mqtt_engine::SessionStatus::Failed{}; }, {}},
        {"a retained DCMD names its metrics and its device",
         [](Scene& s) {
             // The levels split into group Plant, type DCMD, edge node press and device valve. The
             // detail drops the group, and the sentence ends with the device the metrics are for.
             auto& e = s.topic("spBv1.0/Plant/DCMD/press/valve");
             e.retained_command = true;
             // The last message is optional, so it must be created before its payload is filled.
             e.last = mqtt_engine::LastMessage{};
             e.last->payload = rebirth_payload();
         },
         {item("Retained command on a Sparkplug DCMD topic", "DCMD/press/valve",
               "Replayed to the gateway on every reconnect: Node Control/Rebirth true, Setpoint 2.5 for valve",
               "topic:c:spBv1.0/Plant/DCMD/press/valve", Severity::Error)}},
        {"a retained command that is not protobuf, and one on a topic that is not Sparkplug",
         [](Scene& s) {
             auto& e = s.topic("spBv1.0/Plant/NCMD/press");
             e.retained_command = true;
             e.last = mqtt_engine::LastMessage{};
             // In these three bytes the continuation bit is set, so the first varint does not end
             // and the decoding fails. The row is still raised, with a general sentence in place
             // of the metric names.
             e.last->payload = {0xFF, 0xFF, 0xFF};
             // This topic has no last message at all and gets the same general sentence, with its
             // last level "x" as detail. It is set up second but expected first, because the rows
             // follow the topic names and "plant" sorts before "spBv1.0".
             s.topic("plant/cmd/x").retained_command = true;
         },
         {item("Retained command on a Sparkplug NCMD topic", "x", "Replayed to the edge node on every reconnect",
               "topic:c:plant/cmd/x", Severity::Error),
          item("Retained command on a Sparkplug NCMD topic", "NCMD/press", "Replayed to the edge node on every reconnect",
               "topic:c:spBv1.0/Plant/NCMD/press", Severity::Error)}},
        {"a dead edge node; its dead device adds nothing",
         [](Scene& s) {
             // Not born but with a birth, so the node has died. Its device is not born either, yet
             // gets no row of its own, as the node's row already says that the device metrics are
             // stale.
             auto& n = s.node("press", false);
             n.bd_seq = 7;
             n.devices["valve"].device_id = "valve";
             s.node("never", false).birth.reset();  // never born: nothing to say
         },
         {item("Edge node dead (NDEATH)", "press", "bdSeq 7 · its device metrics are stale", "sparkplug:c:Plant/press", Severity::Warning)}},
        {"a dead node without bdSeq", [](Scene& s) { s.node("press", false); },
         {item("Edge node dead (NDEATH)", "press", "bdSeq ? · its device metrics are stale", "sparkplug:c:Plant/press", Severity::Warning)}},
        {"a dead device of a live node",
         [](Scene& s) {
             // The device is not marked born while its node is, which makes it dead in its own
             // right. Ages drop the started minute: 90 s shows as 1 min and 125 s as 2 min.
             auto& d = s.node("press").devices["valve"];
             d.device_id = "valve";
             d.death = std::uint64_t(problems_now - 90'000);
             d.last_message = std::uint64_t(problems_now - 125'000);
             // Fetches the same node again and adds a second device. It comes first in the result
             // because "pump" sorts before "valve".
             auto& quiet = s.node("press").devices["pump"];  // no death recorded, no message: both zero
             quiet.device_id = "pump";
         },
         {item("Device dead (DDEATH): metrics stale", "press/pump", "0 s ago · last data 0 s ago", "sparkplug:c:Plant/press/pump", Severity::Warning),
          item("Device dead (DDEATH): metrics stale", "press/valve", "1 min ago · last data 2 min ago", "sparkplug:c:Plant/press/valve",
               Severity::Warning)}},
        {"the newest gap speaks, and a gap hides the rebirth reason",
         [](Scene& s) {
             auto& n = s.node("press");
             // A gap holds who found it, when, the expected number, the number received and the
             // messages lost. The newest one decides the whole row: 2 lost, not 3, and its age of
             // 30 s makes it a warning. In the next case a gap exactly 600000 ms old has dropped
             // to information, and 255 → 0 counts as 1 lost because seq wraps after 255.
             n.seq_gaps.push_back({"NDATA press", std::uint64_t(problems_now - 900'000), 1, 2, 1});
             n.seq_gaps.push_back({"DDATA valve", std::uint64_t(problems_now - 30'000), 5, 7, 2});
             // Set so that the rebirth rule would have something to say; the expected list shows
             // that the gap takes its place.
             n.problem = "seq gap: expected 5, got 7";
         },
         {item("Sparkplug seq gap: 2 messages lost", "press · seq 5 → 7", "30 s ago · found by DDATA valve", "sparkplug:c:Plant/press",
               Severity::Warning)}},
        {"a gap 10 minutes old is only information",
         [](Scene& s) { s.node("press").seq_gaps.push_back({"NDATA press", std::uint64_t(problems_now - 600'000), 255, 0, 1}); },
         {item("Sparkplug seq gap: 1 message lost", "press · seq 255 → 0", "10 min ago · found by NDATA press", "sparkplug:c:Plant/press",
               Severity::Info)}},
        {"a rebirth reason alone", [](Scene& s) { s.node("press").problem = "NDATA: temp not in the NBIRTH"; },
         {item("Edge node needs a rebirth", "press", "NDATA: temp not in the NBIRTH", "sparkplug:c:Plant/press", Severity::Info)}},
        {"a broker certificate with 10 days left, not verified",
         [](Scene& s) {
             s.session->tls_info = mqtt_engine::TlsInfo{};
             // The first certificate is the broker's own and the second its issuer. The issuer has
             // 900 days left, so the row and its subject come from the first.
             s.session->tls_info->certificates = {cert("CN=broker.plant", problems_now + 10 * one_day), cert("CN=Plant CA", problems_now + 900 * one_day)};
             // Adds a row of its own beside the expiry and leads to the connection's edit command,
             // as verification is set in the profile and not in the certificate.
             s.session->tls_info->verify_off = true;
         },
         {item("Broker certificate expires in 10 days", "CN=broker.plant", valid_to(problems_now + 10 * one_day), CertificatesPage{}, Severity::Warning),
          item("Broker certificate not verified", "CN=broker.plant", "Verification is off: any machine at that address gets the password",
               "edit:c", Severity::Warning)}},
        {"an expired broker certificate is an error",
         [&](Scene& s) {
             s.session->tls_info = mqtt_engine::TlsInfo{};
             // Verification is left on here, so the expiry is the single row. Past the date the
             // severity rises from warning to error.
             s.session->tls_info->certificates = {cert("CN=broker.plant", gone)};
         },
         {item("Broker certificate expired", "CN=broker.plant", valid_to(gone), CertificatesPage{}, Severity::Error)}},
        {"the broker's DISCONNECT while not connected, without and with a reason string",
         [](Scene& s) {
             // The rule speaks while the session is not up. Without a reason string the detail
             // falls back to the age, 45000 ms giving "45 s ago".
             s.session->status.value = mqtt_engine::SessionStatus::Reconnecting{1, 0};
             s.session->last_disconnect = mqtt_engine::LastDisconnect{0x8E, "Session taken over", std::nullopt, problems_now - 45'000};
         },
         {item("The broker disconnected: 0x8E Session taken over", "mqtt://10.0.0.5:1883", "45 s ago", "session:c", Severity::Warning)}},
        {"a DISCONNECT's reason string",
         [](Scene& s) {
             s.session->status.value = mqtt_engine::SessionStatus::Disconnected{};
             // With a reason string the detail is that text and the age is left out. The case
             // after it keeps such a record on a session that is up and expects no row.
             s.session->last_disconnect = mqtt_engine::LastDisconnect{0x8B, "Server shutting down", "maintenance", problems_now};
         },
         {item("The broker disconnected: 0x8B Server shutting down", "mqtt://10.0.0.5:1883", "maintenance", "session:c", Severity::Warning)}},
        {"an old DISCONNECT of a session that is up again",
         [](Scene& s) { s.session->last_disconnect = mqtt_engine::LastDisconnect{0x8E, "Session taken over", std::nullopt, problems_now}; }, {}},
        {"the bench broker holds messages for this client",
         [](Scene& s) {
             // The rule reads the bench status just for the simulator's connection; a later case
             // with the same kind of client but without this flag stays silent.
             s.profile.sim = true;
             s.session->negotiated = mqtt_engine::Negotiated{};
             s.session->negotiated->client_id = "hvx-1";
             s.session->negotiated->keep_alive_s = 60;
             s.session->last_connect = mqtt_core::Connect{};
             // Equal to the negotiated value, so the keep-alive rule adds no row to this case.
             s.session->last_connect->keep_alive = 60;
             s.bench = mqtt_engine::sim::SimStatus{};
             // The client is matched by the negotiated client id. "other" is passed over although
             // 9 messages wait for it; the first "hvx-1" gives 10 of 10 in flight and 5 held; the
             // second one adds no row.
             s.bench->clients = {{"other", "", "5.0", 0, 0, 9, 60, 10}, {"hvx-1", "", "5.0", 1, 10, 5, 60, 10}, {"hvx-1", "", "5.0", 1, 1, 0, 60, 10}};
         },
         {item("Receive Maximum reached", "10 of 10 in flight", "The broker holds 5 QoS 1 messages", "open:c:sim", Severity::Warning)}},
        {"held acknowledgements count too",
         [](Scene& s) {
             s.profile.sim = true;
             s.session->negotiated = mqtt_engine::Negotiated{};
             s.session->negotiated->client_id = "hvx-1";
             // Holding back acknowledgements is reason enough: 3 of 10 are in flight and 0 are
             // held by the broker, and the row still appears.
             s.session->hold_acks = true;
             s.bench = mqtt_engine::sim::SimStatus{};
             s.bench->clients = {{"hvx-1", "", "5.0", 1, 3, 0, 60, 10}};
         },
         {item("Receive Maximum reached", "3 of 10 in flight", "The broker holds 0 QoS 1 messages", "open:c:sim", Severity::Warning)}},
        {"a connection that is not the simulator's",
         [](Scene& s) {
             s.session->negotiated = mqtt_engine::Negotiated{};
             s.session->negotiated->client_id = "hvx-1";
             s.bench = mqtt_engine::sim::SimStatus{};
             s.bench->clients = {{"hvx-1", "", "5.0", 1, 3, 4, 60, 10}};
         },
         {}},
        {"99 storm topics", [](Scene& s) {
             for (int i = 0; i < 99; ++i) s.topic("bench/storm/" + std::to_string(i));
             // The hundredth topic shares the letters but not the level "bench/storm/". Matching
             // without the slash would count it, reach 100 and raise the row.
             s.topic("bench/stormy");
         }, {}},
        {"100 storm topics",
         [](Scene& s) {
             // Exactly 100 is enough. The topics give one row for the whole branch, not one each.
             for (int i = 0; i < 100; ++i) s.topic("bench/storm/" + std::to_string(i));
         },
         {item("100 retained messages", "bench/storm/#", "Every new subscriber receives all of them at once", "open:c:topics", Severity::Info)}},
        {"a keep alive the broker changed",
         [](Scene& s) {
             s.session->last_connect = mqtt_core::Connect{};
             // The rule compares what the CONNECT asked for, 60, with what was negotiated, 30, so
             // the case has to supply both records.
             s.session->last_connect->keep_alive = 60;
             s.session->negotiated = mqtt_engine::Negotiated{};
             s.session->negotiated->keep_alive_s = 30;
         },
         {item("Keep-alive revised to 30 s", "CONNACK Server Keep Alive", "Requested 60 s", "open:c:session", Severity::Info)}},
        {"subscriptions downgraded, refused and not sent; pending and full grants say nothing",
         [](Scene& s) {
             // code is the broker's SUBACK answer: small values name the granted QoS, values from
             // 0x80 are refusals, and none means no answer. An absent id stands for a subscription
             // without a number.
             auto sub = [](std::string filter, std::optional<std::uint32_t> id, mqtt_core::QoS qos, std::uint8_t state, std::optional<std::uint8_t> code) {
                 Item i;
                 i.filter = std::move(filter);
                 i.id = id;
                 i.opts.qos = qos;
                 i.state = state;
                 i.code = code;
                 return i;
             };
             // "plant/#" asked for QoS 2 and got 1, so it was downgraded; "ok/#" got the 1 it
             // asked for; "wait/#" has no answer yet. With a number the target ends in it, as in
             // subs:c:4. Without one it carries 0 and the filter: subs:c:0:plant/#. The downgrade
             // is first in this list but last in the result, as information follows warnings.
             s.session->subscriptions = {sub("plant/#", std::nullopt, mqtt_core::QoS::ExactlyOnce, Item::granted, 1),
                                         sub("secret/#", 4, mqtt_core::QoS::AtMostOnce, Item::refused, 0x87),
                                         sub("wait/#", 5, mqtt_core::QoS::AtLeastOnce, Item::sent, std::nullopt),
                                         sub("ok/#", 6, mqtt_core::QoS::AtLeastOnce, Item::granted, 1),
                                         sub("plant/#/x", 7, mqtt_core::QoS::AtMostOnce, Item::refused, std::nullopt)};
             // This item has no code, since the broker was not asked. The reason stored here makes
             // the title "not sent" instead of "refused".
             s.session->subscriptions.back().unsent_reason = "# must be the whole last level";
         },
         {item("Subscription refused: 0x87 Not authorized", "secret/#", "Nothing arrives on this filter", "subs:c:4", Severity::Warning),
          item("Subscription not sent: # must be the whole last level", "plant/#/x", "Nothing arrives on this filter", "subs:c:7",
               Severity::Warning),
          item("Maximum QoS 1: a QoS 2 subscription was downgraded", "plant/#", "SUBACK granted QoS 1", "subs:c:0:plant/#", Severity::Info)}},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so no setup leaks into the next. EXPECT lets the remaining
        // cases run after a failure, and the name tells which one failed.
        Scene scene;
        c.setup(scene);
        EXPECT_EQ(scene.run(), c.expected) << c.name;
    }
}

// Five rules fire at once. The error of rule 3 moves to the front, then the warnings of rules 1,
// 4b and 5a keep their order, and the information of rule 4c ends up behind 5a although its rule
// comes earlier.
TEST(MqttProblems, ErrorsComeFirstAndOneSeverityKeepsTheRuleOrder) {
    Scene s;
    s.client = {cert("CN=ops", problems_now + 5 * one_day)};                       // rule 1, warning
    s.topic("spBv1.0/Plant/NCMD/press").retained_command = true;      // rule 3, error
    auto& d = s.node("press").devices["valve"];                       // rule 4b, warning
    d.device_id = "valve";
    s.session->tls_info = mqtt_engine::TlsInfo{};                     // rule 5a, warning
    s.session->tls_info->certificates = {cert("CN=broker", problems_now + 3 * one_day)};
    // Fetches the node that already holds the dead device, so one node feeds two rules. It is set
    // up after the certificate on purpose: the result must follow the rules, not the order of
    // these lines.
    s.node("press").problem = "NDATA before any NBIRTH of press";   // rule 4c, info
    std::vector<std::string> titles;
    for (const Problem& p : s.run()) titles.push_back(p.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Retained command on a Sparkplug NCMD topic", "Client certificate expires in 5 days",
                                                "Device dead (DDEATH): metrics stale", "Broker certificate expires in 3 days",
                                                "Edge node needs a rebirth"}));
}

// The shell's subject is the connection's name, so the problem's own subject moves to detail and
// its sentence to note.
TEST(MqttProblems, TheShellRowCarriesTheSubjectAsItsDetailAndTheSentenceAsItsNote) {
    const Problem p = item("Connection failed", "mqtt://10.0.0.5:1883", "refused", "session:c", Severity::Error);
    const halvex::ProblemRow row = mqtt_ui::proto::problem_row(p, "Line 3");
    EXPECT_EQ(row.connection_id, "c");
    EXPECT_EQ(row.subject, "Line 3");
    EXPECT_EQ(row.title, "Connection failed");
    EXPECT_EQ(row.detail, "mqtt://10.0.0.5:1883");
    EXPECT_EQ(row.note, "refused");
    EXPECT_EQ(std::get<halvex::nav::Command>(row.target).command, "session:c");
    EXPECT_EQ(row.level, halvex::ProblemLevel::Error);
    // A CertificatesPage target becomes a section of the side bar instead of a command. std::get
    // throws if the row holds the other kind, so each of the two checks also proves which one was
    // chosen.
    const auto cert_row = mqtt_ui::proto::problem_row(item("Client certificate expired", "CN=ops", "", CertificatesPage{}, Severity::Info), "L");
    EXPECT_EQ(std::get<halvex::nav::Section>(cert_row.target).section, halvex::SideSection::Certificates);
    EXPECT_EQ(cert_row.level, halvex::ProblemLevel::Info) << "not counted as a problem by the shell";
}

}  // namespace
