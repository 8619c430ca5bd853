// The session's event loop against node-opcua's server going away: a restarted server (the
// session is lost, a new one is made), dropped connections (the old session is reactivated on a
// new channel), the retry limit, a first connect that fails, and a BrowseNext answer without a
// result.
#include "session_peer.hpp"

#include <csignal>

namespace {

using namespace ua;
using namespace ua::client;
using Mode = wire::MessageSecurityMode;

// Reduces notices to their kinds, so a whole sequence can be compared in one EXPECT_EQ without
// regard to texts and statuses.
std::vector<NoticeKind> kinds(const std::vector<SessionNotice>& notices) {
    std::vector<NoticeKind> out;
    for (const auto& n : notices) out.push_back(n.kind);
    return out;
}

// Proves that the session can really be used after a reconnect, beyond what its notices claim. A
// failed call, a wrong number of results or a status other than 0 gives false; a missing status
// counts as Good.
asio::awaitable<bool> reads_server_state(Session& session) {
    std::vector<wire::ReadValueId> nodes{wire::ReadValueId{opc_core::NodeId{0, std::uint32_t{2259}}, 13, {}, {}}};
    auto values = co_await session.read(std::move(nodes));
    co_return values && values->size() == 1 && values->front().status.value_or(0) == 0;
}

// Starts no server in SetUp, because the tests need different ones: one that is killed and
// replaced, one in a special mode, or none at all.
class SessionReconnect : public ua_test::SessionPeer {
protected:
    asio::io_context io_;
};

TEST_F(SessionReconnect, RestartedServerGetsANewSession) {
    // Lives outside the coroutine, which captures it by reference to kill the process and put a
    // new one in its place.
    auto server = start_server();
    ua_test::run_for(io_, 120, [&]() -> asio::awaitable<void> {
        co_await fetch_endpoints(io_);
        auto session = Session::create(io_.get_executor(), options(endpoint("None", Mode::None)));
        session->start();
        auto first = co_await notices_until(*session, NoticeKind::Connected, 3);
        UA_CO_ASSERT(session->connected());
        const auto old_id = session->session_id();

        server.reset();  // killed: its sessions are gone with it
        // Waiting for a failed attempt before the restart makes sure the session has met the
        // closed port, so the sequence is the same on every run.
        auto down = co_await notices_until(*session, NoticeKind::ConnectFailed, 3);
        EXPECT_EQ(kinds(down), (std::vector{NoticeKind::ConnectionLost, NoticeKind::Connecting, NoticeKind::ConnectFailed}));
        // port_ still holds the first server's port and is passed to the new one, so the URL
        // stored in the session stays right.
        server = start_server();  // the same port
        // No exact sequence is expected here: how many attempts fail depends on how long the
        // server takes to start, with 200 to 800 ms set as the range of the retry delay.
        auto up = co_await notices_until(*session, NoticeKind::Connected);
        UA_CO_ASSERT(up.size() >= 2);
        EXPECT_EQ(up[up.size() - 2].kind, NoticeKind::Connecting);
        // Checks everything before the final Connecting and Connected pair. Writing i + 2 < size
        // keeps the unsigned arithmetic from wrapping, which size - 2 would do for a short list.
        for (std::size_t i = 0; i + 2 < up.size(); ++i)
            EXPECT_TRUE(up[i].kind == NoticeKind::Connecting || up[i].kind == NoticeKind::ConnectFailed);
        EXPECT_EQ(up.back().kind, NoticeKind::Connected);
        EXPECT_FALSE(up.back().reactivated);
        EXPECT_NE(session->session_id(), old_id);
        EXPECT_TRUE(co_await reads_server_state(*session));
        // The old session was tried first on the new channel.
        EXPECT_GE(sent_.messages<wire::ActivateSessionRequest>().size(), 3u);
        co_await session->disconnect();
    });
}

TEST_F(SessionReconnect, DroppedConnectionReactivatesTheOldSession) {
    auto server = start_server();
    ua_test::run_for(io_, 60, [&]() -> asio::awaitable<void> {
        co_await fetch_endpoints(io_);
        // The message counts below also work on this encrypted endpoint, because the tap hands
        // over chunks in plaintext.
        auto session = Session::create(io_.get_executor(), options(endpoint("Basic256Sha256", Mode::SignAndEncrypt)));
        session->start();
        (void)co_await notices_until(*session, NoticeKind::Connected, 3);
        UA_CO_ASSERT(session->connected());
        const auto old_id = session->session_id();
        // Taken before the drop, so that an equal count afterwards proves no new session was
        // requested along the way.
        const auto creations = sent_.messages<wire::CreateSessionRequest>().size();

        server->signal(SIGUSR2);  // the server drops the connection and keeps the session
        // The channel of fetch_endpoints is already closed, so the session's connection is the
        // only one to drop. Waiting for the line confirms that the drop has happened before the
        // notices are read.
        EXPECT_EQ(server->wait_line("dropped", 10'000), "dropped 1");
        auto again = co_await notices_until(*session, NoticeKind::Connected);
        // The server kept listening, so the first attempt must succeed and no ConnectFailed may
        // appear.
        EXPECT_EQ(kinds(again), (std::vector{NoticeKind::ConnectionLost, NoticeKind::Connecting, NoticeKind::Connected}));
        UA_CO_ASSERT(!again.empty());
        EXPECT_TRUE(again.back().reactivated);
        EXPECT_EQ(session->session_id(), old_id);
        EXPECT_EQ(sent_.messages<wire::CreateSessionRequest>().size(), creations);
        EXPECT_TRUE(co_await reads_server_state(*session));
        co_await session->disconnect();
        // A disconnect we asked for must not be reported as a lost connection: Ended is the only
        // notice left.
        auto rest = co_await notices_until(*session, NoticeKind::Ended);
        EXPECT_EQ(kinds(rest), std::vector{NoticeKind::Ended});
    });
}

TEST_F(SessionReconnect, GivesUpAfterTheRetryLimit) {
    auto server = start_server();
    ua_test::run_for(io_, 60, [&]() -> asio::awaitable<void> {
        co_await fetch_endpoints(io_);
        auto o = options(endpoint("None", Mode::None));
        // With a limit of 2, the loss is followed by two pairs of Connecting and ConnectFailed,
        // then GaveUp.
        o.retry_limit = 2;
        auto session = Session::create(io_.get_executor(), std::move(o));
        session->start();
        (void)co_await notices_until(*session, NoticeKind::Connected, 3);
        UA_CO_ASSERT(session->connected());
        server.reset();
        auto rest = co_await notices_until(*session, NoticeKind::Ended);
        EXPECT_EQ(kinds(rest), (std::vector{NoticeKind::ConnectionLost, NoticeKind::Connecting, NoticeKind::ConnectFailed,
                                            NoticeKind::Connecting, NoticeKind::ConnectFailed, NoticeKind::GaveUp,
                                            NoticeKind::Ended}));
        EXPECT_FALSE(session->connected());
        // After Ended there are no more notices and next_notice gives an empty result, which is
        // also what lets notices_until stop early.
        EXPECT_FALSE(co_await session->next_notice());
    });
}

TEST_F(SessionReconnect, FirstConnectThatFailsEndsTheLoop) {
    // Stays in scope for the whole run to keep the port refusing. port_ is set by hand because no
    // server start fills it.
    const hvx_test::RefusingPort nothing_listens;
    port_ = nothing_listens.port();
    ua_test::run_for(io_, 30, [&]() -> asio::awaitable<void> {
        // Built by hand, as there is no server to ask for its endpoints.
        wire::EndpointDescription none;
        none.security_policy_uri = std::string(wire::none_policy_uri);
        none.security_mode = Mode::None;
        auto session = Session::create(io_.get_executor(), options(none));  // nothing listens on the port
        session->start();
        auto seen = co_await notices_until(*session, NoticeKind::Ended);
        // A single attempt is expected: a session that was never connected gives up at once
        // instead of retrying as it does after a loss.
        EXPECT_EQ(kinds(seen), (std::vector{NoticeKind::Connecting, NoticeKind::ConnectFailed, NoticeKind::GaveUp,
                                            NoticeKind::Ended}));
        UA_CO_ASSERT(seen.size() > 1);
        EXPECT_EQ(seen[1].status, status::Bad_ServerNotConnected);
    });
}

TEST_F(SessionReconnect, BrowseNextWithoutAResultFails) {
    // The mode is passed on to the script as its last argument.
    auto server = start_server("empty-browse-next");
    ua_test::run_for(io_, 60, [&]() -> asio::awaitable<void> {
        co_await fetch_endpoints(io_);
        auto session = Session::create(io_.get_executor(), options(endpoint("None", Mode::None)));
        session->start();
        (void)co_await notices_until(*session, NoticeKind::Connected, 3);
        UA_CO_ASSERT(session->connected());
        wire::BrowseDescription many;
        many.node_id = opc_core::NodeId{
            session->encoding_context()->index_of("urn:halvex:peer:session").value_or(0), std::string("Many")};
        many.reference_type_id = opc_core::NodeId{0, std::uint32_t{33}};
        // The node has more children than the 1000 allowed per answer, so a BrowseNext must
        // follow. Its empty answer has to fail the whole call; returning the first page alone
        // would look like a complete list.
        auto children = co_await session->browse_all(many, 1000);
        UA_CO_ASSERT(!children);
        EXPECT_EQ(children.error().status, status::Bad_UnknownResponse);
        EXPECT_NE(children.error().text.find("BrowseNext returned no result"), std::string::npos);
        co_await session->disconnect();
    });
}

}  // namespace
