// The node places and node index of a connection: paths below the Objects folder, owners, labels
// and type names from fixture node caches, and how the live cache keeps them, on the spot for a
// small cache and on a worker for a large one while the window keeps showing the previous index.
#include "live_fixture.hpp"
#include "node_cache_fixture.hpp"

#include <opc_ui/address_space/node_indexer.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

using opc_ui::address_space::BuiltIndex;
using opc_ui::address_space::NodeCache;
using opc_ui::address_space::NodeIndex;
using opc_ui::address_space::NodePlaces;
using opc_ui::address_space::NodeSummary;
using opc_ui::items::PathStep;
using opc_ui::address_space::SharedNodeIndex;
using opc_ui::address_space::build_index;
using opc_ui::address_space::deepest_place;
using opc_ui::address_space::node_places;
using opc_ui::address_space::node_summaries;
using opc_ui_test::add;
using opc_ui_test::cached;
using opc_ui_test::folder_type;
using opc_ui_test::ns2;
using opc_ui_test::objects;
namespace shared = opc_engine::engine::shared;

const opc_core::NodeId pump_type = ns2("PumpType");

std::vector<std::string> names(const std::vector<PathStep>& path) {
    std::vector<std::string> out;
    for (const auto& step : path) out.push_back(step.name.value_or("?"));
    return out;
}

// Objects > Plant (folder) > {Pump P-101 > Speed, Valve V-7 > Shared}; Pump also lists Shared, Speed
// lists Plant and the Objects folder back, and Plant lists itself.
NodeCache index_plant_cache() {
    NodeCache c;
    add(c, cached(objects, "Objects", 1, {ns2("Plant")}, folder_type));
    add(c, cached(ns2("Plant"), "Plant", 1, {ns2("Pump"), ns2("Valve"), ns2("Plant")}, folder_type));
    add(c, cached(ns2("Pump"), "Pump P-101", 1, {ns2("Speed"), ns2("Shared")}, pump_type));
    add(c, cached(ns2("Valve"), "Valve V-7", 1, {ns2("Shared"), ns2("Missing")}, pump_type));
    add(c, cached(ns2("Speed"), "Speed", 2, {ns2("Plant"), objects}));
    add(c, cached(ns2("Shared"), "Shared", 2));
    add(c, cached(ns2("Orphan"), "Orphan", 2));
    return c;
}

TEST(NodePlaces, PathsAndOwnersBelowTheObjectsFolder) {
    const NodePlaces places = node_places(index_plant_cache());
    struct Case {
        const char* node;
        std::vector<std::string> path;
        std::optional<std::string> owner;
    };
    const Case cases[] = {
        {"Plant", {"Plant"}, std::nullopt},
        {"Pump", {"Plant", "Pump P-101"}, std::nullopt},
        {"Valve", {"Plant", "Valve V-7"}, std::nullopt},
        {"Speed", {"Plant", "Pump P-101", "Speed"}, "Pump P-101"},
        // Listed under both; the last sibling (the valve) is walked first.
        {"Shared", {"Plant", "Valve V-7", "Shared"}, "Valve V-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        const auto at = places.find(ns2(c.node));
        ASSERT_NE(at, places.end());
        EXPECT_EQ(names(at->second.path), c.path);
        EXPECT_EQ(at->second.owner, c.owner);
    }
    EXPECT_EQ(places.size(), std::size(cases));  // no Objects folder, orphan or uncached child
    EXPECT_EQ(places.at(ns2("Speed")).path.back().namespace_index, 2);
}

TEST(NodePlaces, ANestedChainIsPlacedDownToThirtyThreeSteps) {
    NodeCache c;
    add(c, cached(objects, "Objects", 1, {ns2("n1")}));
    for (int i = 1; i <= 40; ++i)
        add(c, cached(ns2("n" + std::to_string(i)), "n" + std::to_string(i), 1,
                      {ns2("n" + std::to_string(i + 1))}));
    const NodePlaces places = node_places(c);
    EXPECT_EQ(places.size(), deepest_place);
    EXPECT_EQ(places.at(ns2("n33")).path.size(), 33u);
    EXPECT_FALSE(places.contains(ns2("n34")));
    const auto nodes = node_summaries(c, places, {});
    EXPECT_EQ(nodes.at(ns2("n33")).path->size(), 33u);
    EXPECT_FALSE(nodes.at(ns2("n34")).path.has_value());
}

TEST(NodeSummaries, LabelsTypeNamesAndPaths) {
    NodeCache c = index_plant_cache();
    add(c, cached(pump_type, "PumpType", 4));
    add(c, cached(ns2("Bare"), "", 2, {}, ns2("UnknownType")));
    add(c, cached(opc_core::NodeId{0, std::uint32_t{2253}}, "", 1, {}, folder_type));
    auto& unbrowsed = c.at(ns2("Orphan"));
    unbrowsed.children_loaded = false;
    unbrowsed.display_name.text.reset();  // the browse name stands in
    const std::map<opc_core::NodeId, std::string> type_names{{folder_type, "FolderType"}};
    const auto nodes = node_summaries(c, node_places(c), type_names);
    struct Case {
        opc_core::NodeId node;
        std::string label;
        std::optional<std::string> type_name;
        std::optional<std::vector<std::string>> path;
        std::uint8_t children_known;
    };
    const Case cases[] = {
        {objects, "Objects", "FolderType", std::vector<std::string>{}, 1},
        {ns2("Plant"), "Plant", "FolderType", std::vector<std::string>{"Plant"}, 1},
        {ns2("Pump"), "Pump P-101", "PumpType", std::vector<std::string>{"Plant", "Pump P-101"}, 1},
        {ns2("Speed"), "Speed", std::nullopt, std::vector<std::string>{"Plant", "Pump P-101", "Speed"}, 1},
        {ns2("Bare"), "ns=2;s=Bare", std::nullopt, std::nullopt, 1},
        {opc_core::NodeId{0, std::uint32_t{2253}}, "i=2253", "FolderType", std::nullopt, 1},
        {ns2("Orphan"), "Orphan", std::nullopt, std::nullopt, 0},
    };
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.label);
        const NodeSummary& s = nodes.at(c2.node);
        EXPECT_EQ(s.label, c2.label);
        EXPECT_EQ(s.type_name, c2.type_name);
        EXPECT_EQ(s.path ? std::optional(names(*s.path)) : std::nullopt, c2.path);
        EXPECT_EQ(s.children_known, c2.children_known);
    }
    EXPECT_EQ(nodes.size(), c.size());
    EXPECT_EQ(nodes.at(ns2("Bare")).browse_name, "");
    EXPECT_EQ(nodes.at(ns2("Pump")).children, (std::vector{ns2("Speed"), ns2("Shared")}));
    EXPECT_EQ(nodes.at(ns2("Pump")).node_class, opc_ui::nodes::EngineClass::Object);
}

TEST(NodeSummaries, AnEmptyCacheGivesEmptyTables) {
    const BuiltIndex built = build_index({}, {});
    EXPECT_TRUE(built.places->empty());
    EXPECT_TRUE(built.nodes.empty());
}

// A plant connection "p1" whose node cache the tests fill; spawned index workers wait in `workers`.
struct IndexFixture : opc_ui_test::LiveFixture {
    std::vector<std::function<void()>> workers;

    IndexFixture() {
        live.store.profiles.push_back(opc_ui_test::saved("p1", "Plant"));
        start("p1", 7, shared::ConnState::Connected);
        live.cache.index_spawn = [this](std::string, std::function<void()> body) -> hvx_core::Status {
            workers.push_back(std::move(body));
            return hvx_core::ok();
        };
    }
    void fill(const NodeCache& cache) {
        record(7, [&](shared::ConnRecord& r) {
            r.node_info.nodes = cache;
            ++r.node_info.changes;
        });
    }
    const NodeIndex& shown() { return *refresh().connection("p1")->node_index; }
};

TEST(NodeIndexer, ASmallCacheIsIndexedInTheSameRebuildAndOnlyWhenItChanged) {
    IndexFixture fx;
    EXPECT_EQ(fx.shown().generation, 1u);  // an empty cache is indexed too
    fx.fill(index_plant_cache());
    EXPECT_EQ(fx.shown().nodes.size(), index_plant_cache().size());
    EXPECT_EQ(fx.shown().generation, 2u);
    ++fx.live.ui_revision;  // a rebuild with the same node cache keeps the index
    EXPECT_EQ(fx.shown().generation, 2u);
    EXPECT_EQ(fx.live.cache.index_generation, 2u);
    fx.live.live_entries[0].metadata_version = 1;  // new type names
    ++fx.live.ui_revision;
    EXPECT_EQ(fx.shown().generation, 3u);
    EXPECT_TRUE(fx.workers.empty());
    EXPECT_EQ(fx.live.cache.node_places.at(opc_engine::ConnId{7})->size(), 5u);
}

TEST(NodeIndexer, ALargeCacheIsIndexedOnAWorkerWhileThePreviousIndexShows) {
    IndexFixture fx;
    fx.fill(index_plant_cache());
    const SharedNodeIndex before = fx.refresh().connection("p1")->node_index;
    fx.live.cache.inline_index_nodes = 8;  // the plant and more now count as large
    NodeCache more = index_plant_cache();
    add(more, cached(ns2("Extra"), "Extra", 2));
    fx.fill(more);
    EXPECT_EQ(fx.refresh().connection("p1")->node_index, before);
    ASSERT_EQ(fx.workers.size(), 1u);
    ++fx.live.ui_revision;
    EXPECT_EQ(fx.refresh().connection("p1")->node_index, before);  // no second worker for the same build
    EXPECT_EQ(fx.workers.size(), 1u);
    fx.workers[0]();
    const NodeIndex& after = fx.shown();
    EXPECT_EQ(after.nodes.size(), index_plant_cache().size() + 1);
    EXPECT_EQ(after.generation, before->generation + 1);
    EXPECT_EQ(before->nodes.size(), index_plant_cache().size());  // the old snapshot's index is untouched
    EXPECT_EQ(fx.workers.size(), 1u);
}

// The plug-in's exit with a build under way: the worker goes on with the copy it owns after the
// live link and its cache are gone, and still asks the window for a frame at its end.
TEST(NodeIndexer, AWorkerStillRunningWhenTheLiveLinkIsGoneEndsOnItsOwn) {
    std::vector<std::function<void()>> running;
    int wakes = 0;
    {
        IndexFixture fx;
        fx.live.cache.index_spawn = [&](std::string, std::function<void()> body) -> hvx_core::Status {
            running.push_back(std::move(body));
            return hvx_core::ok();
        };
        fx.live.wake = [&] { ++wakes; };
        fx.live.cache.inline_index_nodes = 0;
        fx.fill(index_plant_cache());
        fx.refresh();
        ASSERT_EQ(running.size(), 1u);
    }
    running[0]();
    EXPECT_EQ(wakes, 1);
}

TEST(NodeIndexer, AWorkerThatCannotStartLeavesTheIndexUntilTheCacheChanges) {
    IndexFixture fx;
    fx.live.cache.inline_index_nodes = 0;
    int tries = 0;
    fx.live.cache.index_spawn = [&](std::string, std::function<void()>) -> hvx_core::Status {
        ++tries;
        return hvx_core::fail("no threads left");
    };
    fx.fill(index_plant_cache());
    EXPECT_EQ(fx.shown().generation, 0u);
    ++fx.live.ui_revision;
    EXPECT_EQ(fx.shown().generation, 0u);
    EXPECT_EQ(tries, 1);
    fx.fill(index_plant_cache());  // the change counter moves
    fx.refresh();
    EXPECT_EQ(tries, 2);
}

}  // namespace
