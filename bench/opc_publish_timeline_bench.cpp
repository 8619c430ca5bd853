// The publishing pane's timeline over a busy session: 100,000 marks in the shown ten seconds (the
// PublishRequests and four subscriptions' messages of mixed sizes, keep-alives, overflows and
// republished ones), drawn as the pane draws it each frame while the axis moves on. Also the copy
// of such a session's model from the engine's record. Target: under 4 ms a frame.
#include <opc_ui/subscriptions/publishing/pane.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

namespace publishing = opc_ui::subscriptions::publishing;
namespace shared = opc_engine::engine::shared;
using namespace std::chrono_literals;

constexpr std::size_t lanes = 4;
constexpr std::size_t per_lane = 24'000;
constexpr std::size_t sends = 4'000;  // 100,000 marks with the lanes
constexpr auto span = std::chrono::microseconds(10'000'000);
constexpr auto frame = std::chrono::microseconds(16'667);

// A session record whose messages and requests fill the last ten seconds evenly.
shared::ConnRecord busy_record(publishing::Instant now) {
    shared::ConnRecord record;
    record.conn = opc_engine::ConnId{1};
    record.state = shared::ConnState::Connected;
    for (std::size_t l = 0; l < lanes; ++l) {
        shared::SubState sub;
        sub.sub = opc_engine::SubId{std::uint32_t(l + 1)};
        sub.publishing_ms = 100;
        sub.revised_publishing_ms = 100;
        for (std::size_t i = 0; i < per_lane; ++i) {
            const auto at = now - span + span * (i + 1) / per_lane;
            const std::size_t values = i % 7 == 0 ? 0 : 1 + i % 10;
            sub.message_log.push_back({at, std::uint32_t(i), values, std::uint32_t(i % 13 == 0 ? 1 : 0), std::nullopt,
                                       i % 101 == 0});
        }
        record.subs.subscriptions.push_back(std::move(sub));
    }
    for (std::size_t i = 0; i < sends; ++i) {
        const auto at = now - span + span * (i + 1) / sends;
        record.traffic.publish_requests.push_back(at);
        record.traffic.publish_responses.push_back({at, 250ms});
    }
    return record;
}

struct Pane {
    publishing::Instant start{std::chrono::hours(1000)};
    shared::ConnRecord record = busy_record(start);
    publishing::PublishingModel model = *publishing::build_model(record, opc_engine::SubId{1}, {start, 1'766'000'000'000});
    opc_ui::live::ConnSnapshot conn;
    tessel_ui::testing::Harness h{{.display = {1600, 1000}}};
    bool odd = false;

    Pane() {
        conn.id = "bench";
        conn.name = "Bench session";
        for (int warm = 0; warm < 3; ++warm) draw();
    }
    // The axis moves by a frame and back, so every frame places all marks again.
    void draw() {
        odd = !odd;
        model.now = odd ? start + frame : start;
        h.frame([&](tessel_ui::Ui& ui) { publishing::publish_timeline(ui, model, conn, opc_engine::SubId{1}); });
    }
};

void BM_PublishTimelineFrame(benchmark::State& state) {
    Pane pane;
    state.counters["marks"] = double(publishing::timeline_marks(pane.model, 0).events.size());
    for (auto _ : state) pane.draw();
}
BENCHMARK(BM_PublishTimelineFrame)->Unit(benchmark::kMillisecond);

// What the pane copies under the engine's read lock for that session each frame.
void BM_PublishModelCopy(benchmark::State& state) {
    const publishing::Instant now{std::chrono::hours(1000)};
    const shared::ConnRecord record = busy_record(now);
    for (auto _ : state) benchmark::DoNotOptimize(publishing::build_model(record, opc_engine::SubId{1}, {now, 1'766'000'000'000}));
}
BENCHMARK(BM_PublishModelCopy)->Unit(benchmark::kMillisecond);

}  // namespace
