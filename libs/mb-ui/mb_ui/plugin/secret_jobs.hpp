// A connection's saved SSH secrets removed or copied off the UI thread: the application's secret
// store may block on D-Bus, and it reaches the plug-in only with the first frame, so the worker waits
// on the store's cell for a bounded time and never the UI thread.
#pragma once

#include <mb_ui/plugin/hooks.hpp>

#include <mb_engine/profile.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace mb_ui::plugin {

// The name of the worker thread (kernel names hold 15 bytes).
inline constexpr std::string_view secrets_thread = "mb-secrets";
// Runs each job on one worker thread of that name, one at a time in the order given, so that two jobs
// for one connection's entries never overtake each other; false when the system refuses the thread.
std::function<bool(std::function<void()>)> default_secrets_spawner();

// The plug-in's secrets worker: each job runs on it with how long it may wait for the secret store.
class SecretJobs {
public:
    using Spawner = std::function<bool(std::function<void()> body)>;
    // `spawn` starts a job's body (none: `default_secrets_spawner`); `wait` bounds its wait.
    SecretJobs(Spawner spawn, std::chrono::milliseconds wait)
        : spawn_(spawn ? std::move(spawn) : default_secrets_spawner()), wait_(wait) {}
    // Runs `job` on the worker; false when no worker could be started.
    bool spawn(std::function<void(std::chrono::milliseconds wait)> job) const {
        return spawn_([job = std::move(job), wait = wait_] { job(wait); });
    }

private:
    Spawner spawn_;
    std::chrono::milliseconds wait_;
};

// A Modbus TCP or RTU-over-TCP transport through an SSH tunnel: the connections with saved secrets.
bool has_ssh_tunnel(const mb_engine::TransportProfile& transport);

// Removes the password entry of `id` and, only when that worked, its key passphrase entry. The first
// failure is logged; false when the store did not come within `limit` or a removal failed.
bool remove_ssh_secrets(const SecretCell& cell, const std::string& id, std::chrono::milliseconds limit);
// Copies both entries of `from`, where present, to `to`; false (logged) when anything failed.
bool copy_ssh_secrets(const SecretCell& cell, const std::string& from, const std::string& to,
                      std::chrono::milliseconds limit);

}  // namespace mb_ui::plugin
