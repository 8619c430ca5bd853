// The engine's side of a simulator connection: starting and stopping its bench simulator, the
// page's edits of values, generators and faults, and publishing the simulator's status.
#include <mb_engine/engine_log.hpp>
#include <mb_engine/engine_loop.hpp>

#include <hvx_core/async_wait.hpp>

#include <hvx_core/log.hpp>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_engine::engine {
namespace {

// True for an empty text as well as one of spaces only, because the search finds nothing in
// either; "  " therefore counts as no TCP address when a start is retried below.
bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// Keeps at most one status per connection id: a known id is overwritten in its place, so the order
// of the list stays, and a new one goes to the end. It edits the state directly, so it is called
// from inside a publish.
void put_status(shared::EngineState& s, model::SimStatus status) {
    auto it = std::find_if(s.simulators.begin(), s.simulators.end(),
                           [&](const model::SimStatus& x) { return x.connection_id == status.connection_id; });
    if (it != s.simulators.end()) *it = std::move(status);
    else s.simulators.push_back(std::move(status));
}

}  // namespace

void remove_notices(std::vector<model::Notice>& notices, std::string_view id) {
    std::erase_if(notices, [&](const model::Notice& n) { return n.connection_id == id; });
}

// An id that the state no longer holds is passed over, and nothing is added for it.
void report_failure(shared::Shared& shared, std::string_view id, std::string text) {
    const std::uint64_t now = shared::engine_now_us();
    shared.publish([&](shared::EngineState& s) {
        if (auto* c = s.connection(id)) c->state = conn::ConnState{conn::ConnState::Failed{std::move(text), std::nullopt, now}};
    });
}

// Does nothing for an unknown id, another kind of transport or a simulator already running, so a
// restart needs stop_simulator first. Each failure returns before the row is touched, which leaves
// the connection free to be started again.
void Engine::start_simulator(const std::string& id, bool remote_bind_confirmed) {
    TaskEntry* r = row(id);
    if (!r || !r->profile.transport.is_simulator() || r->simulator) return;
    const auto& profile = std::get<SimulatorTransport>(r->profile.transport.value);
    const MapLoad map = load_map(profile.map_file);
    if (!map) {
        report_failure(*shared_, id, map.error());
        return;
    }
    // One notice joins two sides: the simulator gets it wrapped as the wake function, and the
    // publishing task spawned below gets the object itself.
    auto notice = std::make_shared<hvx_core::ChangeNotice>();
    std::function<void()> wake = [notice] { notice->notify(); };
    // Without line settings in the profile, 19200 baud, 8 data bits, even parity and 1 stop bit
    // apply.
    const LineSettings line = profile.line.value_or(LineSettings{19200, 8, mb_core::Parity::Even, 1});

    sim::StartOptions options;
    options.allow_remote_bind = remote_bind_confirmed;
    auto started = sim::start(executor_, id, *map, profile.unit, profile.tcp_bind, profile.rtu, line, wake, options);
    std::optional<std::string> rtu_notice;
    // A second try without RTU makes sense only if RTU was asked for and there is a TCP address to
    // serve. The first error is copied before `started` is overwritten, as it becomes the notice's
    // text.
    if (!started && profile.rtu && !blank(profile.tcp_bind)) {
        const std::string first = started.error();
        started = sim::start_tcp_only(executor_, id, *map, profile.unit, profile.tcp_bind, line, wake, options);
        if (started) rtu_notice = fmt::format("RTU is not available ({}): serving Modbus TCP only", first);
    }
    if (!started) {
        HVX_WARN(log_target, "the simulator did not start", {"connection", id}, {"error", started.error()});
        report_failure(*shared_, id, fmt::format("simulator: {}", started.error()));
        return;
    }
    // Taken while `started` still holds the handle, which is moved into the row at the end.
    model::SimStatus status = simulator_status(*started);
    shared_->publish([&](shared::EngineState& s) {
        if (auto* c = s.connection(id)) c->state = conn::ConnState{conn::ConnState::Serving{status.serial_path, status.tcp_address}};
        put_status(s, status);
        // Old notices go before the new one is added, so a start with working RTU clears what an
        // earlier TCP-only start left behind.
        remove_notices(s.notices, id);
        if (rtu_notice) s.notices.push_back(model::Notice{id, *rtu_notice});
    });

    // The completion handler holds its own reference to the abort object, so the cancellation
    // signal outlives the task even when stop_simulator has already reset the row's pointer. An
    // exception that ends the task is dropped there.
    auto abort = std::make_shared<hvx_core::async::Abort>();
    asio::co_spawn(executor_, sim::publish_task(shared_, id, *started, notice),
                   asio::bind_cancellation_slot(abort->signal.slot(), [abort](std::exception_ptr) {}));
    // From here on the row counts as running: a further start returns early, and edits and stop
    // find the handle.
    r->simulator = std::move(*started);
    r->publisher = std::move(abort);
}

void Engine::stop_simulator(const std::string& id) {
    TaskEntry* r = row(id);
    if (!r || !r->simulator) return;
    // The handle leaves the row first, so the row no longer offers it to edits, but it stays alive
    // here because the final status is read from it after the stop.
    sim::SimHandle handle = std::move(*r->simulator);
    r->simulator.reset();
    sim::stop(handle);
    if (r->publisher) r->publisher->abort();
    r->publisher.reset();
    model::SimStatus status = simulator_status(handle);
    shared_->publish([&](shared::EngineState& s) {
        if (auto* c = s.connection(id)) c->state = conn::ConnState{conn::ConnState::Disconnected{}};
        auto it = std::find_if(s.simulators.begin(), s.simulators.end(),
                               [&](const model::SimStatus& x) { return x.connection_id == id; });
        // Unlike put_status, this only replaces: a status entry that is already gone is not
        // brought back by a stop.
        if (it != s.simulators.end()) *it = std::move(status);
        remove_notices(s.notices, id);
    });
}

namespace {

// The common path of the page's edits. `edit` runs under the simulator's mutex and answers whether
// it changed the device; the change signal and the status come after the lock is released. The
// status is published even when nothing changed, while a connection without a running simulator is
// ignored.
template <class Edit>
void edit_simulator(TaskEntry* r, shared::Shared& shared, Edit edit) {
    if (!r || !r->simulator) return;
    sim::SimShared& sim = *r->simulator->shared;
    bool changed = false;
    {
        std::lock_guard lock(sim.mutex);
        changed = edit(sim.device);
    }
    if (changed) sim.raise_change();
    model::SimStatus status = simulator_status(*r->simulator);
    shared.publish([&](shared::EngineState& s) { put_status(s, std::move(status)); });
}

}  // namespace

void Engine::sim_set_value(const std::string& id, std::uint64_t index, double value) {
    edit_simulator(row(id), *shared_, [&](sim::device::SimDevice& d) { return d.set_value(index, value); });
}

void Engine::sim_set_generator(const std::string& id, std::uint64_t index, sim::device::Generator generator) {
    edit_simulator(row(id), *shared_, [&](sim::device::SimDevice& d) { return d.set_generator(index, generator); });
}

// The faults are replaced as a whole and always reported as a change, even if the new ones equal
// the old.
void Engine::sim_set_faults(const std::string& id, sim::device::Faults faults) {
    edit_simulator(row(id), *shared_, [&](sim::device::SimDevice& d) {
        d.faults = faults;
        return true;
    });
}

}  // namespace mb_engine::engine
