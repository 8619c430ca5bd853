// The command loop and the supervision of connection tasks. Every command is handled to its end
// before the next is received, and no handler waits on the runtime: map files are read here on the
// engine thread. Tasks run only between commands, so a stopped task never sees a half-built row.
#include <mb_engine/engine_loop.hpp>

#include <mb_engine/engine_log.hpp>
#include <mb_engine/line_timing.hpp>
#include <mb_engine/recorder.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/utf8.hpp>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_engine::engine {
namespace {

// Receives commands one at a time and turns each into a change of the task table, a change of the
// shared state or a message to a connection's task. `run` spawns the repaint and recorder flush
// loops, then hands commands to `Engine::dispatch`, whose visitor calls the engine's methods.
// Opening a connection loads its maps, publishes a new model and then spawns the task that works
// on it. Replacing one answers its queued work before stopping it. Map loads go through a cache
// shared by the connections, which a reload refreshes.
void log_task_end(const char* task, const std::string& id, std::exception_ptr error) {
    // A null pointer means the coroutine ended without an exception, so an ordinary end leaves no
    // log entry.
    if (!error) return;
    // Rethrowing is the way to read an `exception_ptr`. The second handler takes exceptions not
    // derived from `std::exception`, which have no text to log.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        HVX_ERROR(log_target, "engine task failed", {"task", task}, {"connection", id}, {"error", e.what()});
    } catch (...) {
        HVX_ERROR(log_target, "engine task failed", {"task", task}, {"connection", id});
    }
}

// A map file name names a file in the maps folder and nothing else.
bool valid_map_name(std::string_view name) {
    return !name.empty() && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

// Each stage that fails returns its own text, and that text travels with the load result into the
// unit models. A good map is held as shared and const, so cache, models and tasks can use one
// instance.
MapLoad read_map(const std::filesystem::path& folder, const std::string& name) {
    if (!valid_map_name(name)) return std::unexpected(fmt::format("\"{}\" is not a map file name", name));
    const std::filesystem::path path = folder / name;
    auto text = hvx_core::read_file(path);
    if (!text) return std::unexpected(fmt::format("{}: {}", path.string(), text.error()));
    // Checked ahead of the JSON parser, so that a file in another encoding is reported as such and
    // not as a syntax error.
    if (!hvx_core::utf8::valid(*text)) return std::unexpected(fmt::format("{}: the file is not UTF-8 text", path.string()));
    auto map = mb_core::Map::from_json(*text);
    if (!map) return std::unexpected(fmt::format("{}: {}", name, map.error().message()));
    return std::make_shared<const mb_core::Map>(std::move(*map));
}

// Line settings exist where characters travel on a serial line, directly or behind a gateway.
// Other transports give no value, and the caller then leaves the gap at 0.
std::optional<LineSettings> serial_line(const TransportProfile& transport) {
    if (const auto* rtu = std::get_if<TransportProfile::Rtu>(&transport.value)) return rtu->line;
    if (const auto* gateway = std::get_if<TransportProfile::RtuOverTcp>(&transport.value)) return gateway->line;
    return std::nullopt;
}

transport::LinkParams link_params(const TransportProfile& transport, std::uint32_t gap) {
    if (const auto* rtu = std::get_if<TransportProfile::Rtu>(&transport.value))
        return {transport::Framing::Rtu, rtu->echo, gap, rtu->line};
    // A gateway's line never echoes into the TCP stream.
    if (const auto* gateway = std::get_if<TransportProfile::RtuOverTcp>(&transport.value))
        return {transport::Framing::Rtu, false, gap, gateway->line};
    // An MBAP header carries the frame's length, so neither a silent gap nor line settings are
    // needed to find where a frame ends.
    return {transport::Framing::Mbap, false, 0, std::nullopt};
}

bool uses_map(const ConnectionProfile& profile, const std::string& file) {
    return std::any_of(profile.devices.begin(), profile.devices.end(),
                       [&](const DeviceProfile& d) { return d.map_file == file; });
}

// Answers what a task about to be replaced still holds: the commands it has not taken yet and the
// jobs it has not started never reached the device.
void answer_queued(TaskEntry& old) {
    // No pointer means a simulator's row or a task that is not running; there is no record left to
    // answer from.
    conn::Conn* task = old.task ? old.task->conn : nullptr;
    if (!task) return;
    // Commands still in the channel can become jobs, so they are applied first. The other way
    // round, jobs created by the drain would stay in the queue without an answer.
    conn::drain_commands(*task);
    conn::fail_pending(*task, "not sent: the connection was restarted");
}

// The job under way when its task was replaced may or may not have reached the device: whatever of
// the logs is still pending ends unconfirmed, so that nobody waits on it.
void end_unconfirmed(model::ConnectionModel& m) {
    const char* const text = "not confirmed: the connection was restarted";
    for (auto& w : m.writes)
        if (std::holds_alternative<model::WriteResult::Pending>(w.result.value))
            w.result.value = model::WriteResult::Error{text};
    // Finished requests keep their result and time; a pending one gets the error together with the
    // moment it was given up.
    for (auto& r : m.requests) {
        if (!std::holds_alternative<model::RequestResult::Pending>(r.result.value)) continue;
        r.result.value = model::RequestResult::Error{text};
        r.time_us = shared::engine_now_us();
    }
}

}  // namespace

// A simulator's row has no sender, nor has a stopped one; the command is then dropped without an
// answer.
void TaskEntry::send(ConnCommand command) const {
    if (sender) sender->send(std::move(command));
}

// Each member is cleared after use, so a second call finds nothing to do. `Shutdown` is sent while
// the sender still exists; the abort that follows is what cuts a wait under way short and closes
// the link.
void TaskEntry::stop() {
    send(ConnCommand{ConnCommand::Shutdown{}});
    if (task) {
        task->stop();
        // Lets go of this row's share only. The task's completion handler holds another, so the
        // abort signal stays valid while the coroutine unwinds.
        task.reset();
    }
    sender.reset();
    if (simulator) {
        sim::stop(*simulator);
        simulator.reset();
    }
    if (publisher) {
        publisher->abort();
        publisher.reset();
    }
}

// The transport environment becomes one shared const object, because each connection task receives
// the same pointer. Without work from the caller, the standard exchanges are used.
Engine::Engine(asio::any_io_executor executor, RunInputs inputs)
    : executor_(std::move(executor)),
      maps_folder_(std::move(inputs.maps_folder)),
      shared_(std::move(inputs.shared)),
      transport_(std::make_shared<const transport::TransportEnv>(std::move(inputs.transport))),
      work_(inputs.work ? std::move(inputs.work) : conn::Work::standard()),
      timing_(inputs.timing) {}

// The pointer is for immediate use: opening or removing a connection changes the table it points
// into.
TaskEntry* Engine::row(std::string_view id) {
    for (auto& r : tasks_)
        if (r.profile.id == id) return &r;
    return nullptr;
}

void Engine::send_to(std::string_view id, ConnCommand command) {
    if (auto* r = row(id)) r->send(std::move(command));
}

// Failed loads are cached as well, so two devices naming the same broken file cause one read and
// show the same error. A corrected file is noticed after its entry is dropped, by a reload or a
// change of folder.
MapLoad Engine::load_map(const std::string& name) {
    if (auto it = map_cache_.find(name); it != map_cache_.end()) return it->second;
    MapLoad loaded = read_map(maps_folder_, name);
    map_cache_.insert_or_assign(name, loaded);
    return loaded;
}

// Serves new and replaced connections alike; `start` says whether the task should connect at once
// or wait for a command.
void Engine::open_connection(ConnectionProfile profile, bool start) {
    // Answering comes before stopping, since it works on the record the running task still owns.
    // Stopping comes before the erase below, which invalidates `old`.
    if (auto* old = row(profile.id)) {
        answer_queued(*old);
        old->stop();
    }
    std::erase_if(tasks_, [&](const TaskEntry& r) { return r.profile.id == profile.id; });

    // `maps[i]` belongs to `profile.devices[i]`. The same result feeds the published unit and the
    // task's read plan, so the two agree on the map.
    std::vector<MapLoad> maps;
    maps.reserve(profile.devices.size());
    for (const auto& device : profile.devices) maps.push_back(load_map(device.map_file));

    model::ConnectionModel model;
    model.profile = profile;
    for (std::size_t i = 0; i < profile.devices.size(); ++i) {
        const auto& d = profile.devices[i];
        model.units.push_back(model::UnitModel::make(d.name, d.map_file, d.enabled, d.unit,
                                                     d.interval_ms.value_or(profile.interval_ms), maps[i]));
    }
    std::uint32_t gap = 0;
    if (auto line = serial_line(profile.transport)) {
        gap = inter_frame_us(profile.inter_frame_us, *line);
        model.stats.inter_frame_us = gap;
        model.stats.char_time_us = char_time_us(*line);
    }
    model.polling = polling_;
    // A replaced connection is overwritten in place and keeps its position in the list; a new id
    // goes to the end. The two logs are moved out before the overwrite destroys them, and the rest
    // of the model starts afresh.
    shared_->publish([&](shared::EngineState& s) {
        if (auto* existing = s.connection(profile.id)) {
            // The write and read logs outlive the task, so that every entry gets its answer.
            model.writes = std::move(existing->writes);
            model.requests = std::move(existing->requests);
            end_unconfirmed(model);
            *existing = std::move(model);
        } else {
            s.connections.push_back(std::move(model));
        }
        // The simulator of the old row was stopped above, so its status goes too, even if the new
        // profile is no simulator.
        std::erase_if(s.simulators, [&](const model::SimStatus& sim) { return sim.connection_id == profile.id; });
        // The old task is gone and its scan with it: the scan ends as a stopped one does, findings kept.
        if (s.scan && s.scan->owner == profile.id) s.scan->running = false;
    });

    auto [tx, rx] = hvx_core::channel<ConnCommand>();
    if (profile.transport.is_simulator()) {
        // A simulator serves; it has no connection task and starts only when asked to.
        rx.close();
        tasks_.push_back(TaskEntry{std::move(profile), std::nullopt, nullptr, std::nullopt, nullptr});
        return;
    }

    // One instant serves all devices, so each of them is due from the start rather than after its
    // first interval.
    const auto now = conn::Clock::now();
    conn::Conn c;
    c.id = profile.id;
    c.transport = profile.transport;
    c.timeout_ms = profile.timeout_ms;
    c.retries = profile.retries;
    c.read_only = profile.read_only;
    c.readback = profile.readback;
    c.allow_broadcast = profile.allow_broadcast;
    c.max_per_read = profile.max_per_read;
    c.device_profiles = profile.devices;
    c.params = link_params(profile.transport, gap);
    for (std::size_t i = 0; i < profile.devices.size(); ++i) {
        const auto& d = profile.devices[i];
        conn::DevicePoll poll;
        poll.unit = d.unit;
        poll.enabled = d.enabled;
        // A device's own interval wins over the connection's, and the result is raised to at least
        // 10 ms: a device value of 5 beside a connection value of 1000 gives 10.
        poll.interval = conn::poll_interval(d.interval_ms.value_or(profile.interval_ms));
        poll.next_due = now;
        // A failed load passes no map and so yields no blocks. The device still gets its entry,
        // which keeps device indexes equal to the model's unit indexes.
        conn::DevicePoll::plan(poll, maps[i] ? *maps[i] : nullptr, profile.max_per_read);
        c.devices.push_back(std::move(poll));
    }
    c.commands = std::move(rx);
    c.shared = shared_;
    c.env = transport_;
    c.work = work_;
    c.timing = timing_;
    c.want_connected = start;
    c.poll_enabled = polling_;
    auto control = std::make_shared<conn::TaskControl>();
    c.control = control;

    // The completion handler captures `control` because the cancellation slot lives inside it: the
    // signal must outlast the coroutine, even when the row is erased first.
    asio::co_spawn(executor_, conn::run(std::move(c)),
                   asio::bind_cancellation_slot(control->abort.signal.slot(),
                                                [control, id = profile.id](std::exception_ptr e) {
                                                    log_task_end("connection", id, e);
                                                }));
    tasks_.push_back(TaskEntry{std::move(profile), std::move(tx), std::move(control), std::nullopt, nullptr});
}

// Dropping the cache entry first is what forces a new read from disk. A failed load is passed on
// like a good one, so tasks and units receive the error in place of the earlier map.
void Engine::reload_map(const std::string& file) {
    map_cache_.erase(file);
    const MapLoad loaded = load_map(file);
    for (const auto& r : tasks_)
        if (uses_map(r.profile, file)) r.send(ConnCommand{ConnCommand::MapChanged{file, loaded}});
    // The unit is rebuilt from its five settings and the new load, so whatever else it held starts
    // over; words read under the old map are not shown under the new one.
    shared_->publish([&](shared::EngineState& s) {
        for (auto& c : s.connections)
            for (auto& u : c.units)
                if (u.map_file == file) u = model::UnitModel::make(u.name, u.map_file, u.enabled, u.unit, u.interval_ms, loaded);
    });
}

void Engine::remove(const std::string& id) {
    // Queued jobs are not answered here, unlike on replacement: the logs that would show the
    // answers are erased with the connection below.
    if (auto* r = row(id)) r->stop();
    std::erase_if(tasks_, [&](const TaskEntry& r) { return r.profile.id == id; });
    // The finding is copied out of the locked block so that `stop_recording` runs without this
    // function holding the recorder mutex.
    bool recorded = false;
    {
        std::lock_guard lock(shared_->recorder_mutex);
        recorded = shared_->recorder && shared_->recorder->connection_id() == id;
    }
    if (recorded) shared_->stop_recording();
    shared_->publish([&](shared::EngineState& s) {
        std::erase_if(s.connections, [&](const model::ConnectionModel& c) { return c.profile.id == id; });
        std::erase_if(s.simulators, [&](const model::SimStatus& sim) { return sim.connection_id == id; });
        std::erase_if(s.notices, [&](const model::Notice& n) { return n.connection_id == id; });
        if (s.scan && s.scan->owner == id) s.scan.reset();
    });
}

// A recording under way ends first, even when `id` proves unknown or the new files cannot be
// created.
void Engine::start_recording(const std::string& id, const std::filesystem::path& folder) {
    shared_->stop_recording();
    if (!row(id)) return;
    auto started = recorder::start(id, folder, shared::engine_now_us());
    if (!started) {
        shared_->publish([&](shared::EngineState& s) {
            s.recording.reset();
            shared::note_recording_failure(s, id, fmt::format("cannot record in {}: {}", folder.string(), started.error()));
        });
        return;
    }
    // Taken before the recorder is moved into the shared state, since `started` no longer holds it
    // afterwards.
    model::RecordingStatus status = (*started)->status();
    {
        // Declared before the lock, so it is destroyed after the lock is released: closing the old
        // files does not hold up a thread waiting for the mutex.
        std::unique_ptr<recorder::Recorder> previous;
        std::lock_guard lock(shared_->recorder_mutex);
        previous = std::move(shared_->recorder);  // closes its files
        shared_->recorder = std::move(*started);
    }
    shared_->publish([&](shared::EngineState& s) {
        s.recording = std::move(status);
        s.recording_note.reset();
    });
}

// One overload per command; `std::visit` will not compile if an alternative lacks one. The
// arguments are mutable references so that profiles, values and block lists can be moved on
// instead of copied.
struct Dispatch {
    Engine& e;

    // An upserted connection connects at once if polling is switched on, while an added one waits
    // for `Start`.
    void operator()(Command::Upsert& c) const { e.open_connection(std::move(c.profile), e.polling_); }
    void operator()(Command::Add& c) const { e.open_connection(std::move(c.profile), false); }
    void operator()(Command::Remove& c) const { e.remove(c.id); }
    void operator()(Command::Start& c) const {
        // A simulator has no task to receive `Connect`, so its server is started directly. An
        // unknown id does nothing.
        if (auto* r = e.row(c.id); r && r->profile.transport.is_simulator()) e.start_simulator(c.id);
        else if (r) r->send(ConnCommand{ConnCommand::Connect{}});
    }
    void operator()(Command::Stop& c) const {
        if (auto* r = e.row(c.id); r && r->profile.transport.is_simulator()) e.stop_simulator(c.id);
        else if (r) r->send(ConnCommand{ConnCommand::Disconnect{}});
    }
    void operator()(Command::SetPolling& c) const {
        // Remembered besides being sent, because connections opened later take their initial
        // polling state from it.
        e.polling_ = c.on;
        for (const auto& r : e.tasks_) r.send(ConnCommand{ConnCommand::SetPolling{c.on}});
    }
    void operator()(Command::SetUnitEnabled& c) const {
        e.send_to(c.id, ConnCommand{ConnCommand::SetUnitEnabled{c.unit, c.enabled}});
    }
    void operator()(Command::SetUnitInterval& c) const {
        e.send_to(c.id, ConnCommand{ConnCommand::SetUnitInterval{c.unit, c.interval_ms}});
    }
    void operator()(Command::ReadNow& c) const { e.send_to(c.id, ConnCommand{ConnCommand::PollNow{c.unit}}); }
    void operator()(Command::TryNow& c) const { e.send_to(c.id, ConnCommand{ConnCommand::PollNow{c.unit}}); }
    void operator()(Command::Write& c) const {
        e.send_to(c.id, ConnCommand{ConnCommand::Write{c.unit, c.register_index, c.request_id, std::move(c.values)}});
    }
    void operator()(Command::Request& c) const {
        e.send_to(c.id, ConnCommand{ConnCommand::Request{c.unit, c.request_id, std::move(c.operation)}});
    }
    void operator()(Command::BlockWrite& c) const {
        e.send_to(c.id, ConnCommand{ConnCommand::BlockWrite{c.request_id, std::move(c.blocks)}});
    }
    void operator()(Command::ReloadMap& c) const { e.reload_map(c.file); }
    void operator()(Command::SetMapsFolder& c) const {
        e.maps_folder_ = std::move(c.folder);
        // Cached maps came from the previous folder and would otherwise be returned for the same
        // names.
        e.map_cache_.clear();
        std::vector<std::string> files;
        // Names are gathered over the devices of all connections and reduced to one each, so that
        // a shared file is reloaded once: a, b, a leads to two reloads, not three.
        for (const auto& r : e.tasks_)
            for (const auto& d : r.profile.devices) files.push_back(d.map_file);
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        for (const auto& file : files) e.reload_map(file);
    }
    void operator()(Command::StartScan& c) const {
        // One scan at a time: the running one stops before the new one starts.
        const auto owner = e.shared_->read([](const shared::EngineState& s) -> std::optional<std::string> {
            return s.scan ? s.scan->owner : std::nullopt;
        });
        if (owner) e.send_to(*owner, ConnCommand{ConnCommand::StopScan{}});
        // If the same connection owns the old scan and the new one, its channel keeps the order
        // and the stop is handled before this start.
        e.send_to(c.id, ConnCommand{ConnCommand::StartScan{std::move(c.request)}});
    }
    void operator()(Command::StopScan&) const {
        // The command names no connection, so the owner is looked up in the shared state. It is
        // returned as a copy, which stays valid after the read ends.
        const auto owner = e.shared_->read([](const shared::EngineState& s) -> std::optional<std::string> {
            return s.scan ? s.scan->owner : std::nullopt;
        });
        if (owner) e.send_to(*owner, ConnCommand{ConnCommand::StopScan{}});
    }
    void operator()(Command::StartSimulator& c) const { e.start_simulator(c.id, c.remote_bind_confirmed); }
    void operator()(Command::StopSimulator& c) const { e.stop_simulator(c.id); }
    void operator()(Command::SimSetValue& c) const { e.sim_set_value(c.id, c.register_index, c.value); }
    void operator()(Command::SimSetGenerator& c) const { e.sim_set_generator(c.id, c.register_index, c.generator); }
    void operator()(Command::SimSetFaults& c) const { e.sim_set_faults(c.id, c.faults); }
    void operator()(Command::StartRecording& c) const { e.start_recording(c.id, c.folder); }
    void operator()(Command::StopRecording&) const { e.shared_->stop_recording(); }
    void operator()(Command::ClearFrames& c) const {
        e.shared_->publish([&](shared::EngineState& s) {
            if (auto* m = s.connection(c.id)) m->frames.clear();
        });
    }
    // `run` leaves its loop on this command before dispatching it; the overload is here because
    // the visitor must cover each alternative.
    void operator()(Command::Shutdown&) const {}
};

void Engine::dispatch(Command command) { std::visit(Dispatch{*this}, command.value); }

// Rows are stopped but not erased; they go when the engine object is destroyed at the end of its
// block in `run`.
void Engine::shutdown() {
    for (auto& r : tasks_) r.stop();
    shared_->stop_recording();
}

asio::awaitable<void> run(hvx_core::Receiver<Command>& commands, RunInputs inputs) {
    // Cancellation then shows up as a wake result instead of an exception, so that the loop can
    // break and the shutdown below still runs.
    co_await asio::this_coro::throw_if_cancelled(false);
    auto ex = co_await asio::this_coro::executor;

    // Shared with the completion handler, so that the signal outlives this coroutine if the loop
    // ends later. The spawns come before the engine is built, because its constructor moves the
    // shared pointer out of `inputs`.
    auto repaint_abort = std::make_shared<hvx_core::async::Abort>();
    hvx_core::ChangeNotice& changed = inputs.shared->changed;
    asio::co_spawn(ex, hvx_core::async::repaint_loop(inputs.shared, changed, inputs.repaint, inputs.timing.repaint_gap),
                   asio::bind_cancellation_slot(repaint_abort->signal.slot(), [repaint_abort](std::exception_ptr e) {
                       log_task_end("wake-up", "", e);
                   }));
    auto flush_abort = std::make_shared<hvx_core::async::Abort>();
    asio::co_spawn(ex, recorder::flush_loop(inputs.shared, inputs.timing.recorder_flush),
                   asio::bind_cancellation_slot(flush_abort->signal.slot(), [flush_abort](std::exception_ptr e) {
                       log_task_end("recorder flush", "", e);
                   }));
    {
        Engine engine(ex, std::move(inputs));
        for (;;) {
            // Waits without a time limit; nothing in this loop depends on the clock.
            const hvx_core::async::Wake wake = co_await hvx_core::async::wait_ready(commands, std::nullopt);
            if (wake == hvx_core::async::Wake::Cancelled) break;
            auto got = commands.try_recv();
            if (got.status == hvx_core::RecvStatus::Disconnected) break;  // every sender is gone
            // A wake that brings no command is not the end of the channel, so the loop goes back
            // to waiting.
            if (!got) continue;
            // Commands queued behind `Shutdown` are not dispatched.
            if (std::holds_alternative<Command::Shutdown>(got.value->value)) break;
            engine.dispatch(std::move(*got.value));
        }
        engine.shutdown();
        commands.close();  // what is still queued is discarded; later sends fail
    }  // dropping the rows lets go of their tasks
    // Cancelled last, after the rows are gone. Nothing waits here for the two loops to finish;
    // their handlers keep the abort objects alive until they do.
    repaint_abort->abort();
    flush_abort->abort();
}

}  // namespace mb_engine::engine
