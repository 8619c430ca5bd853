// The bench plant's signal model: values at given times (against figures worked out apart from
// the code), the conversions to the signals' types, which values a tick pushes and with which
// times, the two fault effects, and the hour of history.
#include <opc_engine_testing/sim_fixture.hpp>

#include <opc_engine/sim/model.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace opc_engine::sim;
using opc_core::Value;
using opc_core::Variant;
using sim_test::plant;

// Searches the table in order and returns a reference into it, so the table must outlive the
// result. A call on a temporary table holds just within the one expression. An unknown path
// throws, so a renamed signal fails its test with the path in the message.
const Signal& find(const std::vector<Signal>& table, const std::string& path) {
    for (const auto& s : table)
        if (s.path == path) return s;
    throw std::runtime_error("no signal " + path);
}

// Milliseconds since 1970, on a whole second and so also on the 50 ms tick grid. The slot and
// history figures below rely on that.
constexpr std::int64_t t0 = 1'700'000'000'000;
constexpr std::int64_t hour = 3'600'000;

TEST(SimModel, ValuesAtGivenTimes) {
    // The argument is the namespace index of the signals' node ids, which also feeds the noise.
    const auto table = build_signals(2);
    ASSERT_EQ(table.size(), 26u);
    // The state holds the time the run hours count from, then the two pumps' running flags and the
    // two filters' backwash flags. In `running` pump P101 turns; in `stopped` both pumps stand and
    // F201 backwashes.
    const PlantState running{t0, {1, 0}, {0, 0}};
    const PlantState stopped{t0, {0, 0}, {1, 0}};
    struct Case {
        const char* path;
        std::int64_t t;
        // Held by reference, so the two states must outlive the table of cases.
        const PlantState& state;
        double value;
    };
    // The sines' figures were computed apart from this code, from the formula with its noise.
    const std::vector<Case> cases{
        {"Intake.P101.Speed", 0, running, 1462.6400603641423},
        {"Intake.P101.Speed", t0, running, 1464.8033597133924},
        {"Intake.P101.Speed", t0 + 5750, running, 1443.217698942975},
        {"Intake.P101.Speed", t0, stopped, 0.0},
        {"Intake.P101.MotorCurrent", t0, stopped, 0.0},
        {"Intake.P102.Speed", t0, running, 0.0},
        {"Storage.T301.Level", 0, running, 7.051714680631272},
        {"Storage.T301.Level", t0, running, 6.940884800731707},
        {"Storage.T301.Level", t0 + 5750, running, 6.9448740244997635},
        {"Dosing.PumpStroke", t0 + 5750, running, 44.9487610649888},
        {"Intake.P101.Running", t0, running, 1.0},
        {"Intake.P102.Running", t0, running, 0.0},
        {"Filtration.F201.BackwashActive", t0, stopped, 1.0},
        {"Filtration.F202.BackwashActive", t0, stopped, 0.0},
        {"Filtration.F201.RunHours", t0 - 5000, running, 18342},
        {"Filtration.F201.RunHours", t0 + hour - 1, running, 18342},
        {"Filtration.F201.RunHours", t0 + hour, running, 18343},
        {"Filtration.F202.RunHours", t0 + 10 * hour + 7, running, 18000},
        {"Intake.P101.SpeedSetpoint", t0, running, 1460},
        {"Intake.P102.SpeedSetpoint", t0, running, 0},
        {"Dosing.DosingSetpoint", t0, running, 1.2},
        {"Devices.RTU7.OutletFlow", t0, running, 412.6},
        {"Devices.RTU7.OutletPressure", t0, running, 3.42},
        {"Filtration.F202.Turbidity", t0, running, 0.0},
    };
    // value_at gives the plain number before any conversion, so flags read as 0 or 1. The run
    // hours of F201 grow by whole hours: 18342 until t0 + 3,599,999 ms, 18343 one millisecond
    // later, and a time before t0 takes nothing off.
    for (const auto& c : cases) EXPECT_NEAR(find(table, c.path).value_at(c.t, c.state), c.value, 1e-9) << c.path << " at " << c.t;
    // The noise is a function of the node's id: the same signal in another namespace differs.
    EXPECT_NEAR(find(build_signals(5), "Storage.T301.Level").value_at(t0, running), 6.941753838814344, 1e-9);
}

TEST(SimModel, NoiseStaysWithinHalfItsAmplitudeAndRepeats) {
    const auto table = build_signals(2);
    const auto& level = find(table, "Storage.T301.Level");
    const PlantState state{t0, {1, 0}, {0, 0}};
    // Steps of 7 ms give 286 sample times over two seconds, spread across the 50 ms grid instead
    // of falling on it.
    for (std::int64_t t = t0; t < t0 + 2000; t += 7) {
        // The level without noise: centre 7.05, amplitude 0.17, a period of 900 s, with time in
        // seconds and the angle scaled by two pi.
        const double clean = 7.05 + 0.17 * std::sin(static_cast<double>(t) / 1000.0 / 900 * 6.283185307179586);
        EXPECT_LE(std::abs(level.value_at(t, state) - clean), 0.002);
        // Exact equality is meant: the noise depends on node and time alone, with no generator
        // state behind it. The tests that compare stored values with a fresh computation need
        // this.
        EXPECT_EQ(level.value_at(t, state), level.value_at(t, state));
        const double u = noise_term(level.node_id, t);
        EXPECT_TRUE(u >= 0 && u < 1);
    }
}

TEST(SimModel, ConversionsToTheSignalsTypes) {
    struct Case {
        SignalType type;
        double number;
        // The variant carries its type, so the comparison checks the type as well as the number.
        Value value;
    };
    const std::vector<Case> cases{
        {SignalType::Double, 1.25, Variant(1.25)},
        {SignalType::Float, 21.4, Variant(21.4f)},
        {SignalType::Boolean, 0.0, Variant(false)},
        {SignalType::Boolean, -0.5, Variant(true)},
        {SignalType::UInt16, 70000, Variant(std::uint16_t{65535})},
        {SignalType::UInt16, -3, Variant(std::uint16_t{0})},
        {SignalType::UInt16, 12.9, Variant(std::uint16_t{12})},
        {SignalType::UInt32, std::nan(""), Variant(std::uint32_t{0})},
        {SignalType::UInt32, 18342.0, Variant(std::uint32_t{18342})},
        {SignalType::UInt32, 1e12, Variant(std::uint32_t{4294967295u})},
    };
    // Integers are cut towards zero and held to their range: 12.9 gives 12, -3 gives 0, 70000
    // gives 65535 and 1e12 gives 4294967295. NaN gives 0, and a Boolean is true for any number but
    // zero, so also for -0.5.
    for (const auto& c : cases) EXPECT_EQ(typed_value(c.type, c.number), c.value) << c.number;
}

TEST(SimModel, DataValuesCarryStatusAndTimestamps) {
    const auto table = build_signals(2);
    const PlantState state{t0, {1, 0}, {0, 0}};
    // The first time is that of the value, the second that of the server. The different times show
    // that each stamp comes from its own argument.
    const auto speed = find(table, "Intake.P101.Speed").data_value(t0, t0 + 20, state);
    EXPECT_EQ(speed.status, 0u);  // always present
    // The pump's source clock lags 74 s, and the lag comes off the value's time.
    EXPECT_EQ(speed.source_timestamp, datetime_ticks(t0 - 74'000));
    EXPECT_EQ(speed.server_timestamp, datetime_ticks(t0 + 20));
    EXPECT_FALSE(speed.source_picoseconds || speed.server_picoseconds);
    // The top two bits of a status code give its severity. This one starts with binary 10, which
    // is Bad; the next starts with 01, which is Uncertain.
    EXPECT_EQ(find(table, "Filtration.F202.Turbidity").data_value(t0, t0, state).status, 0x808C0000u);
    EXPECT_EQ(find(table, "Devices.RTU7.OutletFlow").data_value(t0, t0, state).status, 0x40900000u);
    // The count of 100 ns steps from 1601 to 1970, the base of an OPC UA DateTime. Each later
    // millisecond adds 10,000.
    EXPECT_EQ(datetime_ticks(0), 116'444'736'000'000'000);
    // Half the largest integer times 10,000 would overflow, so the result has to stop at the
    // type's limit, here and at the lower end.
    EXPECT_EQ(datetime_ticks(std::numeric_limits<std::int64_t>::max() / 2), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(datetime_ticks(std::numeric_limits<std::int64_t>::min() / 2), std::numeric_limits<std::int64_t>::min());
}

TEST(SimModel, PushIntervalsFollowTheGenerator) {
    const auto table = build_signals(2);
    const std::vector<std::pair<const char*, std::int64_t>> cases{
        {"Intake.P101.Speed", 100}, {"Intake.P101.MotorCurrent", 50}, {"Intake.P101.SpeedSetpoint", 0},
        {"Intake.P101.Running", 0}, {"Filtration.F201.RunHours", 1000}, {"Storage.T301.Level", 100},
        {"Devices.RTU7.Online", 0}, {"Filtration.F202.Turbidity", 0}};
    // An interval of 0 marks a signal that ticks leave alone; its value changes by a write, a
    // method or not at all.
    for (const auto& [path, interval] : cases) EXPECT_EQ(find(table, path).push_interval_ms, interval) << path;
    std::vector<Signal> extra;
    // The tick runs in steps of 50 ms, so a sampling interval of 10 is raised to 50. NaN, for
    // which every ordering comparison is false, must end at 50 as well.
    EXPECT_EQ(add_signal(extra, 2, "X", false, "Fast", 10, SignalType::Double, gen::Sine{0, 1, 1, 0}, {}, "")
                  .push_interval_ms,
              50);
    EXPECT_EQ(add_signal(extra, 2, "X", false, "Odd", std::nan(""), SignalType::Double, gen::Sine{0, 1, 1, 0}, {}, "")
                  .push_interval_ms,
              50);
}

// The server timestamp of what the last push stored in a variable.
std::int64_t pushed_at(const sim_test::Plant& p, const char* id) { return p.stored(id).server_timestamp.value_or(0); }

TEST(SimModel, ATickPushesTheSignalsWhoseSlotItIsAtTheFiftyMillisecondTime) {
    sim_test::Plant p(t0);
    const std::int64_t slot = (t0 + 1000) / 1000 * 1000;  // floor(now / 50) a multiple of 20
    struct Case {
        std::int64_t now;
        bool force;
        // Tells for each of the three intervals, 100, 50 and 1000 ms, whether the signal is due.
        bool speed, current, hours;  // pushed at this tick
    };
    const std::vector<Case> cases{
        {slot + 50 + 7, false, false, true, false},
        {slot + 100 + 49, false, true, true, false},
        {slot + 1000 + 3, false, true, true, true},
        {slot + 1050, true, true, true, true},  // a forced tick pushes every periodic value
    };
    // Traced on the grid: slot + 57 falls to slot + 50, where the 50 ms signal alone is due; slot
    // + 149 falls to slot + 100, which adds the 100 ms signal; slot + 1003 falls to slot + 1000,
    // where all three are due.
    for (const auto& c : cases) {
        // Taken before the tick, because a signal that is not due must keep its old stamp.
        const std::int64_t before_speed = pushed_at(p, "Intake.P101.Speed");
        const std::int64_t before_current = pushed_at(p, "Intake.P101.MotorCurrent");
        const std::int64_t before_hours = pushed_at(p, "Filtration.F201.RunHours");
        const std::int64_t before_setpoint = pushed_at(p, "Intake.P101.SpeedSetpoint");
        p.tick(c.now, c.force);
        // The stamp is the grid time, not the time of the call: a tick at slot + 149 stores slot +
        // 100.
        const std::int64_t t50 = datetime_ticks(c.now / 50 * 50);
        EXPECT_EQ(pushed_at(p, "Intake.P101.Speed"), c.speed ? t50 : before_speed) << c.now;
        EXPECT_EQ(pushed_at(p, "Intake.P101.MotorCurrent"), c.current ? t50 : before_current) << c.now;
        EXPECT_EQ(pushed_at(p, "Filtration.F201.RunHours"), c.hours ? t50 : before_hours) << c.now;
        // The setpoint's interval is 0, so even the forced tick must leave it.
        EXPECT_EQ(pushed_at(p, "Intake.P101.SpeedSetpoint"), before_setpoint) << "never pushed";
    }
    const auto& speed = p.stored("Intake.P101.Speed");
    const std::int64_t last = (slot + 1050) / 50 * 50;
    EXPECT_EQ(speed.source_timestamp, datetime_ticks(last - 74'000));
    // Relies on Intake.P101.Speed being the first signal of the table.
    EXPECT_EQ(speed.value, p.model().signals[0].data_value(last, last, p.model().snapshot()).value);
}

TEST(SimModel, FaultsMarkTheTurbidityAndFreezeSourceTimestamps) {
    sim_test::Plant p(t0);
    // Forced, so that every periodic signal is stored whatever slot this time falls on.
    p.tick(t0 + 5000, true);
    EXPECT_EQ(p.stored("Filtration.F201.Turbidity").status, 0u);
    EXPECT_EQ(p.stored("Filtration.F202.Turbidity").status, 0x808C0000u);  // failed at all times

    p.faults->set(Fault::SensorFailure, true, t0);
    p.faults->set(Fault::FrozenTimestamps, true, t0);
    // The freeze point is later than the time given to the switch, so the checks below can tell
    // which of the two the tick uses.
    p.faults->frozen_at_ms = t0 + 6000;
    p.tick(t0 + 9000, true);
    EXPECT_EQ(p.stored("Filtration.F201.Turbidity").status, 0x808C0000u);
    // The sensor fault touches the turbidity and leaves the filter's other measurement good.
    EXPECT_EQ(p.stored("Filtration.F201.DifferentialPressure").status, 0u);
    // Source timestamps stop at the freeze (less a signal's lag); server timestamps move on.
    EXPECT_EQ(p.stored("Intake.P101.Speed").source_timestamp, datetime_ticks(t0 + 6000 - 74'000));
    EXPECT_EQ(p.stored("Intake.P101.Speed").server_timestamp, datetime_ticks(t0 + 9000));
    EXPECT_EQ(p.stored("Storage.T301.Level").source_timestamp, datetime_ticks(t0 + 6000));
    // A time before the freeze stays.
    p.faults->frozen_at_ms = t0 + 60'000;
    // The source time is the earlier of tick and freeze: with the freeze at t0 + 60 s, the tick at
    // t0 + 10 s keeps its own time.
    p.tick(t0 + 10'000, true);
    EXPECT_EQ(p.stored("Storage.T301.Level").source_timestamp, datetime_ticks(t0 + 10'000));

    p.faults->set(Fault::SensorFailure, false, t0);
    // The status is stored with the value, so switching the fault off shows after the next push.
    p.tick(t0 + 11'000, true);
    EXPECT_EQ(p.stored("Filtration.F201.Turbidity").status, 0u);
}

TEST(SimModel, TheHourOfHistoryIsFullAtStartAndFollowsTheSeconds) {
    // Between two seconds on purpose: samples lie on whole seconds, so the newest one is at t0 and
    // not at t0 + 400.
    const std::int64_t start = t0 + 400;
    sim_test::Plant p(start);
    auto& model = p.model();
    // Returns the live buffer, not a copy, so each call shows what the last tick left.
    auto samples = [&](const char* path) -> const std::deque<opc_core::DataValue>& {
        return model.history.at(model.index.at(plant(path)));
    };
    ASSERT_EQ(model.history.size(), 2u);  // Intake.P101.Speed and Storage.T301.Level
    EXPECT_EQ(samples("Storage.T301.Level").size(), 3600u);
    EXPECT_EQ(samples("Storage.T301.Level").back().server_timestamp, datetime_ticks(t0));
    // 3600 samples at one per second span 3599 seconds, both ends included.
    EXPECT_EQ(samples("Storage.T301.Level").front().server_timestamp, datetime_ticks(t0 - 3'599'000));
    EXPECT_EQ(samples("Intake.P101.Speed").back().source_timestamp, datetime_ticks(t0 - 74'000));

    p.tick(t0 + 900);  // the same second: nothing new
    EXPECT_EQ(samples("Storage.T301.Level").back().server_timestamp, datetime_ticks(t0));
    // Adds the samples for t0 + 1000, t0 + 2000 and t0 + 3000 and drops the three oldest, so the
    // size stays 3600 and the first new one is at index 3597.
    p.tick(t0 + 3100);  // three seconds on: three samples
    EXPECT_EQ(samples("Storage.T301.Level").size(), 3600u);
    EXPECT_EQ(samples("Storage.T301.Level").back().server_timestamp, datetime_ticks(t0 + 3000));
    EXPECT_EQ(samples("Storage.T301.Level")[3597].server_timestamp, datetime_ticks(t0 + 1000));
    const auto& level = model.signals[model.index.at(plant("Storage.T301.Level"))];
    EXPECT_EQ(samples("Storage.T301.Level").back().value,
              level.data_value(t0 + 3000, t0 + 3000, model.snapshot()).value);
    // After a pause of two hours the buffer holds the last hour, without a gap.
    p.tick(t0 + 2 * hour + 3100);
    const auto& after = samples("Storage.T301.Level");
    ASSERT_EQ(after.size(), 3600u);
    // The newest sample is at t0 + 7,203,000 ms, and 3,599,000 ms less is t0 + 3,604,000, which is
    // one hour and 4 s.
    EXPECT_EQ(after.front().server_timestamp, datetime_ticks(t0 + hour + 4000));
    EXPECT_EQ(after.back().server_timestamp, datetime_ticks(t0 + 2 * hour + 3000));
}

}  // namespace
