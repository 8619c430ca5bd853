// The publisher of a running simulator: after every change notice it moves the served frames into
// the connection's frame log, the register words into the unit's readings and chart histories, and
// the simulator's status into the shared state, so that the views show a simulator connection like
// any other. The simulator's lock and the shared state's write lock are never held together.
#include <mb_engine/sim/sim.hpp>

#include <hvx_core/async_wait.hpp>
#include <mb_engine/recorder.hpp>
#include <mb_engine/word_copy.hpp>

#include <asio/experimental/concurrent_channel.hpp>

#include <algorithm>
#include <functional>
#include <thread>

namespace mb_engine::sim {

void publish_pass(shared::Shared& state, const std::string& id, const SimHandle& handle, PublishScratch& scratch) {
    std::vector<std::vector<std::uint16_t>>& words = scratch.words;
    SimShared& sim = *handle.shared;
    // Cleared first, so that a change from here on raises the notice again.
    sim.changed = false;
    std::vector<FrameRecord>& taken = scratch.taken;
    taken.clear();
    {
        std::lock_guard lock(sim.mutex);
        taken.assign(std::make_move_iterator(sim.log.begin()), std::make_move_iterator(sim.log.end()));
        sim.log.clear();
    }
    model::SimStatus& status = scratch.status;
    engine::simulator_status(handle, status);
    model::MapPtr map;
    std::uint8_t unit = 0;
    bool same = false;  // the device's words and map as in the last pass
    {
        std::lock_guard lock(sim.mutex);
        const auto& device = sim.device;
        map = device.map;
        unit = device.unit;
        same = map == scratch.map && words.size() == device.size() &&
               scratch.charts.size() == std::min(words.size(), map->registers.size());
        for (std::size_t k = 0; k < 4; ++k) same = same && device.banks[k].words == scratch.banks[k];
        if (!same) {
            scratch.map = map;
            for (std::size_t k = 0; k < 4; ++k) scratch.banks[k] = device.banks[k].words;
            words.resize(device.size());
            for (std::size_t i = 0; i < device.size(); ++i) {
                const auto w = device.words_of(i);
                copy_words(words[i], w);
            }
        }
    }
    const std::uint64_t now = shared::engine_now_us();
    for (auto& record : taken) record.purpose = purpose::served;
    recorder::with_recorder(state, id, [&](recorder::Recorder& r) {
        for (const auto& record : taken) r.write_frame(record);
    });
    const std::size_t registers = map->registers.size();
    // The chart values before the write lock, so that readers wait for copies only.
    const std::size_t n = std::min(words.size(), registers);
    if (!same) {
        scratch.charts.resize(n);
        for (std::size_t j = 0; j < n; ++j) scratch.charts[j] = scratch.chart_values.of(map, j, words[j]);
    }

    state.publish([&](shared::EngineState& s) {
        if (auto* c = s.connection(id)) {
            for (auto& record : taken) {
                if (c->frames.size() >= model::max_frames) c->frames.pop_front();
                record.seq = ++c->frame_count;
                c->frames.push_back(std::move(record));
            }
            auto u = std::find_if(c->units.begin(), c->units.end(), [&](const model::UnitModel& m) { return m.unit == unit; });
            if (u != c->units.end()) {
                if (u->readings.size() != registers) {
                    u->readings.assign(registers, std::nullopt);
                    u->histories.clear();
                    for (const auto& reg : map->registers) u->histories.push_back(model::ChartHistory{model::has_history(reg), {}});
                }
                // Held in locals, which nothing in the loop can move.
                std::optional<model::Reading>* readings = u->readings.data();
                model::ChartHistory* histories = u->histories.data();
                const std::size_t charted = std::min(n, u->histories.size());
                const std::optional<float>* charts = scratch.charts.data();
                for (std::size_t j = 0; j < n; ++j) {
                    // As wide as the register, as a polled reading: a long text is not cut. The
                    // reading keeps its storage from the last pass.
                    auto& reading = readings[j];
                    if (!reading) reading.emplace();
                    copy_words(reading->words, words[j]);
                    reading->time_us = now;
                    if (j < charted && charts[j]) histories[j].push(*charts[j]);
                }
                u->changes.note_all();
                u->status = model::UnitStatus{model::UnitStatus::Answering{}};
            }
        }
        auto it = std::find_if(s.simulators.begin(), s.simulators.end(),
                               [&](const model::SimStatus& x) { return x.connection_id == id; });
        // Swapped: the status it replaces comes back to be refilled next time.
        if (it != s.simulators.end()) std::swap(*it, status);
        else s.simulators.push_back(status);
    });
    taken.clear();
}

void publish_pass(shared::Shared& state, const std::string& id, const SimHandle& handle,
                  std::vector<std::vector<std::uint16_t>>& words) {
    PublishScratch scratch;
    scratch.words.swap(words);
    publish_pass(state, id, handle, scratch);
    words.swap(scratch.words);
}

namespace {

// Wakes the publisher: the notice's waker hands one message to the channel, which resumes the
// waiting publisher with one posted handler. Waiting on a timer that the waker cancels costs a
// timer, a posted cancel and the timer's own completion every pass, each a turn of the event loop.
// One message is kept, so that a wake between arming and waiting is not lost.
using Woken = asio::experimental::concurrent_channel<void(std::error_code, bool)>;

// What the notice's waker needs, so that the waker itself holds one pointer only.
struct Waking {
    Woken& woken;
    SimShared& sim;
    std::thread::id runtime;  // the thread the publisher runs on

    // A record being logged on the runtime's thread runs the pass itself (SimShared::publish_now);
    // every other wake goes through the channel.
    void operator()() const {
        if (std::this_thread::get_id() == runtime && sim.publish_now && sim.defer_wake()) return;
        woken.try_send(std::error_code{}, true);
    }
};

// True once the notice is raised, false when the publisher is stopped. A message left from an
// earlier wake only makes it look at the notice again.
asio::awaitable<bool> next_notice(hvx_core::ChangeNotice& notice, Woken& woken, const std::function<void()>& waker) {
    for (;;) {
        const bool stop = co_await hvx_core::async::cancelled();
        if (stop) co_return false;
        if (notice.arm(waker)) co_return true;
        auto [ec, message] = co_await woken.async_receive(hvx_core::async::nothrow);
        notice.disarm();
        if (ec) co_return false;
    }
}

}  // namespace

asio::awaitable<void> publish_task(std::shared_ptr<shared::Shared> state, std::string connection_id, SimHandle handle,
                                   std::shared_ptr<hvx_core::ChangeNotice> notice) {
    co_await asio::this_coro::throw_if_cancelled(false);
    const asio::cancellation_state cancel = co_await asio::this_coro::cancellation_state;
    Woken woken(co_await asio::this_coro::executor, 1);
    SimShared& sim = *handle.shared;
    const Waking waking{woken, sim, std::this_thread::get_id()};
    const std::function<void()> waker = [w = &waking] { (*w)(); };
    PublishScratch scratch;
    // Before the channel and the scratch go, also when the frame is destroyed with the runtime: no
    // waker runs once disarm returns, and no logged record runs a pass once publish_now is cleared.
    struct Disarm {
        hvx_core::ChangeNotice& notice;
        SimShared& sim;
        ~Disarm() {
            notice.disarm();
            sim.publish_now = nullptr;
        }
    } disarm{*notice, sim};
    // Run by a logged record whose wake the waker left to it: that wake's permit is in the notice,
    // and arming takes it. One pass per permit, as below; the waiting publisher stays armed.
    sim.publish_now = [&] {
        while (cancel.cancelled() == asio::cancellation_type::none && notice->arm(waker))
            publish_pass(*state, connection_id, handle, scratch);
    };
    for (;;) {
        const bool raised = co_await next_notice(*notice, woken, waker);
        if (!raised) co_return;
        publish_pass(*state, connection_id, handle, scratch);
    }
}

}  // namespace mb_engine::sim
