// Handing closed tabs' keys to their plug-ins, and the copy of the connection ids lent to the
// plug-ins, over a registry of mock plug-ins.
#include "model/tab_requests.hpp"

#include <halvex_testing/mock_protocol.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace halvex_test {
namespace {

using ::testing::_;
using ::testing::NiceMock;

// Makes tab_closed observable on top of the shared mock, whose constructors it inherits.
class RoutedMock : public MockProtocol {
public:
    using MockProtocol::MockProtocol;
    MOCK_METHOD(void, tab_closed, (const TabKey&), (override));
};

// A key that names a protocol but no connection, as opposed to of_connection, whose key always has
// a target and may carry a protocol as well.
TabKey of_protocol(std::string kind, ProtocolKind protocol) {
    TabKey key = TabKey::make(std::move(kind));
    key.protocol = protocol;
    return key;
}

TabKey of_connection(std::string connection, std::optional<ProtocolKind> protocol = std::nullopt) {
    TabKey key = TabKey::with_target("device", std::move(connection));
    key.protocol = protocol;
    return key;
}

// A real Modbus plug-in, a demo OPC UA one standing in for the missing protocol, and no MQTT.
struct Routing {
    Routing() {
        std::vector<PluginEntry> entries;
        for (auto [kind, listed, demo] : {std::tuple{ProtocolKind::Modbus, std::vector{summary("plc"), summary("lab")}, false},
                                          std::tuple{ProtocolKind::OpcUa, std::vector{summary("ua-srv", ProtocolKind::OpcUa)}, true}}) {
            auto plugin = std::make_unique<NiceMock<RoutedMock>>(kind, listed);
            // Taken before the push, the size is the position this plug-in will have in both mocks
            // and entries.
            const std::size_t index = mocks.size();
            // The index is captured by value because it differs per plug-in. The fixture is
            // captured by address, so a Routing must stay where it was built while its mocks are
            // in use.
            ON_CALL(*plugin, tab_closed(_)).WillByDefault([this, index](const TabKey& key) {
                told.emplace_back(index, key);
            });
            // The pointer is noted before ownership moves into the entry; from then on the
            // registry keeps the mock alive.
            mocks.push_back(plugin.get());
            entries.push_back(PluginEntry{std::move(plugin), demo});
        }
        registry = Registry::from_entries(std::move(entries));
    }

    std::vector<NiceMock<RoutedMock>*> mocks;
    Registry registry;
    std::vector<std::pair<std::size_t, TabKey>> told;  // (plug-in index, key), in the order told
};

// One row of the routing table: the keys queued and the exact calls expected, in order. The name
// becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct RouteCase {
    const char* name;
    std::vector<TabKey> queue;
    std::vector<std::pair<std::size_t, TabKey>> told;
};

const RouteCase route_cases[] = {
    {"connection_found", {of_connection("plc")}, {{0, of_connection("plc")}}},
    // The connection decides; the protocol byte is not looked at.
    {"connection_found_other_protocol_byte", {of_connection("ua-srv", ProtocolKind::Modbus)},
     {{1, of_connection("ua-srv", ProtocolKind::Modbus)}}},
    {"connection_not_found_is_dropped_despite_its_protocol", {of_connection("gone", ProtocolKind::Modbus)}, {}},
    {"connection_prefix_is_not_the_connection", {of_connection("pl")}, {}},
    {"protocol_byte_only", {of_protocol("certificates", ProtocolKind::Modbus)},
     {{0, of_protocol("certificates", ProtocolKind::Modbus)}}},
    {"protocol_byte_reaches_the_demo_stand_in", {of_protocol("certificates", ProtocolKind::OpcUa)},
     {{1, of_protocol("certificates", ProtocolKind::OpcUa)}}},
    {"protocol_without_a_plugin_is_dropped", {of_protocol("topics", ProtocolKind::Mqtt)}, {}},
    {"neither_connection_nor_protocol_is_dropped", {TabKey::make("tags"), TabKey::make("decoder")}, {}},
    {"two_protocols_in_queue_order",
     {of_connection("ua-srv"), of_connection("plc"), TabKey::make("tags"), of_connection("lab")},
     {{1, of_connection("ua-srv")}, {0, of_connection("plc")}, {0, of_connection("lab")}}},
};

class RouteTabRequests : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTabRequests, EachKeyReachesAtMostItsOwnerAndTheQueueEmpties) {
    Routing r;
    // The queue is copied because routing empties it and the parameter is const.
    std::vector<TabKey> queue = GetParam().queue;
    halvex::model::route_tab_requests(queue, r.registry);
    EXPECT_TRUE(queue.empty());
    // Comparing the whole log catches a key that is told twice, told to the wrong plug-in or told
    // out of order, besides one that is missing.
    EXPECT_EQ(r.told, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(Keys, RouteTabRequests, ::testing::ValuesIn(route_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plug-in may close further tabs while it is being told of one, which appends to the queue being
// routed. The batch therefore has to be separated from the queue first: clearing the queue at the
// end would lose the new key, and walking it directly could be broken by a reallocation.
TEST(RouteTabRequests, KeysQueuedWhileRoutingWaitForTheNextRouting) {
    Routing r;
    std::vector<TabKey> queue{of_connection("plc"), of_connection("lab")};
    // Told of "plc", the plug-in closes its "ua-srv" companion tab, which queues that key.
    ON_CALL(*r.mocks[0], tab_closed(_)).WillByDefault([&](const TabKey& key) {
        r.told.emplace_back(0, key);
        // Queues one extra key, for "plc" alone, so the second routing has exactly one key left to
        // deliver.
        if (key.target == "plc") queue.push_back(of_connection("ua-srv"));
    });
    halvex::model::route_tab_requests(queue, r.registry);
    EXPECT_EQ(r.told, (std::vector<std::pair<std::size_t, TabKey>>{{0, of_connection("plc")}, {0, of_connection("lab")}}));
    ASSERT_EQ(queue, std::vector<TabKey>{of_connection("ua-srv")});

    r.told.clear();
    halvex::model::route_tab_requests(queue, r.registry);
    EXPECT_EQ(r.told, (std::vector<std::pair<std::size_t, TabKey>>{{1, of_connection("ua-srv")}}));
    EXPECT_TRUE(queue.empty());
}

// The return value says whether the snapshot was rewritten. Ids are compared as whole strings and
// by position, so a change of order counts as a change.
TEST(RememberConnectionIds, RenewedOnlyWhenTheListReallyChanged) {
    using Ids = std::vector<std::string>;
    Ids snapshot;
    EXPECT_FALSE(halvex::model::remember_connection_ids(snapshot, {}));  // empty stays empty

    std::vector<ConnectionSummary> list{summary("plc"), summary("lab"), summary("broker", ProtocolKind::Mqtt)};
    EXPECT_TRUE(halvex::model::remember_connection_ids(snapshot, list));
    EXPECT_EQ(snapshot, (Ids{"plc", "lab", "broker"}));

    // Nothing changed but the names: the same storage, untouched.
    const std::string* storage = snapshot.data();
    list[1].name = "Lab bench";
    EXPECT_FALSE(halvex::model::remember_connection_ids(snapshot, list));
    // The same data pointer shows that nothing was reallocated, so a view lent out earlier stays
    // valid as long as the ids do not change.
    EXPECT_EQ(snapshot.data(), storage);

    struct Change {
        const char* name;
        std::vector<ConnectionSummary> list;
        Ids ids;
    };
    // Each row starts from plc, lab, broker. The renamed, reordered and prefix rows keep the
    // length at three, so comparing sizes would miss them.
    const Change changes[] = {
        {"one_deleted", {summary("plc"), summary("broker")}, {"plc", "broker"}},
        {"one_renamed_in_place", {summary("plc"), summary("lab-2"), summary("broker")}, {"plc", "lab-2", "broker"}},
        {"reordered", {summary("lab"), summary("plc"), summary("broker")}, {"lab", "plc", "broker"}},
        {"one_added", {summary("plc"), summary("lab"), summary("broker"), summary("new")}, {"plc", "lab", "broker", "new"}},
        {"a_prefix_of_an_id", {summary("pl"), summary("lab"), summary("broker")}, {"pl", "lab", "broker"}},
        {"all_gone", {}, {}},
    };
    for (const Change& c : changes) {
        // A fresh snapshot per row keeps one change from becoming the starting point of the next.
        Ids ids{"plc", "lab", "broker"};
        EXPECT_TRUE(halvex::model::remember_connection_ids(ids, c.list)) << c.name;
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

}  // namespace
}  // namespace halvex_test
