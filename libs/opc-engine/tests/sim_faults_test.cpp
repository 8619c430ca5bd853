// The bench's faults as a user sets them: the environment's fault and endpoint choices at start,
// the fault set and its debug form, the switching rule with its freeze instant, and a switch from
// the panel through the simulator's control (counted, announced to the supervisor).
#include <opc_engine/sim/bench_settings.hpp>
#include <opc_engine/sim/control.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace opc_engine::sim;

struct FaultsCase {
    const char* note;
    std::optional<std::string_view> value;
    std::uint16_t bits;
};

const std::vector<FaultsCase> faults_cases{
    {"unset", std::nullopt, 0},
    {"empty", "", 0},
    {"commas only: empty pieces match nothing", ",,,", 0},
    {"one fault", "sensor-failure", 1},
    {"a comma and a blank between two", "lose-publish, short-token", 24},
    {"every fault", "sensor-failure,frozen-timestamps,revise-sampling,lose-publish,short-token,expired-certificate,"
                    "reject-clients", 0x7F},
    {"repetitions change nothing", "revise-sampling,revise-sampling, revise-sampling", 4},
    {"capital letters are another word", "SHORT-TOKEN", 0},
    {"without its hyphen", "shorttoken", 0},
    {"tabs around a piece are trimmed", "\tfrozen-timestamps\t", 2},
    {"non-breaking spaces are trimmed", "\u00A0expired-certificate\u00A0", 32},
    {"an em space and a line feed are white space too", "\u2003reject-clients\n", 64},
    {"a blank inside a piece is not trimmed", "lose -publish", 0},
    {"an unknown piece is skipped, the others count", "lose-publish,melt-down,sensor-failure", 9},
    {"a semicolon is no separator", "sensor-failure;revise-sampling", 0},
    {"text that is not UTF-8 names no fault at all", "sensor-failure,\xff", 0},
    {"the next empty piece after a trailing comma", "short-token,", 16},
};

TEST(SimFaultSettings, FaultsFromTheEnvironmentTable) {
    for (const auto& c : faults_cases) {
        EXPECT_EQ(faults_from_text(c.value).bits, c.bits) << c.note;
        const hvx_test::ScopedEnv env(faults_variable,
                                      c.value ? std::optional<std::string>(std::string(*c.value)) : std::nullopt);
        EXPECT_EQ(faults_from_env().bits, c.bits) << c.note << " (read from " << faults_variable << ")";
    }
}

TEST(SimFaultSettings, EndpointsFromTheEnvironmentTable) {
    struct Case {
        const char* note;
        std::optional<std::string> value;
        EndpointSet endpoints;
    };
    const std::vector<Case> cases{
        {"unset: all three", std::nullopt, EndpointSet::All},
        {"none: the None endpoint only", "none", EndpointSet::NoneOnly},
        {"encrypted: the SignAndEncrypt endpoint only", "encrypted", EndpointSet::EncryptedOnly},
        {"capitals are not the word", "NONE", EndpointSet::All},
        {"a blank in front is not trimmed", " none", EndpointSet::All},
        {"nor a line feed after", "encrypted\n", EndpointSet::All},
        {"empty", "", EndpointSet::All},
        {"another word", "sign", EndpointSet::All},
        {"not UTF-8", "none\xff", EndpointSet::All},
    };
    for (const auto& c : cases) {
        const hvx_test::ScopedEnv env(endpoints_variable, c.value);
        EXPECT_EQ(endpoints_from_env(), c.endpoints) << c.note;
    }
}

TEST(SimFaults, ASetShowsOnlyTheSevenFaults) {
    EXPECT_EQ(debug_text(FaultSet{5}), "FaultSet(5)");
    EXPECT_EQ(debug_text(FaultSet{0xFF85}), "FaultSet(5)");
    EXPECT_EQ(debug_text(FaultSet{0x80}), "FaultSet(0)");
    EXPECT_TRUE(FaultSet{5}.has(Fault::ReviseSampling));
    EXPECT_FALSE(FaultSet{0x80}.has(Fault::SensorFailure));
    for (Fault f : all_faults) EXPECT_EQ(faults_from_text(fault_identifier(f)).bits, fault_bit(f)) << fault_name(f);
}

TEST(SimFaults, TheSwitchingRuleAndTheFreezeInstant) {
    constexpr std::int64_t start = 1'700'000'000'049;
    auto state = new_fault_state(FaultSet{0xFF82}, start);  // frozen-timestamps and bits beyond the faults
    EXPECT_EQ(state->load().bits, 2) << "only the defined bits are switched on";
    EXPECT_EQ(state->frozen_at_ms.load(), 1'700'000'000'000u) << "the start, cut to a multiple of 50 ms";
    EXPECT_EQ(state->publish_count.load(), 0u);

    struct Step {
        const char* note;
        Fault fault;
        bool on;
        std::int64_t at;
        bool changed;
        std::uint16_t bits;
        std::uint64_t frozen_at;
    };
    const std::vector<Step> steps{
        {"on again: nothing changes, the instant stays", Fault::FrozenTimestamps, true, start + 5'000, false, 2,
         1'700'000'000'000},
        {"off: the instant stays", Fault::FrozenTimestamps, false, start + 6'000, true, 0, 1'700'000'000'000},
        {"on later: a new instant", Fault::FrozenTimestamps, true, start + 7'321, true, 2, 1'700'000'007'350},
        {"another fault leaves it", Fault::LosePublishResponse, true, start + 9'000, true, 10, 1'700'000'007'350},
        {"off what is off", Fault::ShortTokenLifetime, false, start, false, 10, 1'700'000'007'350},
        {"a clock before 1970: off first", Fault::FrozenTimestamps, false, -1, true, 8, 1'700'000'007'350},
        {"then on: the instant is 0", Fault::FrozenTimestamps, true, -1'234, true, 10, 0},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(state->set(s.fault, s.on, s.at), s.changed) << s.note;
        EXPECT_EQ(state->load().bits, s.bits) << s.note;
        EXPECT_EQ(state->frozen_at_ms.load(), s.frozen_at) << s.note;
    }
}

TEST(SimFaults, SwitchesOfTwoFaultsFromTwoThreadsAreNeverLost) {
    FaultState state;
    auto flip = [&](Fault fault) {
        for (int i = 0; i < 20'000; ++i) state.set(fault, i % 2 == 0, 0);
        state.set(fault, true, 0);
    };
    std::thread a(flip, Fault::SensorFailure), b(flip, Fault::RejectClientCertificates);
    a.join();
    b.join();
    EXPECT_EQ(state.load().bits, 0x41);
}

TEST(SimControl, APanelSwitchIsCountedAndAnnouncedOnlyWhenItChangesTheSet) {
    SimControl control;
    auto [tx, rx] = hvx_core::channel<SupervisorCommand>();
    control.commands = tx;
    auto status = control.server_status.subscribe();
    struct Step {
        Fault fault;
        bool on;
        bool changed;
        std::uint64_t count;  // switch_count after it
    };
    const std::vector<Step> steps{
        {Fault::SensorFailure, true, true, 1},  {Fault::SensorFailure, true, false, 1},
        {Fault::ReviseSampling, true, true, 2}, {Fault::SensorFailure, false, true, 3},
        {Fault::SensorFailure, false, false, 3},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(control.switch_fault(s.fault, s.on, 1'700'000'000'000), s.changed) << fault_name(s.fault);
        EXPECT_EQ(control.switch_count.load(), s.count);
        EXPECT_EQ(status.borrow().revision, s.count) << "each counted switch moves the revision on";
        const auto sent = rx.try_recv();
        EXPECT_EQ(sent.status == hvx_core::RecvStatus::Value, s.changed);
        if (sent) {
            EXPECT_EQ(*sent.value, SupervisorCommand{FaultSwitch{s.count}});
        }
    }
    EXPECT_EQ(control.faults.load().bits, 4);
    EXPECT_TRUE(switch_pending(status.borrow(), control.switch_count.load()));
    EXPECT_FALSE(switch_pending(ServerStatus{std::nullopt, 9, 3, 0, false}, 3));
    EXPECT_FALSE(switch_pending(ServerStatus{std::nullopt, 9, 1, 0, true}, 3)) << "stopped";
}

TEST(SimControl, ThePlantReadsTheControlsFaultState) {
    auto control = std::make_shared<SimControl>();
    const auto faults = faults_of(control);
    control->switch_fault(Fault::SensorFailure, true, 0);
    EXPECT_TRUE(faults->on(Fault::SensorFailure));
    EXPECT_EQ(faults.use_count(), control.use_count()) << "a share of the control, not a copy";
}

}  // namespace
