// The Server nodes read: the facts an answer gives (from values written by hand), how the answer
// is taken up, and the read against the bench server through the real engine.
#include "nodes_meta_fixture.hpp"
#include "plugin_run.hpp"

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/nodes/node_cache.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

namespace nodes = opc_ui::nodes;
namespace shared = opc_engine::engine::shared;
using opc_ui_test::PluginRun;
using opc_ui_test::good;
using opc_ui_test::localized;
using opc_ui_test::ns0;
using opc_ui_test::text;
using opc_ui_test::with_status;
using opc_core::Variant;

// An OPC UA DateTime counts 100 ns ticks, 10,000 to the millisecond, so a Unix time in
// milliseconds becomes epoch_ticks + ms * 10'000, the form the clock test below uses.
constexpr std::int64_t epoch_ticks = 116444736000000000;  // 1970-01-01 in 100 ns ticks since 1601
// Keep this a whole number of seconds: times() divides it by 1000 and passes 0 for the remainder,
// so any odd milliseconds would be lost and would shift the expected clock offset.
constexpr std::int64_t arrival_ms = 1'766'000'000'000;

// Only differences from this point matter. Three hours leaves room to step back a second without
// going below zero.
const std::chrono::steady_clock::time_point sent_at{std::chrono::hours(3)};

// Uses two clocks: the steady points measure the round trip, and the wall time dates the arrival
// so that it can be compared with the server's clock.
opc_ui::server::AnswerTimes times(std::chrono::milliseconds round_trip) {
    return {sent_at, sent_at + round_trip, opc_engine::WallTime{arrival_ms / 1000, 0}};
}

// Each result becomes attribute 13, the Value, of a namespace 0 node. Order and duplicates are
// kept, which the case with two results for one node relies on.
std::vector<shared::ReadValue> answer(std::vector<std::pair<std::uint32_t, opc_core::DataValue>> results) {
    std::vector<shared::ReadValue> out;
    for (auto& [node, value] : results) out.push_back({ns0(node), 13, std::move(value)});
    return out;
}

// The round trip is fixed at 40 ms. The clock test counts on half of it, 20 ms, when it works out
// the server's time.
opc_ui::server::ServerNodesFacts facts_of(std::vector<std::pair<std::uint32_t, opc_core::DataValue>> results) {
    return opc_ui::server::server_nodes_facts(answer(std::move(results)), times(std::chrono::milliseconds(40)));
}

TEST(NodesServerRead, TheTwentyFiveNodesInReadOrder) {
    // The size and six positions pin the order of the read. The facts themselves are found by node
    // id, as the other tests show by passing just a few nodes in an order of their own.
    const auto ids = opc_ui::server::server_node_ids();
    ASSERT_EQ(ids.size(), 25u);
    EXPECT_EQ(ids.front(), ns0(2259));
    EXPECT_EQ(ids[12], ns0(2294));
    EXPECT_EQ(ids[15], ns0(11710)) << "MaxNodesPerBrowse before MaxNodesPerMethodCall";
    EXPECT_EQ(ids[16], ns0(11709));
    EXPECT_EQ(ids[19], ns0(2277));
    EXPECT_EQ(ids.back(), ns0(2288));
}

TEST(NodesServerRead, TheStateAndTheServiceLevel) {
    struct Case {
        std::string what;
        std::vector<std::pair<std::uint32_t, opc_core::DataValue>> results;
        std::string state;
        bool running;
        std::optional<std::uint8_t> service_level;
    };
    // The state is a number looked up in a table: 4.9 is cut to 4, "Shutdown", whereas a text "0"
    // is not parsed and a Bad status discards even a usable value. The service level is forced
    // into a byte instead of being dropped, so 300.7 gives 255 and -3 gives 0. An Uncertain status
    // keeps its value. A node that was not answered leaves "Unknown" or an empty optional.
    const std::vector<Case> cases = {
        {"running", {{2259, good(Variant(std::int32_t{0}))}, {2267, good(Variant(std::uint8_t{200}))}}, "Running", true, 200},
        {"a state past the table", {{2259, good(Variant(std::int32_t{7}))}}, "Unknown", false, std::nullopt},
        {"a Double state", {{2259, good(Variant(4.9))}}, "Shutdown", false, std::nullopt},
        {"a state read Bad", {{2259, with_status(0x80340000, Variant(std::int32_t{0}))}}, "Unknown", false, std::nullopt},
        {"a state that is text", {{2259, good(text("0"))}}, "Unknown", false, std::nullopt},
        {"a level too high", {{2267, good(Variant(300.7))}}, "Unknown", false, 255},
        {"a level below 0", {{2267, good(Variant(std::int32_t{-3}))}}, "Unknown", false, 0},
        {"an Uncertain level", {{2267, with_status(0x40000000, Variant(std::uint8_t{7}))}}, "Unknown", false, 7},
        {"only the first result of a node counts",
         {{2259, with_status(0x80000000)}, {2259, good(Variant(std::int32_t{0}))}},
         "Unknown",
         false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const opc_ui::server::ServerNodesFacts f = facts_of(c.results);
        EXPECT_EQ(f.state_name, c.state);
        EXPECT_EQ(f.running, c.running);
        EXPECT_EQ(f.service_level, c.service_level);
    }
}

TEST(NodesServerRead, LimitsAndCountersTakeOnlyWholeCounts) {
    struct Case {
        std::string what;
        opc_core::DataValue value;
        std::optional<std::uint32_t> limit;
        std::uint32_t counter;
    };
    // A value that cannot be used leaves a limit empty but a counter at 0. Fractions are cut, so
    // 12.9 counts as 12. 5,000,000,000 is above the 32-bit maximum of 4,294,967,295 and must be
    // refused, since a plain cast would wrap it to 705,032,704. A Boolean is not taken as 1.
    const std::vector<Case> cases = {
        {"zero", good(Variant(std::uint32_t{0})), 0, 0},
        {"a count", good(Variant(std::int32_t{1000})), 1000, 1000},
        {"a fraction", good(Variant(12.9)), 12, 12},
        {"a negative value", good(Variant(std::int32_t{-1})), std::nullopt, 0},
        {"past 32 bits", good(Variant(std::uint64_t{5'000'000'000})), std::nullopt, 0},
        {"a Boolean", good(Variant(true)), std::nullopt, 0},
        {"a Bad result", with_status(0x80340000), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same value goes to one limit node and one counter node, so each row checks both
        // rules. They land in the first limit and the last counter.
        const opc_ui::server::ServerNodesFacts f = facts_of({{11705, c.value}, {2288, c.value}});
        // Both lists have six entries even though one node of each was answered. The sizes are
        // asserted because the lines below index into them.
        ASSERT_EQ(f.operation_limits.size(), 6u);
        ASSERT_EQ(f.diagnostics.size(), 6u);
        EXPECT_EQ(f.operation_limits[0].name, "MaxNodesPerRead");
        EXPECT_EQ(f.operation_limits[0].value, c.limit);
        EXPECT_FALSE(f.operation_limits[1].value) << "a node missing from the answer";
        EXPECT_EQ(f.diagnostics[5].label, "Rejected requests");
        EXPECT_EQ(f.diagnostics[5].value, c.counter);
        EXPECT_EQ(f.diagnostics[0].value, 0u);
    }
}

TEST(NodesServerRead, ClocksTextsAndFlags) {
    opc_core::VariantArray servers;
    servers.element_type = opc_core::BuiltinType::String;
    servers.values = std::vector<Variant>{text(""), text("urn:other")};
    opc_core::DataValue server_array;
    server_array.value = opc_core::Value(servers);
    // The server's clock runs 2 s ahead: it read its clock half a round trip before the arrival.
    const std::int64_t server_ms = arrival_ms - 20 + 2000;
    // The start time is 59,999 ticks after the Unix epoch, 5.9999 ms, and must give 5, not 6. The
    // product URI comes as a LocalizedText to show that its text is accepted just like a plain
    // string.
    const opc_ui::server::ServerNodesFacts f = facts_of({
        {2258, good(Variant(opc_core::DateTime{epoch_ticks + server_ms * 10'000}))},
        {2257, good(Variant(opc_core::DateTime{epoch_ticks + 5 * 10'000 + 9'999}))},
        {2261, good(text(""))},
        {2262, good(localized("urn:bench", std::nullopt))},
        {2264, good(text("1.2.3"))},
        {2254, server_array},
        {2272, good(Variant(50.0f))},
        {2294, good(Variant(false))},
    });
    EXPECT_EQ(f.clock_offset, 2000);
    EXPECT_EQ(f.start_time, 5) << "rounded down to the millisecond";
    EXPECT_EQ(f.round_trip_ms, 40.0);
    EXPECT_EQ(f.read_at, sent_at + std::chrono::milliseconds(40));
    EXPECT_FALSE(f.product_name) << "an empty text is no name";
    EXPECT_EQ(f.product_uri, "urn:bench");
    EXPECT_EQ(f.software_version, "1.2.3");
    EXPECT_FALSE(f.manufacturer_name);
    EXPECT_EQ(f.server_uri, "") << "the first entry, even empty";
    EXPECT_EQ(f.min_sample_rate, 50.0);
    EXPECT_EQ(f.diagnostics_enabled, false);

    // A DateTime of 0 means no time was given. Taken literally it would be the year 1601 and yield
    // an offset of centuries. The flag nobody answered stays empty here, unlike the false that was
    // read above.
    const opc_ui::server::ServerNodesFacts zero = facts_of({{2258, good(Variant(opc_core::DateTime{0}))}});
    EXPECT_FALSE(zero.clock_offset);
    EXPECT_FALSE(zero.server_uri);
    EXPECT_FALSE(zero.diagnostics_enabled);
}

TEST(NodesServerRead, ARoundTripNeverRunsBackwards) {
    // The arrival lies one second before the sending, so the difference is -1000 ms and must be
    // held at 0.
    const auto early = opc_ui::server::server_nodes_facts({}, {sent_at, sent_at - std::chrono::seconds(1), {}});
    EXPECT_EQ(early.round_trip_ms, 0.0);
}

TEST(NodesServerRead, TheAnswerDecidesTheState) {
    struct Case {
        std::string what;
        shared::Outcome outcome;
        std::string failure;  // empty: Read
    };
    const std::vector<Case> cases = {
        {"an engine error", shared::Failed{shared::EngineError{"The session is gone", std::nullopt}}, "The session is gone"},
        {"another kind of answer", shared::Written{}, "unexpected answer"},
        {"values", shared::Values{answer({{2259, good(Variant(std::int32_t{0}))}})}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nodes::ServerInfoCache cache;
        // Puts the cache in the state of a read under way: the page shows it as reading, and the
        // request id with its sending time waits for a result.
        cache.server_nodes = opc_ui::server::ServerNodesReading{};
        const opc_engine::RequestId request{9};
        cache.server_nodes_request.emplace(request, sent_at);
        shared::State state;
        std::vector<opc_engine::RequestId> answered;
        // Stands in for the sender of new reads and returns an empty id, so the update works on
        // the result placed by hand and nothing goes to an engine.
        const nodes::ReadSender no_reads = [](auto, auto) { return opc_engine::RequestId{}; };
        // With no result in the state, the update reports no change and must keep the request, or
        // the later answer would find nobody waiting.
        EXPECT_FALSE(nodes::update_server_info(cache, {no_reads, state, sent_at, answered})) << "no answer yet";
        EXPECT_TRUE(cache.server_nodes_request);
        // Stored under the id the cache waits for, as that id is what links a result to its read.
        state.results.emplace(request, shared::ResultEntry{c.outcome, opc_engine::ConnId{1}, sent_at, {}, false});
        EXPECT_TRUE(nodes::update_server_info(cache, {no_reads, state, sent_at, answered}));
        EXPECT_FALSE(cache.server_nodes_request);
        // The id is handed back once, although the update ran twice, to tell the caller which
        // result has been taken up.
        EXPECT_EQ(answered, std::vector{request});
        // Read from the published copy, so the test also covers the step that makes the new state
        // visible. std::get throws when the state is of the other kind.
        const auto& shown = cache.published->server_nodes;
        if (c.failure.empty())
            EXPECT_EQ(std::get<opc_ui::server::ServerNodesFacts>(shown).state_name, "Running");
        else
            EXPECT_EQ(std::get<opc_ui::server::ServerNodesFailed>(shown).text, c.failure);
    }
}

// The bench server answers the read the server page asks for, through the real engine.
TEST(NodesServerRead, TheBenchServerDescribesItself) {
    PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    opc_ui_test::PluginProbe::queue(*run.plugin, opc_ui::action::ReadServerInfo{"uasim", false});
    // Asks for the published copy afresh on each call, because an update may replace it while the
    // frames run.
    const auto published = [&] { return opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->info.published; };
    ASSERT_TRUE(run.frames_until([&] { return std::holds_alternative<opc_ui::server::ServerNodesFacts>(published()->server_nodes); }));
    // Refers into the copy the entry holds. No frame runs after this line, so that copy stays in
    // place for the checks.
    const auto& facts = std::get<opc_ui::server::ServerNodesFacts>(published()->server_nodes);
    EXPECT_EQ(facts.state_name, "Running");
    EXPECT_TRUE(facts.running);
    // The figures of a real server vary from run to run, so these checks ask for a plausible sign
    // or for presence and not for exact numbers.
    EXPECT_GE(facts.round_trip_ms, 0.0);
    EXPECT_TRUE(facts.clock_offset);
    EXPECT_TRUE(facts.product_name);
    EXPECT_TRUE(facts.start_time);
    EXPECT_EQ(opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim")->live_share, published()) << "the rows share the copy";
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->info.server_nodes_request);
}

}  // namespace
