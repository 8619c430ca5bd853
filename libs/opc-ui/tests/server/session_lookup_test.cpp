// The session behind a profile id and the Server nodes read, on a live link over a started engine
// that has no connection: what is sent shows as the entry's outstanding request.
#include <opc_ui/nodes/node_cache.hpp>
#include <opc_ui/server/session.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace {

namespace engine = opc_engine::engine;
namespace nodes = opc_ui::nodes;

// The clock function below captures `this`, so a link must stay where it was built. `dir` is
// declared before `live` and therefore outlives it, which keeps the engine's pki folder in place
// while the engine may use it.
struct EngineLink {
    hvx_test::TempDir dir;
    opc_ui::live::LiveLink live;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};

    EngineLink() {
        engine::StartInputs inputs;
        inputs.pki_root = dir / "pki";
        inputs.prepare_certificate = false;
        auto started = engine::EngineHandle::start(std::move(inputs));
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed start
        // is only recorded here and the next line has to check again before it dereferences.
        EXPECT_TRUE(started) << started.error();
        if (started) opc_ui::live::attach_engine(live, std::move(*started));
        // Reads `now` at each call, so a test moves the link's time by adding to `now` and never
        // sleeps.
        live.clock.steady_now = [this] { return now; };
        // Two entries share the id and differ in the connection, 7 and 9, so a test can tell which
        // one a lookup chose.
        for (std::uint32_t conn : {7u, 9u}) {
            opc_ui::live::LiveEntry e;
            e.id = "plant";
            e.conn = opc_engine::ConnId{conn};
            live.live_entries.push_back(std::move(e));
        }
    }
    // Drops the engine while `now` and the entries still exist; `now` is declared last and would
    // otherwise go first.
    ~EngineLink() { live.engine.reset(); }
    opc_ui::live::LiveEntry& first() { return live.live_entries.front(); }
    // The request's number, or nothing when none is outstanding. Comparing two results tells a
    // request left alone from one sent anew.
    std::optional<std::uint64_t> outstanding() {
        const auto& read = first().info.server_nodes_request;
        return read ? std::optional(read->first.value) : std::nullopt;
    }
};

TEST(SessionLookup, TheFirstEntryOfTheIdOrTheReason) {
    EngineLink link;
    const auto session = opc_ui::server::session_for(link.live, "plant");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->conn.value, 7u) << "the first of two entries with the id";
    EXPECT_EQ(opc_ui::server::session_for(link.live, "other").error(), "That server has no connection.");
    // The entries are still there, so the reason now comes from the absent engine and not from the
    // id.
    link.live.engine.reset();
    EXPECT_EQ(opc_ui::server::session_for(link.live, "plant").error(), "The engine is not running.");
}

TEST(SessionLookup, OneServerNodesReadAtATimeAndAgainOnlyWhenRefreshed) {
    EngineLink link;
    opc_ui::server::read_server_nodes(link.live, "plant", false);
    const auto first = link.outstanding();
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::holds_alternative<opc_ui::server::ServerNodesReading>(link.first().info.server_nodes));
    // The first read turns the shown state from not read into reading, which marks the entry as
    // changed. The refresh further down leaves the shown outcome alone and so must not set the
    // flag.
    EXPECT_TRUE(link.first().info.changed);
    EXPECT_FALSE(link.live.live_entries[1].info.server_nodes_request) << "only the first entry of the id";
    opc_ui::server::read_server_nodes(link.live, "plant", false);
    opc_ui::server::read_server_nodes(link.live, "plant", true);
    EXPECT_EQ(link.outstanding(), first) << "nothing more while the read is outstanding";

    // The answer arrived: its outcome stays shown while a refresh is under way.
    link.first().info.server_nodes = opc_ui::server::ServerNodesFailed{"unexpected answer"};
    // An answer leaves an outcome and no request. Both are set by hand because the engine has no
    // connection that could answer.
    link.first().info.server_nodes_request.reset();
    link.first().info.changed = false;
    opc_ui::server::read_server_nodes(link.live, "plant", false);
    EXPECT_FALSE(link.outstanding()) << "an outcome held is not read again unasked";
    opc_ui::server::read_server_nodes(link.live, "plant", true);
    ASSERT_TRUE(link.outstanding());
    EXPECT_NE(link.outstanding(), first);
    EXPECT_TRUE(std::holds_alternative<opc_ui::server::ServerNodesFailed>(link.first().info.server_nodes));
    EXPECT_FALSE(link.first().info.changed);
}

TEST(SessionLookup, AReadLeftUnansweredIsTakenAsLost) {
    EngineLink link;
    opc_ui::server::read_server_nodes(link.live, "plant", false);
    const auto first = link.outstanding();
    // One second short of the patience the request is kept; at exactly the patience it is
    // replaced, even with the refresh argument false.
    link.now += nodes::server_nodes_patience - std::chrono::seconds(1);
    opc_ui::server::read_server_nodes(link.live, "plant", false);
    EXPECT_EQ(link.outstanding(), first);
    link.now += std::chrono::seconds(1);
    opc_ui::server::read_server_nodes(link.live, "plant", false);
    EXPECT_NE(link.outstanding(), first) << "asked again instead of waiting forever";
}

}  // namespace
