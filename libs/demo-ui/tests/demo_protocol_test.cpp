/*
 * Checks the demo protocol object through the interface the shell uses, for the Modbus, OPC UA and
 * MQTT kinds. An object starts with its kind's canned connections and a start time; tick() then
 * moves its clock, and commands such as "delete:" followed by an id shrink what it holds. Tab
 * titles, default views, problems, recordings and actions are answered from the connections still
 * held, while documents belong to the kind. Many expected values are literal fixture content, so a
 * change to the fixture has to be matched here.
 */
#include <halvex_testing/mock_protocol.hpp>

#include <halvex/demo/demo_protocol.hpp>
#include <halvex/demo/fixture.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace halvex;
using demo::DemoProtocol;
using halvex_test::CtxFixture;
using halvex::TabKey;
namespace icons = tessel_ui::icons;

// Builds the key of a tab that belongs to a connection. The protocol field stays as TabKey::make
// leaves it; document tabs need it set and use with_protocol further down.
TabKey key(std::string kind, std::optional<std::string> target, std::optional<std::string> item = {}) {
    auto k = TabKey::make(std::move(kind));
    k.target = std::move(target);
    k.item = std::move(item);
    return k;
}

TEST(DemoProtocol, AnswersItsKindsIdentityNotationsAndDiscovery) {
    struct Case {
        ProtocolKind kind;
        const char* blurb;
        std::size_t connections;
        const char* notation_title;
        std::vector<NotationOption> notations;
        const char* discover_title;
        const char* discover_command;
        Glyph discover_icon;
    };
    const Case cases[] = {
        {ProtocolKind::Modbus, "RTU, TCP and RTU over TCP", 5, "Address notation",
         {{"0", "Protocol (0-based)"}, {"1", "1-based"}, {"x", "4xxxx"}}, "Scan for serial ports", "ports", icons::usb},
        {ProtocolKind::OpcUa, "opc.tcp, security policies, subscriptions, history, alarms", 6, "NodeId notation",
         {{"ns", "Namespace index"}, {"nsu", "Namespace URI"}, {"path", "Browse path"}}, "Discover OPC UA servers", "discover",
         icons::radar},
        {ProtocolKind::Mqtt, "3.1.1 and 5, TLS, Sparkplug B", 3, "Payload view",
         {{"decoded", "Decoded"}, {"text", "Text"}, {"hex", "Hex"}}, "Find MQTT brokers (mDNS)", "discover", icons::radar},
    };
    for (const auto& c : cases) {
        // Streamed into the failure messages, so that a failing check inside the loop tells which
        // kind it was running for.
        const int byte = std::to_underlying(c.kind);
        auto made = demo::make_demo(c.kind, 1'700'000'000'000);
        ASSERT_NE(made, nullptr) << byte;
        // The cast is to a reference, so an object of another type throws and fails the test. The
        // reference points into what made owns and must not outlive it.
        auto& demo = dynamic_cast<DemoProtocol&>(*made);
        EXPECT_EQ(demo.kind(), c.kind);
        EXPECT_EQ(demo.icon(), protocol_icon(c.kind)) << byte;
        EXPECT_EQ(demo.blurb(), c.blurb) << byte;
        EXPECT_EQ(demo.now_ms(), 1'700'000'000'000) << byte;
        EXPECT_EQ(demo.started_ms(), 1'700'000'000'000) << byte;
        EXPECT_EQ(demo.added(), 0u) << byte;
        EXPECT_EQ(demo.browse_filter(), "") << byte;
        EXPECT_FALSE(demo.dialog()) << byte;
        const auto listed = demo.connections();
        ASSERT_EQ(listed.size(), c.connections) << byte;
        for (const auto& s : listed) EXPECT_EQ(s.kind, c.kind) << s.id;
        // The choice in force on a new object is the first option of its list, for example "ns"
        // for OPC UA, so reordering the options also changes the default.
        EXPECT_EQ(demo.notation_options(), (NotationChoice{c.notations, c.notations[0].id, c.notation_title})) << byte;
        const auto discover = demo.discover_action();
        ASSERT_TRUE(discover) << byte;
        EXPECT_EQ(discover->section, "Discover");
        EXPECT_EQ(discover->title, c.discover_title);
        EXPECT_EQ(discover->detail, "");
        EXPECT_FALSE(discover->connection);
        // std::get throws when the command holds another alternative, so this line also checks
        // that the action is a plain command and not, say, a tab to open.
        EXPECT_EQ(std::get<nav::Command>(discover->command).command, c.discover_command);
        EXPECT_EQ(discover->icon, c.discover_icon);
        EXPECT_FALSE(discover->mono);
    }
    // A value outside the three kinds yields a null pointer instead of an object, so whoever calls
    // make_demo with an unchecked number has to test the result.
    EXPECT_EQ(demo::make_demo(ProtocolKind(3), 0), nullptr);
}

TEST(DemoProtocol, SummarisesItsConnectionsInFixtureOrder) {
    DemoProtocol mqtt(ProtocolKind::Mqtt, 0);
    EXPECT_EQ(mqtt.connections(),
              (std::vector<ConnectionSummary>{
                  {"broker", "Plant broker", "PB", "#1E9AA6", "cold", true, false, ProtocolKind::Mqtt, LinkState::Connected},
                  {"mqsim", "MQTT simulator", "MQ", "#7B61D1", "bench", false, false, ProtocolKind::Mqtt, LinkState::Serving},
                  {"tele", "Telemetry broker", "TB", "#3574F0", "wtp", true, true, ProtocolKind::Mqtt, LinkState::Connected},
              }));
    DemoProtocol modbus(ProtocolKind::Modbus, 0);
    // The pump house is in a failed state, which is why the wake-up test further down can leave it
    // as the last connection and expect no timer.
    EXPECT_EQ(modbus.connections().back(), (ConnectionSummary{"pump", "Pump house", "PH", "#C9912C", "irr", true, true,
                                                              ProtocolKind::Modbus, LinkState::FailedOther}));
}

TEST(DemoTabTitle, FindsRowsFixedViewsAndDocuments) {
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    // A document tab is found by its file name and protocol and names no connection, so the target
    // stays unset.
    auto with_protocol = [](std::string kind, std::string item, ProtocolKind protocol) {
        auto k = TabKey::make(std::move(kind));
        k.item = std::move(item);
        k.protocol = protocol;
        return k;
    };
    struct Case {
        const char* name;
        DemoProtocol* demo;
        TabKey key;
        std::optional<TabTitle> title;
    };
    // Whether a view gets a title without a row of its own depends on its kind. "server" and "sim"
    // fall back to a general title, "Server" for "pal" and "Simulator" for "wtp". "space" does so
    // only for a live connection, so "hist" gets "Address space" and the offline "gw2" gets none.
    // A "node" tab is titled with its item and has no title when the item is unset.
    const Case cases[] = {
        {"bus_of_another_kind", &opcua, key("bus", "gw2"), std::nullopt},
        {"subscription", &opcua, key("items", "wtp", "1"), TabTitle{icons::list, "Intake overview"}},
        {"unknown_subscription", &opcua, key("items", "wtp", "9"), std::nullopt},
        {"simulator_without_row", &opcua, key("sim", "wtp"), TabTitle{icons::flask_conical, "Simulator"}},
        {"space_of_a_live_connection", &opcua, key("space", "hist"), TabTitle{icons::list_tree, "Address space"}},
        {"space_without_row_offline", &opcua, key("space", "gw2"), std::nullopt},
        {"server_without_row", &opcua, key("server", "pal"), TabTitle{icons::server, "Server"}},
        {"node", &opcua, key("node", "wtp", "ns=2;s=Intake.P101"), TabTitle{icons::tag, "ns=2;s=Intake.P101"}},
        {"node_without_item", &opcua, key("node", "wtp"), std::nullopt},
        {"fixed_row", &opcua, key("trace", "wtp"), TabTitle{icons::activity, "Trace"}},
        {"unknown_kind", &opcua, key("nothing", "wtp"), std::nullopt},
        {"unknown_connection", &opcua, key("items", "nobody"), std::nullopt},
        {"document", &opcua, with_protocol("watch", "extruder.uawatch.yaml", ProtocolKind::OpcUa),
         TabTitle{icons::file_json, "extruder.uawatch.yaml"}},
        {"document_of_another_kind", &opcua, with_protocol("map", "cold-storage.mqmap.yaml", ProtocolKind::Mqtt), std::nullopt},
        {"neither", &opcua, TabKey::make("items"), std::nullopt},
    };
    // An empty optional is a result like the others here: it stands for a key this demo has no tab
    // for, and it compares unequal to any real title.
    for (const auto& c : cases) EXPECT_EQ(c.demo->tab_title(c.key), c.title) << c.name;
}

TEST(DemoProtocol, OpensTheDefaultViewOfALiveConnectionAndTheServerOtherwise) {
    DemoProtocol modbus(ProtocolKind::Modbus, 0);
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    DemoProtocol mqtt(ProtocolKind::Mqtt, 0);
    struct Case {
        DemoProtocol* demo;
        const char* id;
        std::optional<TabKey> tab;
        bool connected;
    };
    // The default view and is_connected are separate answers. "bench" opens its bus view although
    // it does not count as connected, while "gw2" and "pal" fall back to the server page. An id
    // that this kind does not hold gives no tab at all, even when another kind holds it, as with
    // "broker" on the OPC UA demo.
    const Case cases[] = {
        {&modbus, "bench", key("bus", "bench"), false},  // Modbus connections never count as open
        {&modbus, "mbsim", key("sim", "mbsim"), false},
        {&modbus, "pump", key("server", "pump"), false},
        {&opcua, "wtp", key("items", "wtp", "1"), true},
        {&opcua, "uasim", key("items", "uasim", "1"), true},
        {&opcua, "gw2", key("server", "gw2"), false},
        {&opcua, "pal", key("server", "pal"), false},
        {&mqtt, "broker", key("topics", "broker"), true},
        {&mqtt, "mqsim", key("topics", "mqsim"), true},
        {&opcua, "broker", std::nullopt, false},  // another kind's connection
        {&mqtt, "nobody", std::nullopt, false},
        {&mqtt, "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.demo->default_item(c.id), c.tab) << c.id;
        EXPECT_EQ(c.demo->is_connected(c.id), c.connected) << c.id;
        EXPECT_FALSE(c.demo->connection_matches(c.id, "")) << c.id;
        // has_connection answers false even for ids the demo lists, so it cannot be used to find
        // out whether an id exists; connections() or default_item() tell that.
        EXPECT_FALSE(c.demo->has_connection(c.id)) << c.id;
    }
}

TEST(DemoProtocol, KeepsANotationItIsGivenAndOpensItsDialog) {
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    auto choice = opcua.notation_options();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->title, "NodeId notation");
    EXPECT_EQ(choice->current, "ns");
    EXPECT_EQ(choice->options.size(), 3u);
    // The text is stored without a check against the options. Code that reads the notation has to
    // cope with an unknown one, as address_text does by falling back to a plain form.
    opcua.set_notation("not-a-notation");
    EXPECT_EQ(opcua.notation_options()->current, "not-a-notation");

    CtxFixture f;
    opcua.open_connection(f.ctx, "lab");
    // Editing starts from the connection's name and its address, the text of its first endpoint.
    const auto& lab = *std::find_if(opcua.demo_connections().begin(), opcua.demo_connections().end(),
                                    [](const auto& c) { return c.id == "lab"; });
    // Guards the endpoints[0] below, which would be undefined on an empty list.
    ASSERT_FALSE(lab.endpoints.empty());
    EXPECT_EQ(opcua.dialog(), (demo::DemoDialog{"Lab PLC", lab.endpoints[0].text, "lab"}));
    // The dialog is replaced as a whole: the lab's name, address and id are gone and a blank
    // dialog is open, ready for a new connection.
    opcua.open_in_site(f.ctx, "cold");
    EXPECT_EQ(opcua.dialog(), demo::DemoDialog{});
    // An id that is not held leaves a blank dialog as well, not a closed one.
    opcua.open_connection(f.ctx, "nobody");
    EXPECT_EQ(opcua.dialog(), demo::DemoDialog{});
}

TEST(DemoProtocol, WakesTheWindowOnTheNextWholeSecondWhileAConnectionIsLive) {
    tessel_ui::testing::Harness harness;
    // Two clocks are in play. The demo's wall clock comes from the context's now_ms, while the
    // scheduler measures the sleep from the harness's own time. The returned budget is the wait
    // that the tick asked for, or nothing when it asked for none.
    auto budget_after_tick = [&](DemoProtocol& demo, std::uint64_t now_ms) {
        harness.advance(5.0);  // past anything an earlier frame asked for
        CtxFixture f;
        f.ctx.now_ms = now_ms;
        harness.frame_raw([&](tessel_ui::Context& toolkit) { demo.tick(f.ctx, toolkit); });
        EXPECT_EQ(demo.now_ms(), std::int64_t(now_ms));
        return harness.scheduler().sleep_budget(harness.now());
    };
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    EXPECT_EQ(budget_after_tick(opcua, 1'700'000'000'250), std::chrono::milliseconds(750));
    EXPECT_EQ(budget_after_tick(opcua, 1'700'000'000'999), std::chrono::milliseconds(1));
    // Exactly on a second the wait is the full 1000 ms and not 0, which would make the window
    // redraw without pause. The two cases above are 1000 - 250 = 750 and 1000 - 999 = 1.
    EXPECT_EQ(budget_after_tick(opcua, 1'700'000'001'000), std::chrono::milliseconds(1000));

    // Without a live connection nothing moves: the window sleeps until input.
    DemoProtocol modbus(ProtocolKind::Modbus, 0);
    CtxFixture f;
    // Four of the five Modbus connections are removed through the same command string the shell
    // would send. The context from this fixture serves only the commands; the tick below builds
    // its own.
    for (auto id : {"bench", "mbsim", "linea", "irr"}) modbus.run_command(f.ctx, std::string("delete:") + id);
    ASSERT_EQ(modbus.connections().size(), 1u) << "only the refused pump house is left";
    EXPECT_EQ(budget_after_tick(modbus, 1'700'000'000'250), std::nullopt);
}

TEST(DemoProtocol, OffersTheKindsDecodersSamplesAndDocuments) {
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    EXPECT_EQ(opcua.decoders(), (std::vector<DecoderInfo>{{"ua", "OPC UA TCP"}}));
    EXPECT_EQ(opcua.decoder_samples().size(), 5u);

    auto ua = opcua.decoder_samples();
    // 0x85 is 133, so the whole message is present. The check also has to stop the test on a short
    // sample, because the next line takes 70 bytes from it.
    ASSERT_EQ(ua[1].bytes.size(), 133u);  // the ReadRequest: its MessageSize field says 0x85
    // The last sample is the same request cut off after 70 of its 133 bytes, an incomplete message
    // for the decoder. Changing sample 1 means changing this one with it.
    EXPECT_EQ(ua[4].bytes, std::vector<std::uint8_t>(ua[1].bytes.begin(), ua[1].bytes.begin() + 70));

    auto documents = opcua.project_documents();
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(documents[0].subject, "Watch list");
    EXPECT_EQ(documents[0].detail, "intake-overview.uawatch.yaml");
    EXPECT_EQ(documents[0].note, "12");
    // Opening a document goes through a tab key with kind, item and protocol set, the same shape
    // that tab_title looks up for documents.
    const auto& open = std::get<halvex::OpenTab>(documents[0].target).key;
    EXPECT_EQ(open.kind, "watch");
    EXPECT_EQ(open.item, "intake-overview.uawatch.yaml");
    EXPECT_EQ(open.protocol, ProtocolKind::OpcUa);
    EXPECT_EQ(documents[1].connection_id, "lab");
}

TEST(DemoProtocol, RefusesWhatNeedsTheRealPlugIn) {
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    CtxFixture f;
    project::ProjectTag tag;
    tag.connection = "wtp";
    tag.address = project::OpcUaAddress{"i=2258"};
    // The failure is asserted before error() is read, since calling error() on a std::expected
    // that holds a value is undefined.
    auto none = opcua.read_tag(tag);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "") << "a tag without a simulated value has no value yet";
    EXPECT_EQ(opcua.write_tag(f.ctx, tag, halvex::TagValue{true}).error(), "this protocol cannot write a tag");
    EXPECT_EQ(opcua.move_connection(f.ctx, "wtp", "pkg").error(), "this protocol cannot move its connections");
    EXPECT_EQ(opcua.check_import("{}").error(), "this protocol cannot import connections");
    EXPECT_EQ(opcua.import_connection(f.ctx, "{}", {}).error(), "this protocol cannot import connections");
    EXPECT_EQ(opcua.parse_address(f.ctx, "wtp", "ns=2;s=A").error(), "addresses of this protocol cannot be typed");
    // What returns a list or an optional has no room for a reason, so the refusal is an empty
    // result here, where the calls above return an error text.
    EXPECT_TRUE(opcua.export_connections().empty());
    EXPECT_TRUE(opcua.address_candidates("wtp").empty());
    EXPECT_TRUE(opcua.section_actions(SideSection::Browse, "wtp").empty());
    EXPECT_FALSE(opcua.describe_address(tag));
    EXPECT_FALSE(opcua.simulator_action());
    EXPECT_FALSE(opcua.address_action());
}

TEST(DemoProtocol, ReadsTheSimulatedTagsOfItsOwnConnections) {
    DemoProtocol modbus(ProtocolKind::Modbus, 0);
    project::ProjectTag flow;
    flow.connection = "irr";
    flow.address = project::ModbusAddress{1, 1};
    tessel_ui::testing::Harness harness;
    // read_tag takes no time of its own: it answers for the moment of the last tick. A test that
    // wants a later value has to tick first.
    auto tick = [&](std::uint64_t now_ms) {
        CtxFixture f;
        f.ctx.now_ms = now_ms;
        harness.frame_raw([&](tessel_ui::Context& toolkit) { modbus.tick(f.ctx, toolkit); });
    };
    tick(1'700'000'000'000);
    auto first = modbus.read_tag(flow);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->read_at, 1'700'000'000'000);
    // The flow's period is 5000 ms and the first tick falls on the start of one, so 4'999 is its
    // last millisecond and 5'000 opens the next.
    tick(1'700'000'004'999);
    EXPECT_EQ(modbus.read_tag(flow)->value, first->value) << "the flow holds for five seconds";
    tick(1'700'000'005'000);
    // Only the time stamp is compared, because a new period need not bring a different value.
    EXPECT_EQ(modbus.read_tag(flow)->read_at, 1'700'000'005'000);

    EXPECT_EQ(modbus.address_text(flow), "unit 1 · 1 flow");
    // Register 1 counts from zero, so the "x" form writes 40001 + 1 = 40002. With an unknown
    // notation the text returns to the plain register, although notation() still reports what was
    // set.
    modbus.set_notation("x");
    EXPECT_EQ(modbus.address_text(flow), "unit 1 · 40002 flow");
    modbus.set_notation("made-up");
    EXPECT_EQ(modbus.notation(), "made-up");
    EXPECT_EQ(modbus.address_text(flow), "unit 1 · 1 flow");

    project::ProjectTag elsewhere = flow;
    elsewhere.connection = "linea";  // held, but nothing simulated at this address
    EXPECT_EQ(modbus.read_tag(elsewhere).error(), "");
}

TEST(DemoProtocol, ListsKeepTheFixtureOrderAndMapOntoTheShellsRecords) {
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    const auto problems = opcua.problem_rows();
    ASSERT_EQ(problems.size(), 13u);
    EXPECT_EQ(problems[0].connection_id, "gw2");
    EXPECT_EQ(problems[0].title, "Server certificate not trusted");
    EXPECT_EQ(problems[0].subject, "CN=edge-gw-l2");
    EXPECT_EQ(problems[0].level, ProblemLevel::Error);
    // A problem's target is a variant. This one runs a command that carries the connection's id,
    // while entry 10 below leads to a section of the side bar.
    EXPECT_EQ(std::get<nav::Command>(problems[0].target).command, "review:gw2");
    EXPECT_EQ(std::get<nav::Section>(problems[10].target).section, SideSection::Certificates);
    EXPECT_EQ(problems[10].subject, "CN=scada.wtp.example.com");
    EXPECT_EQ(problems.back().level, ProblemLevel::Info);

    const auto recordings = opcua.recording_rows();
    ASSERT_EQ(recordings.size(), 3u);
    EXPECT_EQ(recordings[2].title, "uasim-republish-2610161530");
    EXPECT_EQ(recordings[2].detail, "Yesterday, 15:30 · 4 min · 11,520 values · 3,010 messages · 412 lost");
    EXPECT_EQ(recordings[2].connection, "uasim");
    EXPECT_EQ(std::get<nav::Command>(recordings[2].command).command, "recording:ua-r3");

    const auto actions = opcua.actions();
    ASSERT_EQ(actions.size(), 28u);
    EXPECT_EQ(actions[2].title, "OPC UA certificates");
    EXPECT_EQ(std::get<nav::Section>(actions[2].command).section, SideSection::Certificates);
    // Comparing with key() checks the whole tab key, so a stray item in the action would fail as
    // well.
    EXPECT_EQ(std::get<OpenTab>(actions[3].command).key, key("sim", "uasim"));
}

TEST(DemoProtocol, ADemoWithoutConnectionsListsOnlyWhatNamesNone) {
    for (auto kind : {ProtocolKind::Modbus, ProtocolKind::OpcUa, ProtocolKind::Mqtt}) {
        DemoProtocol demo(kind, 0);
        CtxFixture f;
        for (const auto& c : demo.connections()) demo.run_command(f.ctx, "delete:" + c.id);
        const int byte = std::to_underlying(kind);
        EXPECT_TRUE(demo.connections().empty()) << byte;
        EXPECT_TRUE(demo.problem_rows().empty()) << byte;
        EXPECT_TRUE(demo.recording_rows().empty()) << byte;
        const auto actions = demo.actions();
        // The bool adds one for Modbus, so the counts are 4 for OPC UA, 3 + 1 = 4 for Modbus and 3
        // + 0 = 3 for MQTT.
        EXPECT_EQ(actions.size(), kind == ProtocolKind::OpcUa ? 4u : 3u + (kind == ProtocolKind::Modbus)) << byte;
        for (const auto& a : actions) EXPECT_FALSE(a.connection) << a.title;
        EXPECT_FALSE(demo.project_documents().empty()) << "the documents are the kind's, not a connection's";
        // The id is taken from the fixture because the demo lists nothing any more. It is a real
        // id of the kind, which shows that the lookups below follow the held connections and not
        // the fixture.
        const auto first = demo::fixture::connections_of(kind).front().id;
        EXPECT_FALSE(demo.default_item(first)) << byte;
        EXPECT_FALSE(demo.is_connected(first)) << byte;
        EXPECT_FALSE(demo.tab_title(key("server", first))) << byte;
    }
}

}  // namespace
