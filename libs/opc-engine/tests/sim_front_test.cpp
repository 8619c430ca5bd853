// The fault front-end on real sockets: a client that comes before any server waits for one (at
// most 30 s, on a clock the test moves) and its first bytes reach the server once it is up; a
// client of a running server is handed to it and counted until the server ends it; and, through a
// whole simulator, Publish responses that lose their notifications on a None channel (with the
// fault on before the session or switched on during it) while a secured channel passes unchanged.
#include "bench_session.hpp"
#include "sim_runtime_fixture.hpp"
#include "sim_simulator_fixture.hpp"

#include <opc_engine/sim/front.hpp>

#include <ua/server/server.hpp>
#include <ua/wire/frame.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace opc_engine::sim;
using sim_test::ManualStepClock;
using Mode = ua::wire::MessageSecurityMode;

// Runs serve_front as a task on an io_context that turns just while a test calls drive, so
// handlers and test code share one thread and the tests' locals need no lock. The link, fault
// state and clock are shared with that task, and a test steers it through them. io is declared
// first and so destroyed last, after the listener and the task that run on it.
struct Front {
    asio::io_context io;
    std::shared_ptr<ManualStepClock> clock = std::make_shared<ManualStepClock>();
    std::shared_ptr<ServerLink> link = new_server_link();
    std::shared_ptr<FaultState> faults = std::make_shared<FaultState>();
    // Port 0 lets the system pick a free port, which dial reads back from the listener.
    std::shared_ptr<asio::ip::tcp::acceptor> listener =
        std::make_shared<asio::ip::tcp::acceptor>(io, asio::ip::tcp::endpoint{asio::ip::make_address("127.0.0.1"), 0});
    hvx_core::async::TaskHandle task;

    // With true the link is in the state before a first server, where a client waits and a start
    // is requested. With false a client that finds no server is closed at once. The flag is stored
    // before the task is spawned, so the front sees it from its first client on.
    explicit Front(bool on_demand) {
        link->start_on_first_client.store(on_demand);
        task = hvx_core::async::TaskHandle::spawn(io.get_executor(), serve_front(listener, link, faults, clock), "test", "front");
    }
    ~Front() {
        // The abort needs the context to turn once more, so that the cancelled coroutine can
        // unwind while the link, faults and clock still exist. The restart comes first because
        // poll returns at once on a stopped context.
        task.abort();
        io.restart();
        io.poll();
    }
    asio::ip::tcp::socket dial() {
        asio::ip::tcp::socket client(io);
        // This blocking connect needs no turn of io: the kernel completes the handshake from the
        // listen backlog before the front accepts.
        client.connect(listener->local_endpoint());
        return client;
    }
    // Each round runs at most one handler, tests the condition, and then moves the manual clock by
    // `step`. The default step of zero leaves that clock alone, and 200 idle rounds of 5 ms give
    // up after about one second of real time. The last check follows the last clock move without
    // running another handler.
    bool drive(const std::function<bool()>& done, std::chrono::milliseconds step = std::chrono::milliseconds(0), int rounds = 200) {
        for (int i = 0; i < rounds; ++i) {
            // A context that ran out of work is stopped, and run_one_for would return at once
            // without this.
            io.restart();
            io.run_one_for(std::chrono::milliseconds(5));
            if (done()) return true;
            clock->advance(step);
        }
        return done();
    }
    std::uint64_t clients() const { return link->client_count.subscribe().borrow(); }
};

// Reads until the peer ends its stream; the bytes read.
std::string read_to_end(asio::ip::tcp::socket& socket) {
    std::string out;
    std::error_code ec;
    // End of stream and a reset both end the read, and the error is dropped. The call blocks the
    // thread that also runs the front, so the front must have closed its side before, or the test
    // would hang.
    asio::read(socket, asio::dynamic_buffer(out), ec);
    return out;
}

// Follows one client through waiting, relay and end. The checks rely on the order: counted while
// it waits, a start requested, then the server's address sent, then the early bytes.
TEST(SimFront, AClientBeforeAnyServerWaitsForOneAndIsThenRelayed) {
    Front front(true);
    asio::ip::tcp::acceptor server(front.io, {asio::ip::make_address("127.0.0.1"), 0});
    auto client = front.dial();
    // No upstream exists yet, so these bytes can arrive later only if they are kept while the
    // client waits.
    asio::write(client, asio::buffer(std::string("HELF early bytes")));
    ASSERT_TRUE(front.drive([&] { return front.clients() == 1; }));
    // arm tells whether a start was already requested. The callback is empty because just that
    // answer matters here.
    EXPECT_TRUE(front.link->start_request.arm([] {})) << "the supervisor was asked for a server";
    // The server comes up 29 s later.
    front.clock->advance(std::chrono::seconds(29));
    // Sending the address is what releases the waiting client, one second before its 30 s are
    // over.
    front.link->server_state.send(server.local_endpoint());
    std::optional<asio::ip::tcp::socket> upstream;
    // The accept may begin after the address is out, since the listening socket queues the relay's
    // connection.
    server.async_accept([&](std::error_code ec, asio::ip::tcp::socket s) {
        if (!ec) upstream = std::move(s);
    });
    ASSERT_TRUE(front.drive([&] { return upstream.has_value(); }));
    std::string seen(16, '\0');
    // All 16 bytes must be there before the blocking read below, which would otherwise stop the
    // thread that relays them.
    ASSERT_TRUE(front.drive([&] { return upstream->available() >= seen.size(); }));
    asio::read(*upstream, asio::buffer(seen));
    EXPECT_EQ(seen, "HELF early bytes");
    upstream->close();
    EXPECT_TRUE(front.drive([&] { return front.clients() == 0; })) << "the relay ended with its server side";
    EXPECT_EQ(read_to_end(client), "");
}

TEST(SimFront, AClientWithNoServerIn30SecondsIsClosed) {
    Front front(true);
    auto client = front.dial();
    ASSERT_TRUE(front.drive([&] { return front.clients() == 1; }));
    // One round moves the clock by 29.99 s in one step, 10 ms short of the limit. The clock stood
    // still while the client was being counted, so the wait began at the clock's starting time.
    EXPECT_FALSE(front.drive([&] { return front.clients() == 0; }, std::chrono::milliseconds(29'990), 1)) << "it still waits";
    // The first round brings the clock to 30,000 ms, and a later round runs the handler that
    // closes the client.
    ASSERT_TRUE(front.drive([&] { return front.clients() == 0; }, std::chrono::milliseconds(10)));
    EXPECT_EQ(read_to_end(client), "") << "closed without a byte";
}

TEST(SimFront, AClientWhileTheServerIsReplacedIsClosedAtOnceUncounted) {
    Front front(false);  // a server had started, and is down now
    auto client = front.dial();
    bool closed = false;
    std::string got;
    // An asynchronous read lets drive keep the front running. The string buffer has no size limit,
    // so in practice the read completes when the stream ends or fails.
    asio::async_read(client, asio::dynamic_buffer(got), [&](std::error_code, std::size_t) { closed = true; });
    ASSERT_TRUE(front.drive([&] { return closed; }));
    EXPECT_EQ(got, "");
    EXPECT_EQ(front.clients(), 0u);
    // False means no request was pending. The callback is now armed, and the next line takes it
    // back.
    EXPECT_FALSE(front.link->start_request.arm([] {})) << "no start is asked for";
    front.link->start_request.disarm();
}

TEST(SimFront, AClientOfARunningServerIsHandedToItAndCountedUntilTheServerEndsIt) {
    Front front(false);
    const asio::ip::address loopback = asio::ip::make_address("127.0.0.1");
    ua::server::ServerConfig config;
    config.host = "127.0.0.1";
    config.path = "/halvex";
    auto server = std::make_shared<ua::server::Server>(config);
    asio::ip::tcp::acceptor own(front.io, {loopback, 0});
    bool run_ended = false;
    // The coroutine refers to locals of the test, so the test waits for run_ended before it
    // returns.
    asio::co_spawn(
        front.io,
        [&]() -> asio::awaitable<void> {
            co_await server->run(own);
            run_ended = true;
        },
        asio::detached);
    ASSERT_TRUE(front.drive([&] { return server->running(); }));
    // The address the link names has no listener: only the hand-over reaches the server.
    const auto nowhere = asio::ip::tcp::acceptor(front.io, {loopback, 0}).local_endpoint();
    // The adopter is in place before the link reports a server, so a client that finds the server
    // also finds the hand-over.
    front.link->set_adopter(server);
    front.link->server_state.send(nowhere);

    auto client = front.dial();
    // Hello opens an OPC UA connection, and the server answers it with an Acknowledge, whose
    // header starts with ACKF.
    asio::write(client, asio::buffer(ua::wire::encode_hello({0, {}, "opc.tcp://127.0.0.1/halvex"})));
    ASSERT_TRUE(front.drive([&] { return client.available() >= 4; }));
    std::string head(4, '\0');
    asio::read(client, asio::buffer(head));
    EXPECT_EQ(head, "ACKF");
    EXPECT_EQ(front.clients(), 1u);
    server->stop();
    // The server runs on the same io_context, so its stop takes effect while drive turns it. Both
    // conditions are needed: the client uncounted and run returned.
    EXPECT_TRUE(front.drive([&] { return front.clients() == 0 && run_ended; })) << "the server's stop ended it";
    (void)read_to_end(client);
    std::error_code ec;
    // read_to_end drops its error, so a further read shows how the stream ended: zero bytes and
    // eof mean an orderly close, not a reset.
    EXPECT_EQ(client.read_some(asio::buffer(head), ec), 0u);
    EXPECT_EQ(ec, asio::error::eof);
}

// Sorts responses by whether they brought data, in the order of arrival. Keep-alives go into
// neither list.
struct Published {
    std::vector<std::uint32_t> stripped;  // sequence numbers of data messages that came without data
    std::vector<std::uint32_t> with_data;
};

// `count` Publish responses that are not keep-alives, on a subscription whose value changes in
// every cycle. A keep-alive names the next sequence number, which the server does not hold.
asio::awaitable<Published> publish_changes(ua::client::Session& session, int count) {
    Published out;
    // The cap ends the loop when changes stop coming: for a count of 10, at most 40 Publish
    // requests are sent.
    for (int tries = 0; static_cast<int>(out.stripped.size() + out.with_data.size()) < count && tries < 4 * count; ++tries) {
        auto response = co_await sim_test::publish(session);
        // A failed Publish ends the collection early, and the caller notices by the short total.
        if (!response) break;
        const auto seq = response->notification_message.sequence_number;
        const auto& held = response->available_sequence_numbers;
        // An empty message is a stripped one when the server still holds its number. With number 7
        // and held numbers 5, 6, 7 it was stripped; with held numbers 5, 6 it is a keep-alive.
        if (!response->notification_message.notification_data.empty()) out.with_data.push_back(seq);
        else if (std::find(held.begin(), held.end(), seq) != held.end()) out.stripped.push_back(seq);
    }
    co_return out;
}

TEST(SimFront, EveryFifthPublishLosesItsNotificationsOnANoneChannelAndRepublishHasThem) {
    for (const bool during_session : {false, true}) {
        SCOPED_TRACE(during_session ? "switched on during the session" : "on before the session");
        sim_test::Simulator sim;
        if (!during_session) {
            ASSERT_TRUE(sim.control->switch_fault(Fault::LosePublishResponse, true, sim_test::wall_ms));
        }
        Published seen;
        std::size_t republished = 0;
        sim.client([&]() -> asio::awaitable<void> {
            auto session = co_await sim.connect();
            EXPECT_TRUE(session);
            // gtest's ASSERT macros use a plain return, which a coroutine may not contain. Hence
            // an EXPECT with co_return in here, and the ASSERT checks after the client has
            // finished.
            if (!session) co_return;
            const auto id = co_await sim_test::create_subscription(*session);
            EXPECT_EQ(co_await sim_test::monitor(*session, id, sim_test::plant("Storage.T301.Level")), 0u);
            if (during_session) {
                // The switch comes before the first Publish, so both variants count the same ten
                // responses.
                EXPECT_TRUE(sim.control->switch_fault(Fault::LosePublishResponse, true, sim_test::wall_ms));
            }
            seen = co_await publish_changes(*session, 10);
            if (!seen.stripped.empty()) {
                ua::wire::RepublishRequest again;
                again.subscription_id = id;
                // Asks again for the first message that arrived empty, by the sequence number it
                // still carried.
                again.retransmit_sequence_number = seen.stripped.front();
                auto answer = co_await session->request(again);
                const auto* got = answer ? std::get_if<ua::wire::RepublishResponse>(&*answer) : nullptr;
                if (got) republished = got->notification_message.notification_data.size();
            }
            co_await session->disconnect();
        });
        ASSERT_EQ(seen.stripped.size() + seen.with_data.size(), 10u);
        // Ten responses with every fifth one stripped make two losses.
        ASSERT_EQ(seen.stripped.size(), 2u);
        EXPECT_EQ(seen.stripped[1] - seen.stripped[0], 5u) << "every fifth, the sequence numbers unchanged";
        // The front must have counted the same ten data messages as the client did.
        EXPECT_EQ(sim.control->faults.publish_count.load(), 10u);
        EXPECT_GT(republished, 0u) << "the server still holds the notifications the client lost";
    }
}

TEST(SimFront, ASecuredChannelLosesNothing) {
    sim_test::Simulator sim;
    // The fault is on before the session opens, so the channel's security is what makes the
    // difference from the test above.
    ASSERT_TRUE(sim.control->switch_fault(Fault::LosePublishResponse, true, sim_test::wall_ms));
    Published seen;
    sim.client([&]() -> asio::awaitable<void> {
        auto session = co_await sim.connect(Mode::SignAndEncrypt);
        EXPECT_TRUE(session);
        if (!session) co_return;
        const auto id = co_await sim_test::create_subscription(*session);
        EXPECT_EQ(co_await sim_test::monitor(*session, id, sim_test::plant("Storage.T301.Level")), 0u);
        seen = co_await publish_changes(*session, 10);
        co_await session->disconnect();
    });
    EXPECT_EQ(seen.with_data.size(), 10u);
    EXPECT_TRUE(seen.stripped.empty());
    // An encrypted response cannot be recognised as a Publish response on the way, so the counter
    // does not move either.
    EXPECT_EQ(sim.control->faults.publish_count.load(), 0u);
}

}  // namespace
