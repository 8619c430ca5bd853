/*
 * Carries out the plug-in's commands one at a time on a single executor. run() receives each
 * command and passes it to Engine::handle, which awaits the starting and closing of sessions and
 * dispatches the rest directly. Sessions are kept by connection id as a command channel plus a
 * task, and dropping the channel asks the session to end. Results and log lines go to
 * EngineShared, whose locks are held only briefly and not across a wait. When the command channel
 * closes, shutdown ends the sessions first, then the recordings, then the simulator.
 */
#include <mqtt_engine/engine_loop.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/host_port.hpp>
#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <vector>

namespace mqtt_engine::engine {
namespace {

namespace async = hvx_core::async;


// Compares the text exactly and resolves nothing, so another spelling of the local host does not
// count.
bool is_loopback_name(std::string_view host) {
    constexpr std::array<std::string_view, 3> names{"127.0.0.1", "localhost", "::1"};
    return std::ranges::find(names, host) != names.end();
}

// A session that cannot run: without the engine's session code it fails at once, saying so.
asio::awaitable<void> unavailable_session(session::Session s) {
    s.set_status(SessionStatus{SessionStatus::Failed{}},
                 Failure::make(FailureKind::Config, "broker sessions are not available in this build", true));
    co_return;
}

}  // namespace

// The session task gets a fallback here, so start_session calls it unchecked. The two starters may
// stay empty and are tested where they are used.
Engine::Engine(asio::any_io_executor executor, RunInputs inputs)
    : executor_(std::move(executor)),
      shared_(std::move(inputs.shared)),
      limits_(std::make_shared<const EngineLimits>(inputs.limits)),
      timing_(inputs.timing),
      session_task_(inputs.session_task ? std::move(inputs.session_task) : SessionTask(unavailable_session)),
      sim_starter_(std::move(inputs.sim_starter)),
      recording_starter_(std::move(inputs.recording_starter)) {}

void Engine::log(const std::string& id, std::string text) { shared_->log(id, std::move(text)); }

// Handles the commands that need no waiting. std::visit demands an overload for every alternative,
// so the two awaited commands have empty ones. Commands come by non-const reference so that their
// strings and payloads can be moved out.
struct Engine::Dispatch {
    Engine& e;

    void operator()(EngineCommand::StartSession&) const {}  // awaited in handle()
    void operator()(EngineCommand::CloseSession&) const {}
    void operator()(EngineCommand::Disconnect& c) const {
        e.forward(c.id, SessionCommand{SessionCommand::Disconnect{c.with_will}});
    }
    void operator()(EngineCommand::Subscribe& c) const {
        e.forward(c.id, SessionCommand{SessionCommand::Subscribe{std::move(c.request)}});
    }
    void operator()(EngineCommand::Unsubscribe& c) const {
        e.forward(c.id, SessionCommand{SessionCommand::Unsubscribe{std::move(c.filter)}});
    }
    void operator()(EngineCommand::Publish& c) const {
        e.forward(c.id, SessionCommand{SessionCommand::Publish{c.request, std::move(c.outgoing)}});
    }
    void operator()(EngineCommand::Rebirth& c) const {
        e.forward(c.id, SessionCommand{SessionCommand::Rebirth{c.request, std::move(c.group), std::move(c.node)}});
    }
    void operator()(EngineCommand::HoldAcks& c) const { e.forward(c.id, SessionCommand{SessionCommand::HoldAcks{c.on}}); }
    void operator()(EngineCommand::ClearPackets& c) const { e.clear_packets(c.id); }
    void operator()(EngineCommand::StartRecording& c) const {
        e.start_recording(RecordingRequest{std::move(c.id), std::move(c.dir), std::move(c.name)});
    }
    void operator()(EngineCommand::StopRecording& c) const { e.stop_recording(c.id, false); }
    void operator()(EngineCommand::StartSim& c) const { e.start_sim(c.config); }
    void operator()(EngineCommand::StopSim&) const { e.stop_sim(); }
    void operator()(EngineCommand::SimFault& c) const { e.sim_fault(c.fault, c.on); }
};

// Awaiting here holds back the next command until the session step is done, so a Subscribe queued
// after a StartSession finds the new session and not the old one.
asio::awaitable<void> Engine::handle(EngineCommand command) {
    if (auto* start = std::get_if<EngineCommand::StartSession>(&command.value)) {
        co_await start_session(std::move(start->settings));
    } else if (auto* close = std::get_if<EngineCommand::CloseSession>(&command.value)) {
        co_await close_session(close->id);
    } else {
        std::visit(Dispatch{*this}, command.value);
    }
}

void Engine::forward(const std::string& id, SessionCommand command) {
    auto found = sessions_.find(id);
    if (found == sessions_.end()) {
        log(id, fmt::format("no connection {}", id));
        return;
    }
    // A session that ended by itself stays in the map until it is replaced or closed, so finding
    // the id does not prove that anything is still listening.
    if (found->second.task.finished()) {
        log(id, fmt::format("{} is not connected: {} was not sent", id, command_text(command)));
        return;
    }
    found->second.commands.send(std::move(command));  // a closed channel drops it silently
}

asio::awaitable<void> Engine::start_session(SessionSettings settings) {
    // A copy, because `settings` is moved into the session record below while the id is still
    // needed.
    const std::string id = settings.conn_id;
    // The old handle leaves the map before the wait. With the default timing the old session has
    // 500 ms to end by itself before it is aborted.
    if (auto old = sessions_.extract(id)) {
        SessionHandle handle = std::move(old.mapped());
        handle.commands.reset();  // asks the old session to end
        const bool ended = co_await handle.task.join_for(timing_.replace_wait);
        if (!ended) handle.task.abort();
    }

    const auto now_ms = static_cast<std::uint64_t>(now_unix_ms());
    const std::string url =
        fmt::format("{}://{}", settings.tls ? "mqtts" : "mqtt", hvx_core::host_port(settings.host, settings.port));
    std::uint64_t generation = 0;
    shared_->write([&](shared::State& s) {
        ConnState fresh;
        fresh.conn_id = id;
        fresh.name = settings.name;
        fresh.url = url;
        fresh.mqtt5 = settings.mqtt5();
        fresh.tls = settings.tls != nullptr;
        // Every start takes a new number under the write lock. If generation 4 is replaced by 5,
        // late writes of the old session can be told from those of the new one.
        fresh.generation = generation = ++s.last_generation;
        fresh.status_since_ms = now_ms;
        // A limit of 0 is raised to 1, so each list has room for at least one entry.
        fresh.max_requests = std::max<std::size_t>(limits_->requests_kept, 1);
        fresh.max_packets = std::max<std::size_t>(limits_->packets_kept, 1);
        // An existing entry is overwritten in place, so a reconnect keeps its position in the
        // list.
        if (ConnState* existing = s.find(id)) *existing = std::move(fresh);
        else s.conns.push_back(std::move(fresh));
    });

    auto [tx, rx] = hvx_core::channel<SessionCommand>();
    // Host and port are copied before `settings` is moved away; talks_to_bench_broker needs them
    // for the life of the session.
    SessionHandle handle{settings.host, settings.port, std::move(tx), {}};
    // sim_fault reaches only the sessions that exist when the fault is switched, so one started
    // later must pick up the slow-consumer state here.
    const bool hold_acks = slow_consumer_ && talks_to_bench_broker(handle);
    session::Session record(std::move(settings), generation, shared_, limits_, std::move(rx));
    // Queued before the task first looks at its channel, so it is the session's first command.
    if (hold_acks) handle.commands.send(SessionCommand{SessionCommand::HoldAcks{true}});
    handle.task = spawn_task(executor_, session_task_(std::move(record)), "session " + id);
    sessions_.insert_or_assign(id, std::move(handle));
}

// An id without a session is logged, but the clean-up below still runs, so a leftover recording or
// state entry goes as well.
asio::awaitable<void> Engine::close_session(const std::string& id) {
    if (auto old = sessions_.extract(id)) {
        SessionHandle handle = std::move(old.mapped());
        handle.commands.reset();
        // Not aborted when it does not end in time: it goes on until it sees the closed channel, and
        // its writes find no entry of its generation.
        co_await handle.task.join_for(timing_.close_wait);
    } else {
        log(id, fmt::format("no connection {}", id));
    }
    stop_recording(id, true);
    shared_->write([&](shared::State& s) { std::erase_if(s.conns, [&](const ConnState& c) { return c.conn_id == id; }); });
}

void Engine::clear_packets(const std::string& id) {
    bool found = false;
    shared_->write([&](shared::State& s) {
        if (ConnState* c = s.find(id)) {
            found = true;
            c->packets.clear();
            c->packet_bytes = 0;
        }
    });
    // Logged after the write has returned, because log() takes the same main lock.
    if (!found) log(id, fmt::format("no connection {}", id));
}

void Engine::start_recording(RecordingRequest request) {
    const std::string id = request.id;
    // The recordings lock is let go before the log line, which takes the main lock.
    const bool already = [&] {
        std::lock_guard lock(shared_->recordings_mutex);
        auto found = shared_->recordings.find(id);
        // A finished recording may leave its entry in the map. Only one with a sender and a
        // running status blocks a new start; any other is replaced below.
        return found != shared_->recordings.end() && found->second.sender && found->second.status &&
               running(found->second.status->state.load());
    }();
    if (already) {
        log(id, fmt::format("{} is already being recorded", id));
        return;
    }
    const bool exists = shared_->read([&](const shared::State& s) { return s.find(id) != nullptr; });
    if (!exists) {
        log(id, fmt::format("no connection {}: nothing is recorded", id));
        return;
    }
    // The starter runs with no recordings lock held here, so slow set-up work does not block
    // others that need the map.
    auto entry = recording_starter_ ? recording_starter_(request, *shared_, *limits_)
                                    : hvx_core::Result<shared::RecordingEntry>(
                                          hvx_core::fail("recordings are not available in this build"));
    if (!entry) {
        log(id, fmt::format("the recording did not start: {}", entry.error()));
        return;
    }
    shared::RecordingEntry replaced;  // an earlier, finished entry, released outside the lock
    {
        std::lock_guard lock(shared_->recordings_mutex);
        auto& slot = shared_->recordings[id];
        replaced = std::move(slot);
        slot = std::move(*entry);
        ++shared_->active_recordings;
    }
}

// `quiet` is for close_session, where a connection without a recording is normal and not worth a
// log line.
void Engine::stop_recording(const std::string& id, bool quiet) {
    if (!shared_->stop_recording(id) && !quiet) log(id, fmt::format("{} is not being recorded", id));
}

// True only while a simulator runs and both parts match: with its broker on port 1884, "localhost"
// and 1884 match, but "localhost" and 1883 do not.
bool Engine::talks_to_bench_broker(const SessionHandle& handle) const {
    return sim_ && handle.port == sim_->port() && is_loopback_name(handle.host);
}

void Engine::start_sim(const std::shared_ptr<const SimConfig>& config) {
    // Ends the old simulator and its watcher first, so two never run side by side, and clears the
    // slow-consumer flag for the new one.
    stop_sim();
    auto started = sim_starter_ ? sim_starter_(config, executor_)
                                : hvx_core::Result<std::unique_ptr<BenchSim>>(
                                      hvx_core::fail("the bench simulator is not available in this build"));
    if (!started) {
        shared_->log(std::nullopt, fmt::format("the simulator did not start: {}", started.error()));
        return;
    }
    sim_ = std::move(*started);
    // Published at once and also given to the watcher as its starting point, so the watcher writes
    // only when something differs from it.
    sim::SimStatus first = sim_->status();
    shared_->write([&](shared::State& s) { s.sim_status = first; });
    sim_watched_ = std::make_shared<bool>(true);
    sim_watcher_ = spawn_task(executor_, watch_sim_status(sim_watched_, std::move(first)), "simulator status");
}

// Looks at the simulator's status every period and writes it only when it changed, so an idle
// simulator wakes nobody. `alive` goes false before the simulator is dropped; the task then ends
// without touching the engine again.
asio::awaitable<void> Engine::watch_sim_status(std::shared_ptr<bool> alive, sim::SimStatus last) {
    for (;;) {
        const bool slept = co_await async::sleep_for(timing_.sim_status_period);
        // `alive` belongs to the coroutine itself and is tested before `sim_`, which is a member
        // of the engine and may be gone by then.
        if (!slept || !*alive || !sim_) co_return;
        sim::SimStatus now = sim_->status();
        if (now == last) continue;
        // Copied before `now` is moved into the shared state on the next line.
        last = now;
        shared_->write([&](shared::State& s) { s.sim_status = std::move(now); });
    }
}

// The flag is lowered before the abort, so a watcher that still wakes up leaves at its check. It
// holds its own reference to the flag, and start_sim makes a new one each time, so an old watcher
// cannot be revived by a new simulator.
void Engine::stop_sim_watcher() {
    if (sim_watched_) *sim_watched_ = false;
    sim_watched_.reset();
    sim_watcher_.abort();
    sim_watcher_ = TaskHandle();
}

void Engine::stop_sim() {
    // The watcher reads `sim_`, so it has to be stopped before the simulator is destroyed.
    stop_sim_watcher();
    if (auto sim = std::move(sim_)) {
        sim_.reset();
        sim.reset();  // stops it
        shared_->write([](shared::State& s) { s.sim_status.reset(); });
    }
    slow_consumer_ = false;
}

void Engine::sim_fault(sim::SimFault fault, bool on) {
    if (!sim_) {
        shared_->log(std::nullopt, "the simulator is not running");
        return;
    }
    sim_->set_fault(fault, on);
    // The other faults concern the simulator alone. A slow consumer also needs the client side to
    // hold back its acknowledgements, so it is passed on to the sessions.
    if (fault != sim::SimFault::SlowConsumer) return;
    // Remembered for sessions that start later; the loop below covers the present ones.
    slow_consumer_ = on;
    for (auto& [id, handle] : sessions_)
        if (talks_to_bench_broker(handle)) handle.commands.send(SessionCommand{SessionCommand::HoldAcks{on}});
}

// Every channel is dropped before the first wait, so the sessions wind down side by side. They
// share one deadline: with the defaults, 1200 ms in all and not for each.
asio::awaitable<void> Engine::shutdown() {
    std::vector<TaskHandle> tasks;
    for (auto& [id, handle] : sessions_) {
        handle.commands.reset();  // each session sends DISCONNECT when its connection is up
        tasks.push_back(handle.task);
    }
    sessions_.clear();
    const auto sessions_deadline = async::Clock::now() + timing_.session_shutdown;
    for (const auto& task : tasks) {
        const bool ended = co_await task.join_until(sessions_deadline);
        // A missed join means the common deadline has passed, so the remaining tasks would get no
        // time either.
        if (!ended) break;  // the rest are released, not aborted
    }

    std::vector<std::string> recorded;
    {
        // Only the ids are collected under the lock; the stop calls follow once it is released.
        std::lock_guard lock(shared_->recordings_mutex);
        for (const auto& [id, entry] : shared_->recordings) recorded.push_back(id);
    }
    // All recordings are told to stop before any writer is waited for, so the writers can finish
    // in parallel.
    for (const auto& id : recorded) shared_->stop_recording(id);
    std::vector<hvx_core::WorkerThread> writers;
    {
        std::lock_guard lock(shared_->recordings_mutex);
        for (auto& [id, entry] : shared_->recordings)
            if (entry.writer) {
                // Writers are taken out of the map so that the waiting below holds no mutex.
                writers.push_back(std::move(*entry.writer));
                entry.writer.reset();
            }
    }
    const auto writers_deadline = async::Clock::now() + timing_.writer_shutdown;
    for (auto& writer : writers) {
        // Polls instead of joining, because a blocking join would stop the other tasks of this
        // single-threaded runtime. The 3000 ms default is shared by all writers, looked at every
        // 10 ms.
        while (!writer.finished() && async::Clock::now() < writers_deadline) {
            const bool slept = co_await async::sleep_for(timing_.writer_poll);
            if (!slept) break;
        }
        // A finished thread is joined without waiting; one that overran the deadline is detached
        // and goes on by itself.
        if (writer.finished()) writer.join_for(std::chrono::milliseconds(0));
        else writer.detach();
    }
    stop_sim_watcher();
    sim_.reset();
}

asio::awaitable<void> run(hvx_core::Receiver<EngineCommand>& commands, RunInputs inputs) {
    // Makes a cancelled wait come back as a result instead of an exception, so the loop can break
    // and still reach shutdown().
    co_await asio::this_coro::throw_if_cancelled(false);
    auto executor = co_await asio::this_coro::executor;
    // Must come before the engine is built, since `inputs` is moved into it. The task is aborted
    // only after the engine has gone, so changes made during shutdown can still ask for a frame.
    TaskHandle repaint = spawn_task(executor, repaint_task(inputs.shared, inputs.repaint, inputs.timing.repaint_gap),
                                    "repaint");
    {
        Engine engine(executor, std::move(inputs));
        for (;;) {
            auto got = co_await async::receive(commands);
            if (got.status == hvx_core::RecvStatus::Disconnected) break;  // closed and empty
            if (!got) break;                                              // the runtime is going away
            co_await engine.handle(std::move(*got.value));
        }
        co_await engine.shutdown();
        // When the loop ended because the runtime is going away, senders may still hold the
        // channel; closing it makes their later sends fail.
        commands.close();  // later sends are dropped
    }
    repaint.abort();
}

asio::awaitable<void> repaint_task(std::shared_ptr<shared::EngineShared> shared, std::function<void()> repaint,
                                   std::chrono::milliseconds gap) {
    // The reference is taken before `shared` is moved, as the order in which arguments are
    // evaluated is not fixed. It stays valid because the loop receives the pointer that owns the
    // notice.
    hvx_core::ChangeNotice& notice = shared->changed;
    return async::repaint_loop(std::move(shared), notice, std::move(repaint), gap);
}

}  // namespace mqtt_engine::engine
