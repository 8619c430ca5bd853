// The simulated device: banks built from a map, start values, generators over ticks, the device
// clock, the page's edits, and the device kinds of the example maps.
#include "sim_fixture.hpp"

#include <mb_engine/sim/device.hpp>

#include <mb_core/examples.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace sim_test;
using mb_engine::sim::device::ClockRole;
using mb_engine::sim::device::Generator;
using mb_engine::sim::device::GeneratorKind;
using mb_engine::sim::device::LocalTime;
using mb_engine::sim::device::local_time;
using mb_engine::sim::device::SimDevice;

SimDevice build(std::shared_ptr<const mb_core::Map> map, LocalTime now = local_time(2026, 3, 31, 12, 30)) {
    return SimDevice::build(std::move(map), 1, 42, now);
}

std::size_t index_of(const SimDevice& d, std::string_view name) {
    for (std::size_t i = 0; i < d.size(); ++i)
        if (d.reg(i).name == name) return i;
    ADD_FAILURE() << "no register " << name;
    return 0;
}

TEST(SimDevice, BanksCoverTheMapWithOwnersAndGaps) {
    auto d = build(make_map({holding(100, "wide", ValueType::U32), holding(110, "narrow", ValueType::I16),
                             coil(3, "c")}));
    const auto& hr = d.bank(RegisterKind::Holding);
    EXPECT_EQ(hr.start, 100u);
    ASSERT_EQ(hr.words.size(), 11u);
    EXPECT_EQ(hr.owners[0], 0u);
    EXPECT_EQ(hr.owners[1], 0u);
    for (int a = 2; a < 10; ++a) EXPECT_EQ(hr.owners[a], mb_engine::sim::device::Bank::no_owner) << a;
    EXPECT_EQ(hr.owners[10], 1u);
    EXPECT_EQ(d.bank(RegisterKind::Coil).start, 3u);
    EXPECT_TRUE(d.bank(RegisterKind::Input).words.empty());
    EXPECT_EQ(d.bank(RegisterKind::Input).start, 0u);
}

TEST(SimDevice, InitialValuesFollowTheLimits) {
    struct Case {
        std::optional<double> min, max;
        double expected;
    };
    const Case cases[] = {{10, 20, 15}, {-5, std::nullopt, 0}, {3, std::nullopt, 3}, {std::nullopt, -2, -2},
                          {std::nullopt, 7, 0}};
    for (const auto& c : cases) {
        auto r = holding(0, "x", ValueType::I16);
        r.min = c.min;
        r.max = c.max;
        auto d = build(make_map({r}));
        EXPECT_EQ(d.values[0], c.expected);
        EXPECT_EQ(d.bank(RegisterKind::Holding).words[0], static_cast<std::uint16_t>(static_cast<std::int16_t>(c.expected)));
    }
}

TEST(SimDevice, RampRisesUntilTheValueNoLongerEncodesAndStaysThere) {
    auto d = build(make_map({holding(0, "level", ValueType::I16)}));
    ASSERT_TRUE(d.set_generator(0, Generator{GeneratorKind::Ramp, 0, 600}));
    EXPECT_TRUE(d.step_generators());
    EXPECT_EQ(d.values[0], 10);
    for (int i = 0; i < 3275; ++i) d.step_generators();
    EXPECT_EQ(d.values[0], 32760);
    EXPECT_EQ(d.bank(RegisterKind::Holding).words[0], 32760);
    EXPECT_FALSE(d.step_generators());  // 32770 is past int16
    EXPECT_EQ(d.values[0], 32760);
    EXPECT_EQ(d.bank(RegisterKind::Holding).words[0], 32760);
}

TEST(SimDevice, SineAndStepFollowTheTickCounter) {
    auto wave = holding(0, "wave", ValueType::F32);
    auto counter = holding(2, "counter", ValueType::U32);
    auto d = build(make_map({wave, counter}));
    d.values[0] = 20;
    ASSERT_TRUE(d.set_generator(0, Generator{GeneratorKind::Sine, 60, 2}));
    ASSERT_TRUE(d.set_generator(1, Generator{GeneratorKind::Step, 3600, 1}));
    for (std::uint64_t k = 1; k <= 7200; ++k) {
        d.step_generators();
        if (k == 15 || k == 45) {
            EXPECT_NEAR(d.values[0], 20 + 2 * std::sin(k * 2 * M_PI / 60), 1e-6) << k;
        }
        if (k == 3599) {
            EXPECT_EQ(d.values[1], 0);
        }
        if (k == 3600) {
            EXPECT_EQ(d.values[1], 1);
        }
    }
    EXPECT_EQ(d.values[1], 2);
    // Period 0 leaves the value alone.
    ASSERT_TRUE(d.set_generator(0, Generator{GeneratorKind::Sine, 0, 2}));
    const double before = d.values[0];
    d.step_generators();
    EXPECT_EQ(d.values[0], before);
}

TEST(SimDevice, NoiseStaysAroundItsBaseAndRepeatsForOneSeed) {
    auto make = [] {
        auto d = build(make_map({holding(0, "n", ValueType::F64)}));
        d.values[0] = 100;
        d.set_generator(0, Generator{GeneratorKind::Noise, 0, 0.5});
        return d;
    };
    auto a = make();
    auto b = make();
    for (int i = 0; i < 200; ++i) {
        a.step_generators();
        b.step_generators();
        ASSERT_GE(a.values[0], 99.5);
        ASSERT_LT(a.values[0], 100.5);
        ASSERT_EQ(a.values[0], b.values[0]);
    }
}

TEST(SimDevice, ClockRolesByGroupNameAndType) {
    auto in_clock = [](std::string name) {
        auto r = holding(0, std::move(name));
        r.group = "clock";
        return r;
    };
    auto tod = holding(10, "controller_time", ValueType::TimeOfDay, false);
    auto start_time = holding(11, "start_time", ValueType::TimeOfDay, true);
    auto d = build(make_map({in_clock("clock_year"), in_clock("clock_month"), in_clock("rtc_day"), in_clock("rtc_hour"),
                             in_clock("rtc_minute"), in_clock("minute_of_hour"), in_clock("weekday"), in_clock("clock_seconds"), tod, start_time}));
    using R = std::optional<ClockRole>;
    const std::vector<R> expected = {ClockRole::Year, ClockRole::Month,  ClockRole::Day, ClockRole::Hour,
                                     // The name's end decides: minute_of_hour ends in "hour".
                                     ClockRole::Minute, ClockRole::Hour,  ClockRole::Day, std::nullopt,
                                     ClockRole::MinuteOfDay, std::nullopt};
    EXPECT_EQ(d.clock_roles, expected);
}

TEST(SimDevice, ClockRegistersShowTheDeviceClock) {
    auto year = holding(0, "clock_year");
    year.group = "clock";
    auto d = build(make_map({year, holding(1, "now", ValueType::TimeOfDay, false)}), local_time(2026, 12, 31, 23, 59));
    EXPECT_EQ(d.values[0], 26);
    EXPECT_EQ(d.values[1], 1439);
    d.clock_offset.seconds = 60;  // a minute ahead: the new year
    EXPECT_TRUE(d.refresh_clock());
    EXPECT_EQ(d.values[0], 27);
    EXPECT_EQ(d.values[1], 0);
    EXPECT_FALSE(d.refresh_clock());
    // An offset that leaves the calendar is ignored.
    d.clock_offset.seconds = INT64_MAX;
    d.refresh_clock();
    EXPECT_EQ(d.values[0], 26);
    // A minute that its register cannot hold (30 is raw 300000) leaves value and word as they were.
    auto minute = holding(0, "rtc_minute");
    minute.group = "clock";
    minute.scale = mb_core::Scale::mul(0.0001);
    auto fine = build(make_map({minute}), local_time(2026, 3, 31, 12, 30));
    EXPECT_EQ(fine.values[0], 0);
    EXPECT_EQ(fine.bank(RegisterKind::Holding).words[0], 0);
}

TEST(SimDevice, SentinelStartIsHeldUntilSomethingSetsIt) {
    auto aux = holding(0, "aux", ValueType::I16);
    aux.scale = mb_core::Scale::mul(0.1);
    aux.sentinel = {32767};
    auto d = build(make_map({aux}));
    EXPECT_NEAR(d.values[0], 3276.7, 1e-9);
    EXPECT_EQ(d.bank(RegisterKind::Holding).words[0], 0x7FFF);
    EXPECT_TRUE(d.held[0]);
    d.generators[0] = Generator{GeneratorKind::Ramp, 0, 60};
    d.step_generators();
    EXPECT_EQ(d.bank(RegisterKind::Holding).words[0], 0x7FFF);
    // A Fixed generator releases it without changing the value.
    EXPECT_TRUE(d.set_generator(0, Generator{}));
    EXPECT_FALSE(d.held[0]);
    EXPECT_NEAR(d.values[0], 3276.7, 1e-9);
}

TEST(SimDevice, EditsRefuseWhatTheRegisterCannotTake) {
    auto text = holding(0, "name", ValueType::ascii(4));
    auto hour = holding(2, "rtc_hour");
    hour.group = "clock";
    auto flag = holding(3, "flag", ValueType::Bool);
    auto mode = holding(4, "mode", ValueType::Enum);
    auto d = build(make_map({text, hour, flag, mode, coil(0, "relay"), holding(5, "small", ValueType::U16)}));
    EXPECT_TRUE(d.set_value(4, 5.0));
    EXPECT_EQ(d.values[4], 1.0);
    EXPECT_EQ(d.bank(RegisterKind::Coil).words[0], 1);
    EXPECT_FALSE(d.set_value(0, 1));   // ascii
    EXPECT_FALSE(d.set_value(1, 1));   // clock
    EXPECT_FALSE(d.set_value(5, -1));  // does not encode in uint16
    EXPECT_FALSE(d.set_value(99, 1));
    const Generator noise{GeneratorKind::Noise, 0, 1};
    EXPECT_FALSE(d.set_generator(2, noise));
    EXPECT_FALSE(d.set_generator(3, noise));
    EXPECT_FALSE(d.set_generator(1, noise));
    EXPECT_TRUE(d.set_generator(2, Generator{}));
    EXPECT_TRUE(d.set_generator(3, Generator{}));
    EXPECT_TRUE(d.set_generator(5, noise));
}

TEST(SimDevice, ColdRoomKindRunsItsClockSevenMinutesBehind) {
    auto d = build(std::make_shared<const mb_core::Map>(mb_core::examples::cold_room_map()),
                   local_time(2026, 6, 1, 10, 3));
    EXPECT_EQ(d.clock_offset.seconds, -420);
    EXPECT_EQ(d.values[index_of(d, "clock_hour")], 9);
    EXPECT_EQ(d.values[index_of(d, "clock_minute")], 56);
    EXPECT_EQ(d.values[index_of(d, "time_of_day")], 9 * 60 + 56);
    const std::size_t room = index_of(d, "temp_room");
    EXPECT_EQ(d.generators[room], (Generator{GeneratorKind::Sine, 600, 0.3}));
    EXPECT_NEAR(d.values[room], -18.4, 1e-9);
    EXPECT_EQ(d.values[index_of(d, "compressor_hours")], 18342);
    const std::size_t energy = index_of(d, "energy_total");
    const double before = d.values[energy];
    d.step_generators();
    EXPECT_NEAR(d.values[energy] - before, 0.0045, 1e-3);  // float32 words, 0.27 per minute
}

TEST(SimDevice, KindsMatchTheExactTitleOnly) {
    auto m = mb_core::examples::irrigation_map();
    auto d = build(std::make_shared<const mb_core::Map>(m));
    const std::size_t tank = index_of(d, "tank_level");
    EXPECT_EQ(d.generators[tank].parameter, std::nextafter(-0.02856, -1.0));
    EXPECT_EQ(d.values[index_of(d, "pump_main")], 1.0);
    EXPECT_EQ(d.values[index_of(d, "next_start")], 1260);
    EXPECT_FALSE(d.clock_roles[index_of(d, "next_start")]);

    m.title = "irrigation plc";
    auto plain = build(std::make_shared<const mb_core::Map>(m));
    EXPECT_EQ(plain.generators[tank].kind, GeneratorKind::Fixed);
    EXPECT_EQ(plain.values[index_of(plain, "pump_main")], 0.0);
}

}  // namespace
