// The connection's command handler. It runs inside the connection task, between exchanges, so
// commands take effect in the order they were sent and never in the middle of an exchange. It only
// changes flags, device settings and the job queue; the loop acts on them at its next turn.
#include <mb_engine/conn.hpp>

#include <mb_engine/scanner.hpp>
#include <mb_engine/write_path.hpp>

#include <algorithm>

namespace mb_engine::conn {
namespace {

using engine::ConnCommand;

struct Handler {
    Conn& c;

    void operator()(ConnCommand::Connect) const {
        // A link that opened and is still wanted is held, or redialled with the back-off after a
        // loss: the connect only hurries the next attempt. Any other connect starts afresh, and
        // its first attempt is not repeated when it fails.
        const bool reconnecting = c.want_connected && c.retry_enabled;
        if (!reconnecting) c.retry_enabled = false;
        c.want_connected = true;
        c.connect_now = true;
        c.retry_at.reset();
    }

    void operator()(ConnCommand::Disconnect) const {
        c.want_connected = false;
        if (c.link && c.link->stream) c.link->stream->close();
        c.link.reset();
        fail_pending(c, "disconnected");
        set_state(c, ConnState{ConnState::Disconnected{}});
    }

    void operator()(ConnCommand::SetPolling on) const {
        c.poll_enabled = on.on;
        if (on.on) {
            // Devices in back-off keep their retry time.
            const Instant now = Clock::now();
            for (auto& d : c.devices)
                if (d.timeouts == 0) d.next_due = std::min(d.next_due, now);
        }
        c.shared->publish([&](shared::EngineState& s) {
            if (auto* m = s.connection(c.id)) m->polling = on.on;
        });
    }

    void operator()(ConnCommand::SetUnitEnabled cmd) const {
        if (!cmd.enabled)
            std::erase_if(c.stats.unit_cycle_us, [&](const stats::UnitCycle& u) { return u.unit == cmd.unit; });
        const Instant now = Clock::now();
        for (std::size_t i = 0; i < c.devices.size(); ++i) {
            auto& d = c.devices[i];
            if (d.unit != cmd.unit) continue;
            d.enabled = cmd.enabled;
            d.next_due = now;
            d.timeouts = 0;
            c.shared->publish([&](shared::EngineState& s) {
                auto* m = s.connection(c.id);
                if (!m || i >= m->units.size()) return;
                m->units[i].enabled = cmd.enabled;
                m->units[i].status = cmd.enabled ? model::UnitStatus{model::UnitStatus::NotPolled{}}
                                                 : model::UnitStatus{model::UnitStatus::Disabled{}};
            });
        }
    }

    void operator()(ConnCommand::SetUnitInterval cmd) const {
        const auto interval = poll_interval(cmd.interval_ms);
        const Instant now = Clock::now();
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < c.devices.size(); ++i) {
            auto& d = c.devices[i];
            if (d.unit != cmd.unit) continue;
            d.interval = interval;
            d.next_due = std::min(d.next_due, now + interval);
            changed.push_back(i);
        }
        if (changed.empty()) return;
        // The views show the interval as sent, even when polling runs at the floor.
        c.shared->publish([&](shared::EngineState& s) {
            auto* m = s.connection(c.id);
            if (!m) return;
            for (std::size_t i : changed)
                if (i < m->units.size()) m->units[i].interval_ms = cmd.interval_ms;
            for (auto& device : m->profile.devices) {
                if (device.unit != cmd.unit) continue;
                device.interval_ms = cmd.interval_ms;
                break;
            }
        });
    }

    void operator()(ConnCommand::PollNow cmd) const {
        for (std::size_t i = 0; i < c.devices.size(); ++i) {
            if (c.devices[i].unit != cmd.unit) continue;
            c.want_connected = true;
            c.jobs.push_back(Job{Job::PollDevice{i}});
            return;
        }
    }

    void operator()(ConnCommand::Write cmd) const { accept_write(c, std::move(cmd)); }
    void operator()(ConnCommand::BlockWrite cmd) const { accept_block_write(c, std::move(cmd)); }
    void operator()(ConnCommand::Request cmd) const { accept_request(c, std::move(cmd)); }

    void operator()(ConnCommand::StartScan cmd) const { scanner::start(c, std::move(cmd.request)); }

    void operator()(ConnCommand::StopScan) const {
        if (c.scan.running) scanner::end_scan(c);
    }

    void operator()(ConnCommand::MapChanged cmd) const {
        // g++ 12 at -O3 takes the loaded map's pointer for one that may be read uninitialised, though
        // it is read only when the load succeeded (a false positive, GCC bug 80635).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        const model::MapPtr map = cmd.map ? *cmd.map : nullptr;
#pragma GCC diagnostic pop
        const Instant now = Clock::now();
        for (std::size_t i = 0; i < c.device_profiles.size() && i < c.devices.size(); ++i) {
            if (c.device_profiles[i].map_file != cmd.file) continue;
            DevicePoll::plan(c.devices[i], map, c.max_per_read);
            c.devices[i].next_due = now;
        }
    }

    void operator()(ConnCommand::Shutdown) const { c.stop = true; }
};

}  // namespace

void handle_command(Conn& c, engine::ConnCommand command) { std::visit(Handler{c}, std::move(command.value)); }

}  // namespace mb_engine::conn
