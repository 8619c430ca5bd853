// The session behind a profile id and the server-information read, on a live link over a started
// engine that has no connection: what is sent shows as the entry's outstanding request.
#include <opc_ui/actions/session_lookup.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace {

namespace engine = opc_engine::engine;
namespace action = opc_ui::action;

// Sends real requests through a started engine to connections it does not know, so the tests play
// the answers themselves. The clock function holds `this`, which rules out copying or moving a
// link.
struct EngineLink {
    hvx_test::TempDir dir;
    opc_ui::live::LiveLink live;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};

    EngineLink() {
        engine::StartInputs inputs;
        inputs.pki_root = dir / "pki";
        inputs.prepare_certificate = false;
        auto started = engine::EngineHandle::start(std::move(inputs));
        EXPECT_TRUE(started) << started.error();
        // Guarded because the check above only records a failure and lets the constructor go on;
        // dereferencing a failed start would be undefined.
        if (started) opc_ui::live::attach_engine(live, std::move(*started));
        // The patience of a read is measured on this clock, so the lost-answer test can pass the
        // limit by adding to `now`.
        live.clock.steady_now = [this] { return now; };
        for (std::uint32_t conn : {7u, 9u}) {
            opc_ui::live::LiveEntry e;
            e.id = "plant";
            e.conn = opc_engine::ConnId{conn};
            live.live_entries.push_back(std::move(e));
        }
    }
    // The handle goes first, before the temporary folder that holds its pki root is removed.
    ~EngineLink() { live.engine.reset(); }
    opc_ui::live::LiveEntry& first() { return live.live_entries.front(); }
    // Yields the number of the request on the first entry only; the tests look at the second entry
    // directly.
    std::optional<std::uint64_t> outstanding() {
        const auto& read = first().server_info_read;
        return read ? std::optional(read->first.value) : std::nullopt;
    }
};

TEST(SessionLookup, TheFirstEntryOfTheIdOrTheReason) {
    EngineLink link;
    const auto session = action::session_for(link.live, "plant");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->conn.value, 7u) << "the first of two entries with the id";
    EXPECT_EQ(action::session_for(link.live, "other").error(), "That server has no connection.");
    link.live.engine.reset();
    EXPECT_EQ(action::session_for(link.live, "plant").error(), "The engine is not running.");
}

// Pins the order as well as the set: 11710 stands before 11709, so sorting the list by id would
// break it. The size is asserted first because positions 15 and 16 are read without a bounds
// check.
TEST(SessionLookup, TheServerInformationNodesInReadOrder) {
    const auto nodes = action::server_info_nodes();
    ASSERT_EQ(nodes.size(), 25u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(nodes.front(), (opc_core::NodeId{0, std::uint32_t{2259}}));
    EXPECT_EQ(nodes[15], (opc_core::NodeId{0, std::uint32_t{11710}})) << "browse before method call";
    EXPECT_EQ(nodes[16], (opc_core::NodeId{0, std::uint32_t{11709}}));
    EXPECT_EQ(nodes.back(), (opc_core::NodeId{0, std::uint32_t{2288}}));
}

TEST(SessionLookup, OneServerInformationReadAtATimeAndAgainOnlyWhenForced) {
    EngineLink link;
    action::read_server_info(link.live, "plant", false);
    const auto first = link.outstanding();
    ASSERT_TRUE(first);
    // Set by a first read, when there are no values to show yet. With values held, the forced read
    // at the end leaves it false.
    EXPECT_TRUE(link.first().answers_awaited);
    EXPECT_FALSE(link.live.live_entries[1].server_info_read) << "only the first entry of the id";
    action::read_server_info(link.live, "plant", false);
    action::read_server_info(link.live, "plant", true);
    EXPECT_EQ(link.outstanding(), first) << "nothing more while the read is outstanding";

    // The answer arrived: the values stay shown while a forced read is under way.
    opc_ui::live::ServerInfoRecord held;
    // The values are present but default; their presence alone is what stops an unforced read.
    held.values.emplace();
    link.first().server_info = std::make_shared<const opc_ui::live::ServerInfoRecord>(held);
    // The request is cleared along with storing the record, since a request still outstanding
    // would block even a forced read, as checked just above.
    link.first().server_info_read.reset();
    link.first().answers_awaited = false;
    action::read_server_info(link.live, "plant", false);
    EXPECT_FALSE(link.outstanding()) << "held values are not read again unasked";
    action::read_server_info(link.live, "plant", true);
    ASSERT_TRUE(link.outstanding());
    EXPECT_NE(link.outstanding(), first);
    EXPECT_TRUE(link.first().server_info->values);
    EXPECT_FALSE(link.first().answers_awaited);
}

TEST(SessionLookup, AReadLeftUnansweredIsTakenAsLost) {
    EngineLink link;
    action::read_server_info(link.live, "plant", false);
    const auto first = link.outstanding();
    // The limit is inclusive: at the patience less one second the same request stands, and one
    // second later an unforced call replaces it.
    link.now += action::server_info_patience - std::chrono::seconds(1);
    action::read_server_info(link.live, "plant", false);
    EXPECT_EQ(link.outstanding(), first);
    link.now += std::chrono::seconds(1);
    action::read_server_info(link.live, "plant", false);
    EXPECT_NE(link.outstanding(), first) << "asked again instead of waiting forever";
}

}  // namespace
