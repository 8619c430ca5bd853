// One publishing pass at a time, against a shared state the test builds: served frames numbered
// into the connection's frame log, readings as wide as their register, chart histories bounded,
// readings rebuilt when the register count changed, and nothing for a unit the connection does not
// list. And the task on a running runtime: a record logged on the runtime's thread is published
// before that thread does anything else, one pass per notice; one logged from another thread still
// reaches the shared state through the task's own wait; a stopped task runs no pass.
#include "sim_fixture.hpp"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <utility>

namespace {

using namespace sim_test;
using mb_core::pdu::Request;
using mb_engine::shared::EngineState;

class SimPublish : public testing::Test {
protected:
    void SetUp() override {
        handle_.shared = make_sim(make_map({holding(0, "level", ValueType::I16), holding(1, "name", ValueType::ascii(40)),
                                            holding(21, "mode", ValueType::Enum)}),
                                  7);
        add_connection(7, 2);
    }

    // A connection "sim" with one unit whose readings are sized for `registers`.
    void add_connection(std::uint8_t unit, std::size_t registers) {
        state_.publish([&](EngineState& s) {
            s.connections.clear();
            mb_engine::model::ConnectionModel c;
            c.profile.id = "sim";
            c.frame_count = 40;
            mb_engine::model::UnitModel u;
            u.unit = unit;
            u.readings.resize(registers);
            u.histories.resize(registers);
            c.units.push_back(std::move(u));
            s.connections.push_back(std::move(c));
        });
    }

    void serve(int n) {
        for (int i = 0; i < n; ++i) {
            auto s = serve_tcp(*handle_.shared, mbap(static_cast<std::uint16_t>(i), 7, Request{Request::ReadHoldingRegisters{0, 1}}));
            handle_.shared->log_record(std::move(s.outcome.record));
        }
    }

    void pass() { mb_engine::sim::publish_pass(state_, "sim", handle_, words_); }
    const mb_engine::model::UnitModel& unit(const EngineState& s) { return s.connection("sim")->units[0]; }

    mb_engine::shared::Shared state_;
    mb_engine::sim::SimHandle handle_;
    std::vector<std::vector<std::uint16_t>> words_;
};

TEST_F(SimPublish, FramesAreNumberedAfterTheConnectionsOwn) {
    serve(12);
    pass();
    state_.read([&](const EngineState& s) {
        const auto& c = *s.connection("sim");
        EXPECT_EQ(c.frames.size(), 12u);
        EXPECT_EQ(c.frames.front().seq, 41u);
        EXPECT_EQ(c.frames.back().seq, 52u);
        EXPECT_EQ(c.frame_count, 52u);
        EXPECT_EQ(s.simulators.size(), 1u);
        EXPECT_EQ(s.simulators[0].requests, 12u);
        return 0;
    });
    EXPECT_TRUE(handle_.shared->log.empty());
    EXPECT_FALSE(handle_.shared->changed);
}

TEST_F(SimPublish, ReadingsFollowTheMapAndHistoriesStayBounded) {
    handle_.shared->device.set_value(0, 5);
    for (int i = 0; i < 301; ++i) pass();
    state_.read([&](const EngineState& s) {
        const auto& u = unit(s);
        EXPECT_EQ(u.status, mb_engine::model::UnitStatus{mb_engine::model::UnitStatus::Answering{}});
        // The old sizing (2 registers) is replaced by the map's three.
        EXPECT_EQ(u.readings.size(), 3u);
        EXPECT_EQ(u.readings[0]->words, std::vector<std::uint16_t>{5});
        const auto text = handle_.shared->device.words_of(1);
        EXPECT_EQ(u.readings[1]->words, std::vector<std::uint16_t>(text.begin(), text.end()));
        EXPECT_EQ(u.readings[1]->words.size(), 20u) << "40 characters of text, none cut";
        EXPECT_EQ(u.histories[0].values.size(), 300u);
        EXPECT_EQ(u.histories[0].values.back(), 5.0f);
        EXPECT_TRUE(u.histories[1].values.empty());
        EXPECT_TRUE(u.histories[2].values.empty());
        return 0;
    });
}

TEST_F(SimPublish, APassSendsViewsToCompareEveryReading) {
    const auto seen = state_.read([&](const EngineState& s) { return unit(s).changes.now(); });
    pass();
    state_.read([&](const EngineState& s) {
        std::vector<std::uint32_t> written;
        EXPECT_FALSE(unit(s).changes.written_since(seen, written)) << "a pass rewrites the whole unit";
        return 0;
    });
}

TEST_F(SimPublish, AUnitTheConnectionDoesNotListGetsNoReadings) {
    add_connection(9, 3);
    serve(2);
    pass();
    state_.read([&](const EngineState& s) {
        EXPECT_EQ(s.connection("sim")->frames.size(), 2u);
        EXPECT_FALSE(unit(s).readings[0].has_value());
        return 0;
    });
}

class SimPublishTask : public testing::Test {
protected:
    void SetUp() override {
        const auto seeds = mb_engine::sim::device::split_seed(42);
        auto device = mb_engine::sim::device::SimDevice::build(make_map({holding(0, "level", ValueType::I16)}), 7,
                                                               seeds.generator,
                                                               mb_engine::sim::device::local_time(2026, 3, 31, 12, 30));
        handle_.shared = std::make_shared<mb_engine::sim::SimShared>(
            "sim", [notice = notice_] { notice->notify(); }, std::move(device), seeds.fault);
        state_->publish([&](EngineState& s) {
            mb_engine::model::ConnectionModel c;
            c.profile.id = "sim";
            mb_engine::model::UnitModel u;
            u.unit = 7;
            c.units.push_back(std::move(u));
            s.connections.push_back(std::move(c));
        });
        on_runtime([&] {
            asio::co_spawn(context_, mb_engine::sim::publish_task(state_, "sim", handle_, notice_),
                           asio::bind_cancellation_slot(stop_.slot(), asio::detached));
        });
    }

    void TearDown() override {
        on_runtime([&] { stop_.emit(asio::cancellation_type::all); });
        work_.reset();
        runtime_.join();
    }

    // Runs `f` on the runtime's thread and waits for it.
    template <class F>
    void on_runtime(F f) {
        std::promise<void> done;
        asio::post(context_, [&] {
            f();
            done.set_value();
        });
        done.get_future().get();
    }

    void log_one() {
        auto served = serve_tcp(*handle_.shared, mbap(1, 7, Request{Request::ReadHoldingRegisters{0, 1}}));
        handle_.shared->log_record(std::move(served.outcome.record));
    }

    // Frames in the connection's log and points in the register's history.
    std::pair<std::size_t, std::size_t> published() {
        return state_->read([](const EngineState& s) {
            const auto& c = *s.connection("sim");
            const std::size_t points = c.units[0].histories.empty() ? 0 : c.units[0].histories[0].values.size();
            return std::pair{c.frames.size(), points};
        });
    }

    asio::io_context context_{1};
    asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(context_);
    std::thread runtime_{[this] { context_.run(); }};
    std::shared_ptr<mb_engine::shared::Shared> state_ = std::make_shared<mb_engine::shared::Shared>();
    std::shared_ptr<hvx_core::ChangeNotice> notice_ = std::make_shared<hvx_core::ChangeNotice>();
    asio::cancellation_signal stop_;
    mb_engine::sim::SimHandle handle_;
};

TEST_F(SimPublishTask, ARecordLoggedOnTheRuntimeIsPublishedAtOnceOncePerNotice) {
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    on_runtime([&] {
        for (int i = 0; i < 3; ++i) {
            log_one();
            seen.push_back(published());
        }
    });
    const std::vector<std::pair<std::size_t, std::size_t>> expected{{1, 1}, {2, 2}, {3, 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(handle_.shared->log.empty());

    // From another thread the record waits for the task's own turn on the runtime.
    log_one();
    while (published().first < 4) state_->changed.wait_for(std::chrono::seconds(1));
    EXPECT_EQ(published(), (std::pair<std::size_t, std::size_t>{4, 4}));
}

TEST_F(SimPublishTask, AStoppedPublisherRunsNoPassForALoggedRecord) {
    on_runtime([&] { stop_.emit(asio::cancellation_type::all); });
    on_runtime([&] { log_one(); });
    on_runtime([] {});
    EXPECT_EQ(published(), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(handle_.shared->log.size(), 1u);
}

}  // namespace
