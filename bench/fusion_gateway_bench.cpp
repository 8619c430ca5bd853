// The gateway check and the tag rows of a large project: 10,000 tags on four connections of two
// plug-ins and 5,000 pairs, each pair a Modbus source and a published MQTT tag. The plug-ins answer
// from memory, as the real ones do from their engines' shared state, with readings the size of a
// Modbus register's (three other decodings and a raw text), so the figures are the shell's own cost:
// finding the tags, copying both ends and comparing.
#include <halvex_testing/mock_protocol.hpp>

#include "app_helpers/rows.hpp"
#include "fusion/gateway.hpp"
#include "fusion/gateway_round.hpp"
#include "fusion/tags.hpp"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace halvex;
namespace gateway = halvex::fusion::gateway;

constexpr std::int64_t now_ms = 1'767'225'600'000;

// A plug-in whose tag calls are plain functions: only the calls the check makes bypass the mock.
struct MemoryPlugin : testing::NiceMock<halvex_test::MockProtocol> {
    using testing::NiceMock<halvex_test::MockProtocol>::NiceMock;
    hvx_core::Result<Reading> read_tag(const project::ProjectTag& tag) override {
        Reading r;
        const double value = double(tag.id.size() * 7 % 100) + 0.25;
        r.value = value;
        r.decodings = {{"CDAB", value * 3}, {"BADC", value * 5}, {"DCBA", value * 7}};
        r.raw = "0x41A2 0x0000";
        r.read_at = now_ms - 120;
        r.updated = now_ms - 400;
        return r;
    }
    std::string address_text(const project::ProjectTag& tag) override {
        return fmt::format("unit 1 \u00b7 4{:04}", tag.id.size() % 10'000);
    }
};

struct LargeProject {
    explicit LargeProject(std::size_t tag_count, std::size_t pair_count) {
        auto modbus = std::make_unique<MemoryPlugin>(
            ProtocolKind::Modbus, std::vector{halvex_test::summary("press-1"), halvex_test::summary("press-2")});
        auto mqtt = std::make_unique<MemoryPlugin>(
            ProtocolKind::Mqtt, std::vector{halvex_test::summary("broker-a", ProtocolKind::Mqtt),
                                            halvex_test::summary("broker-b", ProtocolKind::Mqtt)});
        std::vector<PluginEntry> entries;
        entries.push_back({std::move(modbus), false});
        entries.push_back({std::move(mqtt), false});
        registry = Registry::from_entries(std::move(entries));

        // Sources first, then the published tags, so that a pair's two ends lie far apart in the list.
        const std::size_t sources = tag_count / 2;
        for (std::size_t i = 0; i < tag_count; ++i) {
            project::ProjectTag t;
            const bool source = i < sources;
            const std::size_t n = source ? i : i - sources;
            t.id = fmt::format("{}.line{}.pump{}.speed", source ? "plant" : "gw", n % 12, n);
            t.label = fmt::format("Line {} pump {} speed", n % 12, n);
            t.connection = source ? (n % 2 ? "press-1" : "press-2") : (n % 2 ? "broker-a" : "broker-b");
            t.eu = "rpm";
            t.address = project::ModbusAddress{1, std::uint16_t(n)};
            tags.push_back(std::move(t));
        }
        for (std::size_t i = 0; i < pair_count; ++i)
            pairs.push_back({fmt::format("pair-{}", i), fmt::format("Pump {} speed", i), tags[i].id,
                             tags[sources + i].id, "PLC \u2192 gateway", std::nullopt});
        gateway::sample_sources(pairs, gateway::TagIndex(tags), registry, history, now_ms);
    }

    Registry registry;
    std::vector<project::ProjectTag> tags;
    std::vector<project::ProjectPair> pairs;
    gateway::SourceHistory history;
};

// One check of every pair as the tags page and the pump run it: index the tags, resolve and compare.
void BM_GatewayCheckPairs(benchmark::State& state) {
    LargeProject p(std::size_t(state.range(0)), std::size_t(state.range(1)));
    for (auto _ : state) {
        auto checks = gateway::check_pairs(p.pairs, p.tags, p.registry, p.history, now_ms);
        benchmark::DoNotOptimize(checks.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_GatewayCheckPairs)->Args({10'000, 5'000})->Args({200, 100})->Unit(benchmark::kMicrosecond);

// The check rewriting the results of the previous run in place, as a page that keeps its list does.
void BM_GatewayRefreshPairChecks(benchmark::State& state) {
    LargeProject p(std::size_t(state.range(0)), std::size_t(state.range(1)));
    std::vector<fusion::tags::PairCheck> checks;
    for (auto _ : state) {
        gateway::refresh_pair_checks(checks, p.pairs, gateway::TagIndex(p.tags), p.registry, p.history, now_ms);
        benchmark::DoNotOptimize(checks.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_GatewayRefreshPairChecks)->Args({10'000, 5'000})->Unit(benchmark::kMicrosecond);

// The same check as the plug-ins receive it (the form the check took before it kept whole ends).
void BM_GatewayPairRows(benchmark::State& state) {
    LargeProject p(std::size_t(state.range(0)), std::size_t(state.range(1)));
    for (auto _ : state) {
        auto rows = gateway::pair_rows(p.pairs, p.tags, p.registry, p.history, now_ms);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_GatewayPairRows)->Args({10'000, 5'000})->Unit(benchmark::kMicrosecond);

// The pump's sampling round over every pair's source.
void BM_GatewaySampleSources(benchmark::State& state) {
    LargeProject p(std::size_t(state.range(0)), std::size_t(state.range(1)));
    std::int64_t now = now_ms;
    for (auto _ : state) {
        now += 250;
        gateway::sample_sources(p.pairs, gateway::TagIndex(p.tags), p.registry, p.history, now);
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_GatewaySampleSources)->Args({10'000, 5'000})->Unit(benchmark::kMicrosecond);

// A round whole in one turn, as the frame after an edit of the tags runs it: the tags indexed again,
// every source sampled, every pair checked, summarised and shared out to the plug-ins.
void BM_GatewayWholeRound(benchmark::State& state) {
    LargeProject p(std::size_t(state.range(0)), std::size_t(state.range(1)));
    gateway::PairRound round;
    std::vector<fusion::tags::PairCheck> checks;
    std::int64_t now = now_ms;
    std::uint64_t version = 0;
    for (auto _ : state) {
        now += 250;
        benchmark::DoNotOptimize(round.turn(gateway::RoundInputs{p.pairs, p.tags, ++version, p.registry, p.history, now}, checks));
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_GatewayWholeRound)->Args({10'000, 5'000})->Unit(benchmark::kMicrosecond);

// One frame's turn of the pump's round, the clock moving `step` ms a frame (16: a 60 Hz window; 100:
// one drawn for each change of the values); the turn that makes a round whole is counted apart.
void BM_GatewayRoundTurn(benchmark::State& state) {
    LargeProject p(10'000, 5'000);
    gateway::PairRound round;
    std::vector<fusion::tags::PairCheck> checks;
    std::int64_t now = now_ms;
    const auto step = std::int64_t(state.range(0));
    const gateway::RoundInputs first{p.pairs, p.tags, 1, p.registry, p.history, now};
    round.turn(first, checks);  // the first round is whole at once
    std::chrono::steady_clock::duration slowest{}, last_turns{};
    std::size_t rounds = 0;
    for (auto _ : state) {
        now += step;
        const gateway::RoundInputs in{p.pairs, p.tags, 1, p.registry, p.history, now};
        const auto start = std::chrono::steady_clock::now();
        const bool whole = round.turn(in, checks);
        const auto took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took);
        if (whole) {
            ++rounds;
            last_turns += took;
        }
    }
    state.counters["max_us"] = std::chrono::duration<double, std::micro>(slowest).count();
    state.counters["last_turn_us"] =
        rounds ? std::chrono::duration<double, std::micro>(last_turns).count() / double(rounds) : 0.0;
    state.counters["turns_per_round"] = rounds ? double(state.iterations()) / double(rounds) : 0.0;
}
BENCHMARK(BM_GatewayRoundTurn)->ArgName("step_ms")->Arg(16)->Arg(100)->Unit(benchmark::kMicrosecond);

// The tags table's rows: one per tag, with its reading, address text and connection texts.
void BM_TagRows(benchmark::State& state) {
    LargeProject p(std::size_t(state.range(0)), 0);
    for (auto _ : state) {
        auto rows = fusion::tags::tag_rows(p.registry, tag_plugins(p.registry, p.tags));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TagRows)->Arg(10'000)->Arg(200)->Unit(benchmark::kMicrosecond);

// The tag rows rewritten in place over the previous build.
void BM_RefreshTagRows(benchmark::State& state) {
    LargeProject p(std::size_t(state.range(0)), 0);
    std::vector<fusion::tags::TagValueRow> rows;
    for (auto _ : state) {
        fusion::tags::refresh_tag_rows(rows, p.registry, tag_plugins(p.registry, p.tags));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RefreshTagRows)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace
