// How a service task learns of its connection's session: it waits while the connection opens,
// takes the live session, or reads why there will be none.
#include <opc_engine/engine/conn/session_wait.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace opc_engine;
using namespace opc_engine::engine;

// Each test performs its lookups through this fixture, always for connection 3. The test plays the
// connection task itself by holding the sending end of the slot.
class SessionWait : public ::testing::Test {
protected:
    // Starts the lookup; its answer lands in `answer_` as the runtime runs.
    void look(hvx_core::WatchReceiver<SessionSlot> receiver) {
        // The lambda captures nothing and takes its inputs as parameters, since a coroutine keeps
        // its parameters in its own frame. Captures would die with the temporary closure while the
        // lookup is still suspended.
        asio::co_spawn(
            io_,
            [](SessionWait* self, hvx_core::WatchReceiver<SessionSlot> rx) -> asio::awaitable<void> {
                self->answer_ = co_await conn::wait_for_session(self->shared_, rx, ConnId{3});
            }(this, std::move(receiver)),
            asio::detached);
    }
    void run() {
        // A poll that runs out of work leaves the context stopped, and without the restart a later
        // poll would return at once.
        io_.restart();
        io_.poll();
    }
    void record_failure(std::optional<shared::EngineError> error) {
        shared_.write([&](shared::State& s, std::uint64_t) {
            shared::ConnRecord r;
            r.conn = ConnId{3};
            r.error = std::move(error);
            s.connections.push_back(std::move(r));
        });
    }

    asio::io_context io_;
    shared::Shared shared_;
    // The outer optional is empty until the lookup finishes; the inner value is then either the
    // session or the error. Tests check both layers before reading.
    std::optional<conn::SessionLookup> answer_;
};

TEST_F(SessionWait, ItWaitsWhileConnectingAndTakesTheSessionOnceReady) {
    hvx_core::WatchSender<SessionSlot> slot(SessionSlot{});
    look(slot.subscribe());
    run();
    EXPECT_FALSE(answer_) << "still connecting";
    auto session = std::make_shared<stack::ClientSession>();
    slot.send(SessionSlot{session, false});
    run();
    ASSERT_TRUE(answer_ && *answer_);
    EXPECT_EQ(**answer_, session);
}

TEST_F(SessionWait, AnEndedConnectionAnswersWithItsRecordedFailureElseItsText) {
    record_failure(shared::EngineError{"the server refused the login", 0x801F0000});
    hvx_core::WatchSender<SessionSlot> slot(SessionSlot{nullptr, true});
    look(slot.subscribe());
    run();
    ASSERT_TRUE(answer_ && !*answer_);
    EXPECT_EQ(answer_->error(), (shared::EngineError{"the server refused the login", 0x801F0000}));

    // The record stays and only its error goes, so the second lookup must build its own text.
    shared_.write([](shared::State& s, std::uint64_t) { s.connections.front().error.reset(); });
    // Otherwise the first answer could pass for the second.
    answer_.reset();
    look(slot.subscribe());
    run();
    ASSERT_TRUE(answer_ && !*answer_);
    EXPECT_EQ(answer_->error(), (shared::EngineError{"the connection conn-3 ended before it was ready", std::nullopt}));
}

TEST_F(SessionWait, AConnectionTaskThatWentAwayIsClosed) {
    // The optional lets the test destroy the sender while the lookup still waits on it.
    std::optional<hvx_core::WatchSender<SessionSlot>> slot(std::in_place, SessionSlot{});
    look(slot->subscribe());
    run();
    slot.reset();
    run();
    ASSERT_TRUE(answer_ && !*answer_);
    EXPECT_EQ(answer_->error().text, "the connection conn-3 is closed");
}

}  // namespace
