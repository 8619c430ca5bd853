// How often the OPC UA engine wakes the window for one subscription of 100 items at 100 ms on the
// program's own bench server: while no view shows the subscription, and while one does. Each case
// runs the engine the way the plug-in starts it and counts its repaint requests over a few
// seconds of values; the counters are wakes and stored item updates per second, and the publishing
// interval the server granted.
#include <opc_engine/engine/engine.hpp>
#include <opc_engine/sim/bench_thread.hpp>
#include <opc_engine/sim/model.hpp>
#include <opc_engine/sim/plant_nodes.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_test/support.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace opc_engine;
using namespace opc_engine::engine;
using Clock = std::chrono::steady_clock;

// At a publishing interval of 100 ms this window spans about 50 publishes.
constexpr auto measured = std::chrono::seconds(5);

// The program's bench server on its "opc-sim" thread for the whole run; empty URL when it did
// not start.
const std::string& bench_url() {
    // Both statics live until the program ends, so the two benchmarks share one server and the
    // start-up is paid for once.
    static std::unique_ptr<sim::BenchThread> bench;
    static std::string url;
    // The thread object is kept even when the start failed, so a later call returns the empty URL
    // at once and does not wait another 30 seconds.
    if (bench) return url;
    auto [send, status] = hvx_core::channel<sim::BenchStatus>();
    bench = std::make_unique<sim::BenchThread>(sim::bench_config(0), send, [] {});
    // A timeout, or a status other than BenchUp, leaves the URL empty, which the caller turns into
    // a skipped benchmark.
    auto got = status.recv_for(std::chrono::seconds(30));
    if (got && std::holds_alternative<sim::BenchUp>(*got.value)) url = std::get<sim::BenchUp>(*got.value).url;
    return url;
}

// Polls the shared state every 20 ms until the predicate holds, and returns false once the limit
// has passed. The predicate sees the state only inside the read, so it should return a plain
// answer and keep no reference to it.
template <class F>
bool wait_until(const shared::Shared& shared, F&& holds, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (shared.read(holds)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Adds up the update counts of the subscription's items. A connection or subscription that is not
// recorded yet counts as 0, so this can be polled right after the subscription was asked for.
std::uint64_t updates_of(const shared::State& s, ConnId conn, SubId sub) {
    const auto* record = s.connection(conn);
    const auto* subscription = record ? record->subs.subscription(sub) : nullptr;
    std::uint64_t total = 0;
    if (subscription)
        for (const auto& item : subscription->items) total += item.update_count;
    return total;
}

void wakes_with_focus(benchmark::State& state, bool focused) {
    const auto& url = bench_url();
    if (url.empty()) {
        state.SkipWithError("the bench server did not start");
        return;
    }
    hvx_test::TempDir pki;
    // Declared before the engine, as is the folder, so both are destroyed after it: the repaint
    // callback holds a reference to this counter.
    std::atomic<std::uint64_t> wakes{0};
    StartInputs inputs;
    inputs.pki_root = pki.path() / "pki";
    inputs.repaint = [&] { wakes.fetch_add(1); };
    auto engine = EngineHandle::start(std::move(inputs));
    if (!engine) {
        state.SkipWithError(engine.error().c_str());
        return;
    }
    const auto& shared = *engine->shared();
    const ConnId conn = engine->next_conn_id();
    ConnectionProfile profile;
    profile.endpoint_url = url;
    engine->send(Connect{conn, profile});
    // The namespace list is waited for as well as the session, because the node ids below are
    // built from it.
    const auto connected = [&](const shared::State& s) {
        const auto* r = s.connection(conn);
        return r && r->state == shared::ConnState::Connected && !r->namespace_uris.empty();
    };
    if (!wait_until(shared, connected)) {
        state.SkipWithError("no session with the bench server");
        return;
    }
    // The plant's Doubles, each asked for again until there are 100 items.
    const auto uris = shared.read([&](const shared::State& s) { return s.connection(conn)->namespace_uris; });
    // A namespace index is the position of its URI in the server's list: a URI found third gives
    // 2.
    const auto ns = static_cast<std::uint16_t>(std::ranges::find(uris, sim::nodes::plant_namespace_uri) - uris.begin());
    std::vector<opc_core::NodeId> doubles;
    for (const auto& signal : sim::build_signals(ns))
        if (signal.value_type == sim::SignalType::Double && signal.status == 0) doubles.push_back(signal.node_id);
    std::vector<ItemRequest> items;
    // With 30 doubles, item 30 asks for the first node again under a handle of its own, so its
    // updates are counted separately. With none the loop makes no items, which also avoids a
    // modulo by zero, and the wait for values below then times out.
    for (std::size_t i = 0; i < 100 && !doubles.empty(); ++i)
        items.push_back({engine->next_item_handle(), doubles[i % doubles.size()], std::nullopt, 100, 1});
    const SubId sub = engine->create_subscription(conn, items, 100);
    // The focus is set before the wait for values, so the switch falls outside the measured
    // window. The unfocused case hands over nothing at all.
    if (focused) {
        const SubId shown[] = {sub};
        engine->shared()->focus.hand_over(shown, {}, {});
    }
    // 200 updates are two per item on average, which keeps connecting and the first values out of
    // the counts.
    if (!wait_until(shared, [&](const shared::State& s) { return updates_of(s, conn, sub) >= 200; })) {
        state.SkipWithError("no values from the bench server");
        return;
    }
    for (auto _ : state) {
        // The counters run from the engine's start, so only the differences across the window are
        // used.
        const auto first_wakes = wakes.load();
        const auto first_updates = shared.read([&](const shared::State& s) { return updates_of(s, conn, sub); });
        const auto start = Clock::now();
        std::this_thread::sleep_for(measured);
        // The sleep can overrun, so the rates divide by the time that really passed: 5,000 updates
        // in 5.02 s give about 996 per second.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const auto last_updates = shared.read([&](const shared::State& s) { return updates_of(s, conn, sub); });
        state.SetIterationTime(seconds);
        state.counters["wakes_per_s"] = double(wakes.load() - first_wakes) / seconds;
        state.counters["updates_per_s"] = double(last_updates - first_updates) / seconds;
    }
    state.counters["revised_publishing_ms"] = shared.read([&](const shared::State& s) {
        const auto* subscription = s.connection(conn)->subs.subscription(sub);
        // A 0 here means that no granted interval was recorded, not that the server granted 0 ms.
        return subscription ? subscription->revised_publishing_ms.value_or(0) : 0;
    });
    engine->stop();
}

void BM_UnfocusedSubscription100ItemsAt100ms(benchmark::State& state) { wakes_with_focus(state, false); }
// One iteration is a whole window of sleeping, so the count is fixed at one, and the reported time
// is the one set by hand in the loop.
BENCHMARK(BM_UnfocusedSubscription100ItemsAt100ms)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_FocusedSubscription100ItemsAt100ms(benchmark::State& state) { wakes_with_focus(state, true); }
BENCHMARK(BM_FocusedSubscription100ItemsAt100ms)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
