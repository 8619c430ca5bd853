// The per-connection follow-up over engine states made by hand: which answers it takes, what it
// learns from them and when it asks again. The engine handle is a real one whose commands to
// the made-up connection go nowhere.
#include "setup_run.hpp"

#include <opc_ui/frame/connection_follow_up.hpp>

namespace {

namespace shared = opc_engine::engine::shared;
using opc_core::NodeId;
using opc_ui_test::SetupRun;
using opc_ui_test::SetupState;
using opc_ui_test::Texts;
using opc_engine::RequestId;

// The live entry, the engine's record and each planted result carry this same id, which is how a
// step matches them; the first test moves the entry to 10 to break the match.
constexpr opc_engine::ConnId conn_id{9};

// Puts a live entry and an engine state side by side so that a test can edit either and then run
// one step. The plug-in in `run` lends only its engine handle: the state here is not the plug-in's
// own, so a request sent by a step is answered only when the test calls answer().
struct FollowUp {
    SetupRun run;
    shared::State state;
    opc_ui::live::LiveEntry entry;
    // Grows over all steps of a test and is never cleared here, so it shows each result id that
    // was used up so far.
    std::vector<RequestId> answered;

    // Starts connected and with the setup done, so a step deals with answers and type names rather
    // than with the search for items.
    FollowUp() {
        shared::ConnRecord record;
        record.conn = conn_id;
        record.state = shared::ConnState::Connected;
        state.connections.push_back(std::move(record));
        entry.id = "plc";
        entry.conn = conn_id;
        entry.setup = SetupState::Done;
    }
    // A second answer to the same request replaces the first. Nothing is processed until the next
    // step().
    void answer(std::uint64_t request, shared::Outcome outcome) {
        shared::ResultEntry r{};
        r.outcome = std::move(outcome);
        r.conn = conn_id;
        state.results.insert_or_assign(RequestId{request}, std::move(r));
    }
    // True means that something worth showing was learned, such as a type name. Used-up browse
    // answers alone give false; those are seen in `answered`.
    bool step() { return opc_ui::frame::request_item_metadata(entry, *opc_ui_test::PluginProbe::live(*run.plugin).engine, state, answered); }
    // Refers into the first connection's record, so adding a connection to the state could leave
    // the reference dangling.
    shared::NodeInfoMap& cache() { return state.connections.front().node_info; }
};

shared::Failed unknown_node_failure() { return shared::Failed{{"BadNodeIdUnknown", 0x80340000u}}; }

// The entry points at connection 10 while the state lists only 9. Both answers lie ready, yet
// neither may be used: requests, reads and setup stage stay as planted, and no cache version is
// noted.
TEST(ConnectionFollowUp, AConnectionTheEngineDoesNotListKeepsItsRequests) {
    FollowUp f;
    f.entry.conn = opc_engine::ConnId{10};
    f.entry.browse_requests[RequestId{1}] = opc_ui_test::plant("A");
    f.entry.browse_in_flight.insert(opc_ui_test::plant("A"));
    f.entry.type_name_reads = {RequestId{2}};
    f.entry.setup = SetupState::Start;
    f.answer(1, unknown_node_failure());
    f.answer(2, shared::Values{{opc_ui_test::value(opc_ui_test::ns0(58), 4, opc_ui_test::localized_en("BaseObjectType"))}});
    EXPECT_FALSE(f.step());
    EXPECT_EQ(f.entry.browse_requests.size(), 1u);
    EXPECT_EQ(f.entry.type_name_reads, (std::vector<RequestId>{RequestId{2}}));
    EXPECT_TRUE(f.entry.type_names.empty());
    EXPECT_EQ(f.entry.setup, SetupState::Start);
    EXPECT_FALSE(f.entry.seen_cache_version);
    EXPECT_TRUE(f.answered.empty());
}

// Three nodes meet three fates. The failed one leaves the in-flight set for skip_nodes; the
// browsed one loses its request but stays in the in-flight set, which therefore also holds
// finished nodes; the waiting one keeps both its request and its place.
TEST(ConnectionFollowUp, BrowseAnswers) {
    FollowUp f;
    for (const char* n : {"Failed", "Browsed", "Waiting"}) f.entry.browse_in_flight.insert(opc_ui_test::plant(n));
    f.entry.browse_requests = {{RequestId{1}, opc_ui_test::plant("Failed")}, {RequestId{2}, opc_ui_test::plant("Browsed")}, {RequestId{3}, opc_ui_test::plant("Waiting")}};
    f.answer(1, unknown_node_failure());
    f.answer(2, shared::Browsed{opc_ui_test::plant("Browsed")});
    EXPECT_FALSE(f.step());
    EXPECT_EQ(f.entry.browse_requests, (std::map<RequestId, NodeId>{{RequestId{3}, opc_ui_test::plant("Waiting")}}));
    EXPECT_EQ(f.entry.browse_in_flight, (std::set<NodeId>{opc_ui_test::plant("Browsed"), opc_ui_test::plant("Waiting")}));
    EXPECT_EQ(f.entry.skip_nodes, (std::set<NodeId>{opc_ui_test::plant("Failed")}));
    EXPECT_EQ(f.answered, (std::vector{RequestId{1}, RequestId{2}})) << "both answers were used";
}

// Request 5 gets the row's answer and request 6 never gets one, so each row also shows that an
// answer removes only its own id from the waiting reads.
TEST(ConnectionFollowUp, TypeNameAnswers) {
    struct Case {
        const char* what;
        std::optional<shared::Outcome> outcome;  // none: not answered yet
        std::map<NodeId, std::string> names;
        bool waits;
    };
    // The waiting list holds bare request ids, so the node a name belongs to has to come from the
    // answer itself, here ns=0;i=58.
    const auto read = [](opc_core::Value v) { return shared::Outcome{shared::Values{{opc_ui_test::value(opc_ui_test::ns0(58), 4, std::move(v))}}}; };
    const std::vector<Case> cases{
        {"localized text", read(opc_ui_test::localized_en("BaseObjectType")), {{opc_ui_test::ns0(58), "BaseObjectType"}}, false},
        {"string", read(opc_core::Value{opc_core::Variant{opc_core::NullableString{"Base"}}}), {{opc_ui_test::ns0(58), "Base"}}, false},
        {"localized text without its text", read(opc_ui_test::localized_en(std::nullopt)), {}, false},
        {"null string", read(opc_core::Value{opc_core::Variant{opc_core::NullableString{}}}), {}, false},
        {"a number", read(opc_core::Value{opc_core::Variant{std::uint32_t{4}}}), {}, false},
        {"failure", shared::Outcome{unknown_node_failure()}, {}, false},
        {"another kind of answer", shared::Outcome{shared::Browsed{opc_ui_test::ns0(58)}}, {}, false},
        {"no answer yet", std::nullopt, {}, true},
    };
    for (const auto& c : cases) {
        FollowUp f;
        f.entry.type_name_reads = {RequestId{5}, RequestId{6}};
        if (c.outcome) f.answer(5, *c.outcome);
        const bool changed = f.step();
        EXPECT_EQ(f.entry.type_names, c.names) << c.what;
        // An answer without usable text is still used up, but it reports no change and leaves
        // metadata_version at 0. One learned name raises it to 1.
        EXPECT_EQ(changed, !c.names.empty()) << c.what;
        EXPECT_EQ(f.entry.metadata_version, c.names.empty() ? 0u : 1u) << c.what;
        const std::vector<RequestId> waiting = c.waits ? std::vector{RequestId{5}, RequestId{6}} : std::vector{RequestId{6}};
        EXPECT_EQ(f.entry.type_name_reads, waiting) << c.what;
        EXPECT_EQ(f.answered, c.waits ? std::vector<RequestId>{} : std::vector{RequestId{5}}) << c.what;
    }
}

TEST(ConnectionFollowUp, EachTypeDefinitionIsAskedForOnce) {
    FollowUp f;
    f.cache().nodes[opc_ui_test::plant("A")] = opc_ui_test::node(opc_ui_test::plant("A"), 2, "A", opc_ui_test::ns0(2368));
    // The cache's version has to rise with each edit the test makes; at an unchanged version the
    // step does not look at the nodes, and the new one would go unnoticed.
    f.cache().changes = 1;
    f.step();
    // No read is answered in this test, so the list's size counts the requests sent: 1 for i=2368,
    // still 1 after B shares that type, 2 once C brings i=58.
    ASSERT_EQ(f.entry.type_name_reads.size(), 1u);
    EXPECT_EQ(f.entry.type_names_asked, (std::set<NodeId>{opc_ui_test::ns0(2368)}));
    f.step();  // the same cache version: not looked at again
    EXPECT_EQ(f.entry.cache_changes, 1u);

    f.cache().nodes[opc_ui_test::plant("B")] = opc_ui_test::node(opc_ui_test::plant("B"), 2, "B", opc_ui_test::ns0(2368));
    f.cache().changes = 2;
    f.step();
    EXPECT_EQ(f.entry.cache_changes, 2u);
    EXPECT_EQ(f.entry.seen_cache_version, 2u);
    EXPECT_EQ(f.entry.type_name_reads.size(), 1u);  // no second request for the shared type

    f.cache().nodes[opc_ui_test::plant("C")] = opc_ui_test::node(opc_ui_test::plant("C"), 1, "C", opc_ui_test::ns0(58));
    f.cache().changes = 3;
    f.step();
    EXPECT_EQ(f.entry.type_name_reads.size(), 2u);
    EXPECT_EQ(f.entry.type_names_asked, (std::set<NodeId>{opc_ui_test::ns0(58), opc_ui_test::ns0(2368)}));
}

// Every failure answer of the Objects folder's Browse brings another while items are missing;
// the folder is no reason to stop looking, though it is noted as failed.
TEST(ConnectionFollowUp, AFailingObjectsFolderIsBrowsedAgainPerFailure) {
    SetupRun run;  // no tree: every Browse fails
    run.connect_with({{"Pump", {{"Speed", opc_ui_test::plant("P101.Speed"), -1, 2}}, 1000}});
    run.tick();
    run.serve_browses();
    run.serve_browses();
    // Two failures in a row do not end the search: the stage is unchanged although the folder is
    // already in skip_nodes.
    EXPECT_EQ(run.entry().setup, SetupState::LocateItems);
    EXPECT_TRUE(run.entry().skip_nodes.contains(opc_ui_test::ns0(85)));
    Texts browses;
    for (const auto& line : run.sent())
        if (line.starts_with("Browse")) browses.push_back(line);
    // One Browse comes from the tick and one from each of the two served failures, three in all.
    EXPECT_EQ(browses, (Texts{"Browse i=85", "Browse i=85", "Browse i=85"}));
}

// A descent never has more than the limit of nodes browsed, counting those browsed before.
TEST(ConnectionFollowUp, TheDescentStopsAtItsBrowseLimit) {
    SetupRun run;
    std::vector<shared::NodeInfo> areas;
    // Counting from 100 gives every name three digits, so Area100 to Area169 have the same order
    // as text and as numbers, and Area169 is the last either way.
    for (int i = 0; i < 70; ++i) areas.push_back(opc_ui_test::node(opc_ui_test::plant(("Area" + std::to_string(100 + i)).c_str()), 1, "Area"));
    // The Server object sits among the areas but is never browsed: the counts below are filled by
    // the folder and the areas alone.
    areas.push_back(opc_ui_test::node(opc_ui_test::ns0(2253), 1, "Server"));
    run.tree[opc_ui_test::ns0(85)] = areas;
    // The wanted node appears nowhere in the tree, so the descent cannot end early by finding it.
    run.connect_with({{"Pump", {{"Speed", opc_ui_test::plant("Missing"), -1, 2}}, 1000}});
    run.tick();
    run.serve_browses();  // 63 of the 70 areas go out beside the folder
    EXPECT_EQ(run.entry().browse_in_flight.size(), 64u);
    // One less than the set above, because the folder's own request is answered while the folder
    // keeps its place: 1 + 63 = 64.
    EXPECT_EQ(run.entry().browse_requests.size(), 63u);
    EXPECT_FALSE(run.entry().browse_in_flight.contains(opc_ui_test::plant("Area169")));
    run.serve_browses();  // they fail: their places go to the areas left over
    // The 63 failures free their places, 64 - 63 = 1, and the remaining 70 - 63 = 7 areas join the
    // folder.
    EXPECT_EQ(run.entry().browse_in_flight.size(), 8u);  // the folder and the 7 left over
    EXPECT_TRUE(run.entry().browse_in_flight.contains(opc_ui_test::plant("Area169")));
}

}  // namespace
