// The broker discovery dialog: how sightings are merged and ordered, which saved connection a broker
// matches, the form a chosen broker gives, and whole searches against a scripted mDNS responder on
// loopback drawn in frames of the headless harness.
#include <mqtt_engine_testing/mdns_responder.hpp>

#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/discovery/search.hpp>
#include <mqtt_ui/discovery/view.hpp>
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

using mqtt_ui_test::PluginProbe;

using namespace std::chrono_literals;
using namespace mqtt_ui::discovery;
using mqtt_engine::discover::DiscoveredBroker;
namespace dns = mqtt_engine::discover::dns;

// Builds a sighting by hand from address literals. make_address throws on a malformed one, so a
// typing error in a table ends the test instead of listing a broker without addresses. The
// broker's host and properties stay at their defaults, and tests that need them set them
// afterwards.
ListedBroker sighting(BrokerSource source, std::string name, std::vector<std::string> addresses, std::uint16_t port = 1883) {
    ListedBroker out;
    out.source = source;
    out.broker.name = std::move(name);
    for (const auto& a : addresses) out.broker.addresses.push_back(asio::ip::make_address(a));
    out.broker.port = port;
    return out;
}

// Flattens a list to texts such as "mDNS Bench", so one comparison checks the order, the source
// and the name of each row.
std::vector<std::string> names(const std::vector<ListedBroker>& list) {
    std::vector<std::string> out;
    for (const auto& l : list) out.push_back(std::string(source_text(l.source)) + " " + l.broker.name);
    return out;
}

TEST(DiscoverDialog, SightingsOfOneBrokerShowOnceMdnsFirst) {
    const auto mdns = sighting(BrokerSource::Mdns, "Bench", {"127.0.0.1"});
    const auto probe = sighting(BrokerSource::ThisComputer, "127.0.0.1:1883", {"127.0.0.1"});
    for (bool mdns_first : {true, false}) {
        std::vector<ListedBroker> list;
        take_sighting(list, mdns_first ? mdns : probe);
        take_sighting(list, mdns_first ? probe : mdns);
        EXPECT_EQ(names(list), std::vector<std::string>{"mDNS Bench"}) << mdns_first;
    }
    struct Case {
        const char* what;
        std::vector<ListedBroker> in;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases{
        {"two instances on one address and port", {sighting(BrokerSource::Mdns, "B", {"10.0.0.5"}), sighting(BrokerSource::Mdns, "A", {"10.0.0.5"})}, {"mDNS A"}},
        {"same name, other sources, no shared address",
         {sighting(BrokerSource::ThisComputer, "x", {"127.0.0.1"}), sighting(BrokerSource::Simulator, "x", {"::1"})},
         {"this computer x", "simulator x"}},
        {"same address, other ports", {sighting(BrokerSource::Mdns, "B", {"10.0.0.5"}), sighting(BrokerSource::Mdns, "B", {"10.0.0.5"}, 8883)}, {"mDNS B", "mDNS B"}},
        {"sorted by source, then name",
         {sighting(BrokerSource::Simulator, "s", {"127.0.0.1"}, 40000), sighting(BrokerSource::Mdns, "z", {"10.0.0.9"}),
          sighting(BrokerSource::Mdns, "a", {"10.0.0.8"})},
         {"mDNS a", "mDNS z", "simulator s"}},
    };
    for (const Case& c : cases) {
        std::vector<ListedBroker> list;
        // Nothing sorts the list after this loop, so take_sighting itself has to keep it ordered
        // by source and then name with each insertion.
        for (const auto& s : c.in) take_sighting(list, s);
        EXPECT_EQ(names(list), c.listed) << c.what;
    }
}

TEST(DiscoverDialog, ProbesAreNamedBySocketAddressAndSourced) {
    // The simulator's target is passed to every listed() call below, because a probe counts as the
    // simulator only by comparison with it. The probe of port 1883 differs from it and so is
    // listed as this computer.
    const auto sim = simulator_target(41883);
    DiscoveredBroker probe = mqtt_engine::discover::broker_from_probe({asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 1883), true, false});
    EXPECT_EQ(listed(probe, sim).source, BrokerSource::ThisComputer);
    EXPECT_EQ(listed(probe, sim).broker.name, "127.0.0.1:1883");
    DiscoveredBroker bench = mqtt_engine::discover::broker_from_probe(sim);
    EXPECT_EQ(listed(bench, sim).source, BrokerSource::Simulator);
    // A broker with nothing but a name matches neither kind of probe, so it is taken as an mDNS
    // find and keeps its own name.
    DiscoveredBroker far;
    far.name = "Plant";
    EXPECT_EQ(listed(far, sim).source, BrokerSource::Mdns);
    EXPECT_EQ(listed(far, sim).broker.name, "Plant");
    const auto request = search_request(sim);
    // Stops the test here on a wrong count, since the lines below index the probes. Their order is
    // checked too: port 1883, then one with TLS, then the simulator's port.
    ASSERT_EQ(request.probes.size(), 3u);
    EXPECT_EQ(request.probes[0].addr.port(), 1883);
    EXPECT_TRUE(request.probes[1].tls);
    EXPECT_EQ(request.probes[2].addr.port(), 41883);
    EXPECT_EQ(request.timeout, 3s);
}

TEST(DiscoverDialog, FormOfAChosenBroker) {
    auto mdns = sighting(BrokerSource::Mdns, "Line 4", {"10.0.0.4"});
    // With a host set, the URL is built from it and not from the address 10.0.0.4.
    mdns.broker.host = "line4.local";
    auto form = form_for(mdns, "plant");
    EXPECT_EQ(form.name, "Line 4");
    EXPECT_EQ(form.url, "mqtt://line4.local:1883");
    EXPECT_EQ(form.site, "plant");
    EXPECT_EQ(form.section, mqtt_ui::connection_dialog::FormSection::Broker);
    EXPECT_EQ(form.version, 5);
    const auto probe = sighting(BrokerSource::ThisComputer, "127.0.0.1:1883", {"127.0.0.1"});
    // A probed broker is named only by its socket address, so the form puts "Broker on " before it
    // to give the connection a readable name.
    EXPECT_EQ(form_for(probe, "bench").name, "Broker on 127.0.0.1:1883");
    struct Case {
        std::vector<std::pair<std::string, std::string>> txt;
        std::uint8_t version;
    };
    // The form's version is the MQTT protocol level: 3.1.1 gives 4, and 5 gives 5. No property or
    // an empty value falls back to 5. Either "version" or "mqtt" may carry it, and with version=5
    // beside mqtt=3 the former decides.
    const std::vector<Case> cases{{{{"version", "3.1.1"}}, 4}, {{{"VERSION", "5"}}, 5}, {{}, 5},
                                  {{{"mqtt", "3.1.1"}}, 4}, {{{"version", "5"}, {"mqtt", "3"}}, 5}, {{{"version", ""}}, 5}};
    for (const Case& c : cases) {
        mdns.broker.properties = c.txt;
        // The message reads the first property only when there is one, because the case without
        // properties has no element 0.
        EXPECT_EQ(form_for(mdns, "bench").version, c.version) << (c.txt.empty() ? "" : c.txt[0].first + "=" + c.txt[0].second);
    }
}

TEST(DiscoverDialog, SavedProfileForABroker) {
    auto profile = [](std::string id, std::string url) {
        mqtt_ui::store::Profile p;
        p.id = id;
        p.name = id;
        p.url = std::move(url);
        return p;
    };
    auto broker = sighting(BrokerSource::Mdns, "B", {"192.168.1.20", "127.0.0.1"});
    broker.broker.host = "broker.local";
    // The first profile has a URL that fits no broker and must be passed over without ending the
    // search. "Broker.Local" matches broker.local whatever its case, and its missing port counts
    // as 1883, so both "a" and "b" fit and the order of the list decides.
    const std::vector<mqtt_ui::store::Profile> by_host{profile("bad", "ws://x"), profile("a", "mqtt://Broker.Local"), profile("b", "mqtt://broker.local:1883")};
    ASSERT_NE(saved_profile_for(broker, by_host), nullptr);
    EXPECT_EQ(saved_profile_for(broker, by_host)->id, "a") << "the first match wins";
    auto on_8883 = broker;
    on_8883.broker.port = 8883;
    // An mqtt URL without a port stands for 1883 and so cannot match the same host on 8883.
    EXPECT_EQ(saved_profile_for(on_8883, {profile("a", "mqtt://Broker.Local")}), nullptr);
    // The profile list is a temporary that ends with this statement, so the result is read within
    // the same expression and not kept. The match is on the first of the broker's two addresses.
    EXPECT_EQ(saved_profile_for(broker, {profile("ip", "mqtt://192.168.1.20")})->id, "ip");
    EXPECT_EQ(saved_profile_for(broker, {profile("lo", "mqtt://localhost:1883")})->id, "lo");
    auto far = sighting(BrokerSource::Mdns, "F", {"10.1.1.1"});
    EXPECT_EQ(saved_profile_for(far, {profile("lo", "mqtt://localhost:1883")}), nullptr);
    // The URL's port is 1 while the sighting is on 41883, so only sim_addr can make this match.
    auto sim = profile("sim", "mqtt://127.0.0.1:1");
    sim.sim_addr = mqtt_ui::store::SocketAddress{"127.0.0.1", 41883};
    EXPECT_EQ(saved_profile_for(sighting(BrokerSource::Simulator, "s", {"127.0.0.1"}, 41883), {sim})->id, "sim");
}

// Handed to the first search and also to the dialog itself, so that both use the responder's
// endpoint.
mqtt_engine::discover::MdnsOptions towards(const mdns_test::LoopbackResponder& responder) {
    mqtt_engine::discover::MdnsOptions o;
    o.target = responder.endpoint();
    o.repeat = 200ms;
    return o;
}

// A search of this test's own: no probes of the real ports, mDNS answered by `responder`. Every
// search of these tests stays on loopback.
Discovery scripted_search(const mdns_test::LoopbackResponder& responder) {
    mqtt_engine::discover::BrowseRequest r;
    r.timeout = browse_time;  // the dialog's own: scripted answers arrive well within it
    r.mdns_options = towards(responder);
    Discovery out;
    out.timeout = r.timeout;
    out.search = mqtt_engine::discover::browse(r);
    return out;
}

// Draws the plug-in's dialogs without a shell and without starting the engine. The directory is
// declared before the plug-in, which takes its paths from it at construction.
struct DiscoverBench {
    hvx_test::TempDir dir;
    mqtt_ui::plugin::MqttPlugin plugin{{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
                                      mqtt_ui::plugin::PluginOptions{.start_engine = false}};
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    // Captures this bench by its address, so a bench must stay where it was made and not be
    // copied.
    std::function<void(tessel_ui::Ui&)> draw = [this](tessel_ui::Ui& ui) { plugin.show_dialogs(f.ctx, ui); };

    // Null when no dialog is shown or another kind has taken its place. The pointer leads into the
    // host's own dialog and is stale once that is replaced or closed, so callers ask again after
    // each frame or click.
    DiscoverDialog* open() {
        auto& d = PluginProbe::dialog_host(plugin).dialog;
        return d ? std::get_if<DiscoverDialog>(&*d) : nullptr;
    }
    // Frames until the search has ended (both halves), as the dialog sees it.
    void frames_until_done() {
        // Bounds the wait, so a search that never ends fails the assertion below instead of
        // hanging the test.
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (open() && !open()->search.done() && std::chrono::steady_clock::now() < give_up) {
            harness.frame(draw);
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(open() && open()->search.done());
        // The search may end during the sleep after the last frame drawn. One more frame shows the
        // ended state, which the tests then look for and click on.
        harness.frame(draw);
    }
};

TEST(DiscoverDialog, AFoundBrokerBecomesANewConnection) {
    const auto inst = mdns_test::instance("Bench Broker", mqtt_engine::discover::mqtt_service);
    mdns_test::LoopbackResponder responder([&](const dns::Message& q) {
        // Stays silent unless the first question is for a PTR record. The empty check has to come
        // first, as it guards the index.
        if (q.questions.empty() || q.questions[0].type != dns::type_ptr) return std::vector<mdns_test::Bytes>{};
        // One packet carries the whole answer: PTR names the instance, SRV its host and port, TXT
        // the version and A the address. The SRV target ends in a dot, which must be gone from the
        // URL checked below.
        return std::vector<mdns_test::Bytes>{mdns_test::ResponseBuilder()
                                                 .ptr(mqtt_engine::discover::mqtt_service, inst)
                                                 .srv(inst, "bench.local.", 1883)
                                                 .txt(inst, {"version=3.1.1"})
                                                 .a("bench.local", "10.9.9.9")
                                                 .bytes(q.id)};
    });
    // Declared after the responder and so destroyed before it: the dialog and its search go first,
    // while the endpoint they use still exists.
    DiscoverBench b;
    PluginProbe::dialog_host(b.plugin).dialog = DiscoverDialog{scripted_search(responder), std::nullopt, towards(responder)};
    b.harness.frame(b.draw);
    ASSERT_TRUE(b.harness.item("Search again"));
    b.frames_until_done();
    ASSERT_EQ(b.open()->search.found.size(), 1u);
    // Checks a default-made Discovery, not the search above: nothing found, and the default
    // timeout of 3 s in the text.
    EXPECT_EQ(found_summary(Discovery{}), " \u00b7 searched for 3 s");
    ASSERT_TRUE(b.harness.item("New connection\u2026"));
    b.harness.click(b.harness.rect("New connection\u2026").centre(), b.draw);
    ASSERT_TRUE(PluginProbe::dialog_host(b.plugin).dialog);
    // The host holds one dialog at a time, so the click must have swapped the kind held here.
    const auto* made = std::get_if<mqtt_ui::connection_dialog::ConnectionDialog>(&*PluginProbe::dialog_host(b.plugin).dialog);
    ASSERT_NE(made, nullptr) << "the new connection dialog replaces discovery";
    EXPECT_EQ(made->form.name, "Bench Broker");
    EXPECT_EQ(made->form.url, "mqtt://bench.local:1883");
    EXPECT_EQ(made->form.version, 4);
}

TEST(DiscoverDialog, ASavedBrokerOpensItsSessionTab) {
    const auto inst = mdns_test::instance("Line", mqtt_engine::discover::secure_mqtt_service);
    mdns_test::LoopbackResponder responder([&](const dns::Message& q) {
        // Answers only a query that asks at least two questions at once, so this test depends on
        // the search asking for more than one service in a single message.
        if (q.questions.size() < 2) return std::vector<mdns_test::Bytes>{};
        return std::vector<mdns_test::Bytes>{mdns_test::ResponseBuilder()
                                                 .ptr(mqtt_engine::discover::secure_mqtt_service, inst)
                                                 .srv(inst, "line.local", 8883)
                                                 .txt(inst, {})
                                                 .a("line.local", "10.9.9.8")
                                                 .bytes(q.id)};
    });
    DiscoverBench b;
    mqtt_ui::store::Profile saved;
    saved.id = "line";
    saved.name = "Line";
    // No port is given, so the match with the announced 8883 rests on the default port of mqtts.
    saved.url = "mqtts://line.local";
    // Saved before the search, so that the found broker's row offers "Open" in place of "New
    // connection…".
    ASSERT_TRUE(PluginProbe::store(b.plugin).upsert(saved));
    PluginProbe::dialog_host(b.plugin).dialog = DiscoverDialog{scripted_search(responder), std::nullopt, towards(responder)};
    b.frames_until_done();
    ASSERT_TRUE(b.harness.item("Open"));
    b.harness.click(b.harness.rect("Open").centre(), b.draw);
    EXPECT_FALSE(PluginProbe::dialog_host(b.plugin).dialog);
    // Looks through all recorded requests for the session tab's key, so other requests made while
    // drawing do not disturb the check.
    const auto opened = std::find_if(b.f.requests.begin(), b.f.requests.end(), [](const halvex::PluginRequest& r) {
        const auto* t = std::get_if<halvex::OpenTab>(&r);
        return t && t->key == mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Session, "line");
    });
    EXPECT_NE(opened, b.f.requests.end());
}

TEST(DiscoverDialog, NothingAnsweredAndSearchAgain) {
    mdns_test::LoopbackResponder silent([](const dns::Message&) { return std::vector<mdns_test::Bytes>{}; });
    DiscoverBench b;
    PluginProbe::dialog_host(b.plugin).dialog = DiscoverDialog{scripted_search(silent), std::nullopt, towards(silent)};
    b.harness.frame(b.draw);
    EXPECT_EQ(b.harness.item("Search again")->sense, tessel_ui::Sense::Hover) << "not clickable while searching";
    b.frames_until_done();
    EXPECT_TRUE(b.open()->search.found.empty());
    EXPECT_EQ(b.harness.item("Search again")->sense, tessel_ui::Sense::Click);
    // Kept only to compare addresses after the click: the same place shows that the dialog stayed
    // and its search was renewed inside it.
    const auto* before = &b.open()->search;
    b.harness.click(b.harness.rect("Search again").centre(), b.draw);
    ASSERT_TRUE(b.open());
    EXPECT_EQ(before, &b.open()->search);
    // done() was true before the click, so false here can come only from a search the click began.
    EXPECT_FALSE(b.open()->search.done()) << "a fresh search runs";
}

}  // namespace
