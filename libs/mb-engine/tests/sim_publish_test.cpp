// One publishing pass at a time, against a shared state the test builds: served frames numbered
// into the connection's frame log, readings as wide as their register, chart histories bounded,
// readings rebuilt when the register count changed, and nothing for a unit the connection does not
// list.
#include "sim_fixture.hpp"

#include <gtest/gtest.h>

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

}  // namespace
