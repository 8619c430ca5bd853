// The setup of a connection once its session is up, against the real plug-in whose connection
// records every command: the test answers the Browses and Reads the way a server would, by
// filling the engine's state by hand, and checks what went out and what the entry learnt.
#include "setup_run.hpp"

#include <opc_ui/live/item_meta.hpp>
#include <opc_ui/subscriptions/frame_step.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <limits>

namespace {

using opc_core::NodeId;
using opc_ui_test::binary;
using opc_ui_test::SetupRun;
using opc_ui_test::SetupState;
using opc_ui_test::Texts;
namespace engine = opc_engine::engine;
using opc_ui_test::put_double;
using opc_ui_test::put_string;
using opc_ui_test::range;
namespace shared = opc_engine::engine::shared;
using opc_ui_test::units;

// A round with no items still has to run to its end, because the alarms do not hang on a
// definition. The one command sent is the event subscription, on the Server object i=2253.
TEST(SubscriptionSetup, NoDefinitionsStillSubscribesToAlarmsAndFinishes) {
    SetupRun run;
    run.connect_with({});
    // With nothing to find, browse or read, each state passes in one tick: the first ends in
    // BrowseItems and the second in ReadMetadata, as the redo test below also sees, so four ticks
    // leave room to spare.
    for (int i = 0; i < 4; ++i) run.tick();
    EXPECT_EQ(run.entry().setup, SetupState::Done);
    ASSERT_TRUE(run.entry().event_subscription);
    // The subscription id is handed out during the run, so the expected text takes it from the
    // entry instead of fixing a number.
    const std::string sub = std::to_string(run.entry().event_subscription->value);
    EXPECT_EQ(run.sent(), (Texts{"Events " + sub + " every 500 on i=2253: 19 fields, i=2915 i=2787 i=2788"}));
    // The event subscription has its own field. This list holds the ones made from definitions, so
    // it stays empty here.
    EXPECT_TRUE(run.entry().subscriptions.empty());
    EXPECT_EQ(run.entry().metadata_version, 2u);
}

// The first tick finds no connection at all, the second finds one that is still Connecting.
// Neither may leave Start or send a command, not even the event subscription that needs no items.
TEST(SubscriptionSetup, WaitsForTheSession) {
    SetupRun run;
    run.tick();
    run.connect("plant", shared::ConnState::Connecting);
    run.tick();
    EXPECT_EQ(run.entry().setup, SetupState::Start);
    EXPECT_FALSE(run.entry().event_subscription);
    EXPECT_EQ(run.sent(), Texts{});
}

// The whole round: subscriptions made from the definitions, the item nodes found by browsing down
// from the Objects folder, the items browsed for their properties, both Reads answered.
TEST(SubscriptionSetup, FindsTheItemsAndReadsTheirMetadata) {
    SetupRun run;
    const NodeId speed = opc_ui_test::plant("P101.Speed");
    const NodeId running = opc_ui_test::plant("P101.Running");
    const NodeId analog = opc_ui_test::ns0(2368);
    // The tree is the server's address space: each key is a node that may be browsed, its list the
    // children the answer gives. The Server object stands beside the pump, yet the expected
    // commands hold no Browse of i=2253, so the search goes down the pump only.
    run.tree[opc_ui_test::ns0(85)] = {opc_ui_test::node(opc_ui_test::ns0(2253), 1, "Server"), opc_ui_test::node(opc_ui_test::plant("P101"), 1, "P101", opc_ui_test::ns0(58))};
    run.tree[opc_ui_test::plant("P101")] = {opc_ui_test::node(speed, 2, "Speed", analog), opc_ui_test::node(running, 2, "Running", opc_ui_test::ns0(63))};
    run.tree[speed] = {opc_ui_test::node(opc_ui_test::plant("P101.Speed.EURange"), 2, "EURange"), opc_ui_test::node(opc_ui_test::plant("P101.Speed.EU"), 2, "EngineeringUnits")};
    // Running has no properties. It is still browsed, but adds nothing to the property Read, which
    // names the two nodes below Speed alone.
    run.tree[running] = {};
    // Speed is in both definitions, so the test also shows that a shared node is browsed and read
    // once: two entries of metadata come out of three items. After the node, an item gives its
    // sampling interval and then its queue size.
    run.connect_with({{"Pump", {{"Speed", speed, -1, 2}, {"Running", running, 250, 1}}, 1000},
                      {"Again", {{"Speed", speed, -1, 2}}, 500}});

    run.tick();  // LocateItems: the Objects folder
    run.serve_browses();  // the pump object
    run.serve_browses();  // the items are cached now
    EXPECT_EQ(run.entry().setup, SetupState::BrowseItems);
    run.tick();  // both items browsed
    run.serve_browses();
    // No tick stands between serving the Browses and this check: once the last item is answered,
    // both metadata Reads go out and the state moves on.
    ASSERT_EQ(run.entry().setup, SetupState::ReadMetadata);
    // Both request ids are dereferenced below, so the test must stop here if either Read was not
    // sent.
    ASSERT_TRUE(run.entry().attribute_read && run.entry().property_read);
    // Attribute 5 is the description and 18 the access level. Speed gets 3, which has the write
    // bit (2) beside the read bit (1), and Running gets 1, which lacks it. Running's description
    // is a localized text with a locale but no text.
    run.answer(*run.entry().attribute_read,
               shared::Values{{opc_ui_test::value(speed, 5, opc_ui_test::localized_en("Pump speed")), opc_ui_test::value(speed, 18, opc_core::Value{opc_core::Variant{std::uint8_t{3}}}),
                               opc_ui_test::value(running, 5, opc_ui_test::localized_en(std::nullopt)),
                               opc_ui_test::value(running, 18, opc_core::Value{opc_core::Variant{std::uint8_t{1}}})}});
    run.tick();
    EXPECT_EQ(run.entry().setup, SetupState::ReadMetadata);  // the property read is not answered yet
    // Range and units are the Value attribute (13) of the property nodes, not of Speed itself, so
    // the entry has to know which item each property belongs to.
    run.answer(*run.entry().property_read, shared::Values{{opc_ui_test::value(opc_ui_test::plant("P101.Speed.EURange"), 13, range(0, 1500)),
                                                           opc_ui_test::value(opc_ui_test::plant("P101.Speed.EU"), 13, units("rpm"))}});
    run.tick();
    EXPECT_EQ(run.entry().setup, SetupState::Done);
    // The Reads of the type names are answered only after Done, so the setup does not wait for
    // them. An answer without values is enough to clear the list on the next tick.
    const std::vector<opc_engine::RequestId> type_reads = run.entry().type_name_reads;
    for (const auto request : type_reads) run.answer(request, shared::Values{});
    run.tick();
    EXPECT_TRUE(run.entry().type_name_reads.empty());
    EXPECT_EQ(run.untaken(), 0u) << "every answer the setup used makes room for later ones";

    const auto& meta = run.entry().item_meta;
    ASSERT_EQ(meta.size(), 2u);
    EXPECT_EQ(meta.at(speed).description, "Pump speed");
    EXPECT_TRUE(meta.at(speed).writable);
    EXPECT_EQ(meta.at(speed).engineering_units, "rpm");
    EXPECT_EQ(meta.at(speed).range, (std::pair{0.0, 1500.0}));
    // A description that came without its text ends as an empty string, not as a missing entry.
    EXPECT_EQ(meta.at(running).description, "");
    EXPECT_FALSE(meta.at(running).writable);
    // Without an EURange property the range stays unset, which is different from a range of 0 to
    // 0.
    EXPECT_FALSE(meta.at(running).range);

    const auto& subs = run.entry().subscriptions;
    // The subscriptions stand in the order of their definitions. The indexes below and in the
    // expected commands rely on it.
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0].name, "Pump");
    EXPECT_EQ(subs[1].name, "Again");
    const auto events = std::to_string(run.entry().event_subscription->value);
    // Each type definition is asked for once, in the Read of the cache version that showed it first.
    EXPECT_EQ(run.sent(), (Texts{"CreateSubscription " + std::to_string(subs[0].sub.value) + " every 1000 with 2",
                                 "CreateSubscription " + std::to_string(subs[1].sub.value) + " every 500 with 1",
                                 "Events " + events + " every 500 on i=2253: 19 fields, i=2915 i=2787 i=2788",
                                 "Browse i=85", "Read i=58 @4", "Browse ns=2;s=P101", "Read i=63 i=2368 @4",
                                 "Browse ns=2;s=P101.Speed", "Browse ns=2;s=P101.Running",
                                 "Read ns=2;s=P101.Speed ns=2;s=P101.Running @5 @18",
                                 "Read ns=2;s=P101.Speed.EURange ns=2;s=P101.Speed.EU @13"}));
    // The items keep their names and sampling in the subscription request.
    const auto commands = run.sent_commands();
    // Command 0 is the request for Pump, the first text in the list above. get_if gives null if
    // another command stands there, hence the check before the pointer is used.
    const auto* pump = std::get_if<engine::CreateSubscription>(&commands.at(0));
    ASSERT_NE(pump, nullptr);
    // Running's 250 ms and queue of 1 differ from Speed's -1 and 2, so settings mixed up between
    // the two items would show here.
    EXPECT_EQ(pump->items.at(1).display_name, "Running");
    EXPECT_EQ(pump->items.at(1).sampling_ms, 250);
    EXPECT_EQ(pump->items.at(1).queue_size, 1u);
}

// A definition that arrives in mid-round does not break the round off. It sets setup_redo, the
// round runs on to its last state, and only there does it go back to LocateItems.
TEST(SubscriptionSetup, ADefinitionAppendedDuringTheRoundStartsItOver) {
    SetupRun run;
    run.connect_with({});
    run.tick();  // LocateItems passes: nothing to find
    ASSERT_EQ(run.entry().setup, SetupState::BrowseItems);
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::CreateSubscription{1000, -1, "plant", "Tank", {opc_ui_test::plant("T1.Level")}});
    run.tick();  // the reads (none) are sent, then the action appends its definition
    EXPECT_EQ(run.entry().setup, SetupState::ReadMetadata);
    EXPECT_TRUE(run.entry().setup_redo);
    // This tick would otherwise end in Done. The flag is cleared along with the restart, so that
    // the second round can finish instead of starting over again.
    run.tick();
    EXPECT_EQ(run.entry().setup, SetupState::LocateItems);
    EXPECT_FALSE(run.entry().setup_redo);
    run.tick();  // the new item is looked for from the Objects folder
    // The new item is not in the node cache, so the search begins at the top with one Browse. The
    // size is asserted first because the next line reads the first element of the map.
    ASSERT_EQ(run.entry().browse_requests.size(), 1u);
    EXPECT_EQ(run.entry().browse_requests.begin()->second, opc_ui_test::ns0(85));
}

// What one answered value makes of an item's metadata that an earlier round filled.
TEST(ItemMeta, AnsweredValues) {
    const NodeId item = opc_ui_test::plant("P101.Speed");
    const NodeId eu_range = opc_ui_test::plant("P101.Speed.EURange");
    const NodeId eu = opc_ui_test::plant("P101.Speed.EU");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A range is two doubles, 16 bytes. One double makes a body of 8 that is too short to hold
    // both ends.
    std::vector<std::uint8_t> eight;
    put_double(eight, 1);
    // Only the first string of the units structure is written, so the body ends before the unit's
    // text.
    std::vector<std::uint8_t> cut_units;
    put_string(cut_units, "uri");
    // The arguments run range, description, units, writable. In the table, "old" or the old range
    // marks a field that the value must leave alone.
    const auto meta = [](std::optional<std::pair<double, double>> r, std::string description, std::string units, bool writable) {
        return opc_ui::live::ItemMeta{r, std::move(description), std::move(units), writable};
    };
    const auto old = std::pair{1.0, 2.0};
    const auto byte = [](std::uint8_t b) { return opc_core::Value{opc_core::Variant{b}}; };
    struct Case {
        const char* what;
        shared::ReadValue read;
        opc_ui::live::ItemMeta expected;
    };
    // A value that belongs to a field but cannot be used clears it: a NaN end leaves no range, and
    // an access level that is not a byte leaves the item not writable. A value that belongs to no
    // field, such as the display name, changes nothing.
    const std::vector<Case> cases{
        {"range", opc_ui_test::value(eu_range, 13, range(-5, 5)), meta(std::pair{-5.0, 5.0}, "old", "old", true)},
        {"range of 8 bytes", opc_ui_test::value(eu_range, 13, binary(eight)), meta({}, "old", "old", true)},
        {"range with a NaN high", opc_ui_test::value(eu_range, 13, range(0, nan)), meta({}, "old", "old", true)},
        {"range with an infinite low", opc_ui_test::value(eu_range, 13, range(-inf, 0)), meta({}, "old", "old", true)},
        {"range that is a number", opc_ui_test::value(eu_range, 13, opc_core::Value{opc_core::Variant{2.0}}), meta({}, "old", "old", true)},
        {"units", opc_ui_test::value(eu, 13, units("°C")), meta(old, "old", "°C", true)},
        {"units cut short", opc_ui_test::value(eu, 13, binary(cut_units)), meta(old, "old", "", true)},
        {"units of a node that is no property", opc_ui_test::value(item, 13, units("bar")), meta(old, "old", "old", true)},
        {"access level 3", opc_ui_test::value(item, 18, byte(3)), meta(old, "old", "old", true)},
        {"access level 1", opc_ui_test::value(item, 18, byte(1)), meta(old, "old", "old", false)},
        {"access level not a byte", opc_ui_test::value(item, 18, opc_core::Value{opc_core::Variant{std::uint32_t{2}}}),
         meta(old, "old", "old", false)},
        {"description as a string", opc_ui_test::value(item, 5, opc_core::Value{opc_core::Variant{opc_core::NullableString{"raw"}}}),
         meta(old, "raw", "old", true)},
        {"description as text", opc_ui_test::value(item, 5, opc_ui_test::localized_en("Pump speed")), meta(old, "Pump speed", "old", true)},
        {"description without its text", opc_ui_test::value(item, 5, opc_ui_test::localized_en(std::nullopt)), meta(old, "", "old", true)},
        {"display name", opc_ui_test::value(item, 4, opc_ui_test::localized_en("Speed")), meta(old, "old", "old", true)},
    };
    for (const auto& c : cases) {
        opc_ui::live::LiveEntry entry;
        // Property nodes find their item through this map. The item itself is not a key, so a
        // Value read on it, the "bar" case, is dropped even though it holds well-formed units.
        entry.property_owners[eu_range] = {item, opc_ui::live::MetaProperty::EURange};
        entry.property_owners[eu] = {item, opc_ui::live::MetaProperty::EngineeringUnits};
        // Each case starts from a fresh entry with every field filled, so both a wrongly cleared
        // field and a wrongly kept one can be seen.
        entry.item_meta[item] = meta(old, "old", "old", true);
        opc_ui::live::apply_meta_value(entry, c.read);
        const auto& got = entry.item_meta.at(item);
        EXPECT_EQ(got.range, c.expected.range) << c.what;
        EXPECT_EQ(got.description, c.expected.description) << c.what;
        EXPECT_EQ(got.engineering_units, c.expected.engineering_units) << c.what;
        EXPECT_EQ(got.writable, c.expected.writable) << c.what;
    }
}

// The result keeps the order of first appearance. A gives X and Y; B lists y, z, x and adds only
// Z, so its own order has no effect.
TEST(ItemMeta, DefinitionsListEachNodeOnce) {
    using opc_ui::live::SubscriptionDefinition;
    const std::vector<SubscriptionDefinition> definitions{{"A", {{"x", opc_ui_test::plant("X")}, {"y", opc_ui_test::plant("Y")}}, 500},
                                                          {"B", {{"y", opc_ui_test::plant("Y")}, {"z", opc_ui_test::plant("Z")}, {"x", opc_ui_test::plant("X")}}, 100}};
    EXPECT_EQ(opc_ui::live::definition_item_nodes(definitions), (std::vector<NodeId>{opc_ui_test::plant("X"), opc_ui_test::plant("Y"), opc_ui_test::plant("Z")}));
}

}  // namespace
