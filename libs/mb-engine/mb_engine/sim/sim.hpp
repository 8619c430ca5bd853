// One running bench simulator: the simulated device and its request log behind one mutex, shared
// by the TCP side, the RTU line, the tick task, the publisher and the engine; the handle the engine
// keeps to stop it; and its start. Everything runs on the engine's single-threaded runtime; no task
// holds the mutex across a wait.
#pragma once

#include <mb_engine/chart_values.hpp>
#include <mb_engine/frame_record.hpp>
#include <mb_engine/model.hpp>
#include <mb_engine/profile.hpp>
#include <mb_engine/shared.hpp>
#include <mb_engine/sim/device.hpp>

#include <hvx_core/result.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hvx_core::async {
struct Abort;
}

namespace mb_engine::sim {

using Clock = std::chrono::steady_clock;

// Records kept in a simulator's request log until the publisher takes them.
inline constexpr std::size_t max_log = 5000;
// TCP clients served at once, so that no peer can exhaust the engine's descriptors; a connection
// past the cap takes the place of the longest-idle one.
inline constexpr std::size_t max_tcp_clients = 16;

enum class Side { Rtu, Tcp };

struct ServeOutcome {
    FrameRecord record;
    bool reply = false;                 // the reply frame is in the frame buffer
    std::chrono::nanoseconds delay{0};  // extra wait before the reply (the delay fault)
};

class SimShared {
public:
    SimShared(std::string connection_id, std::function<void()> wake, device::SimDevice device,
              std::uint64_t fault_state);

    const std::string connection_id;
    const std::function<void()> wake;
    const Clock::time_point epoch;
    std::atomic<bool> running{true};
    std::atomic<bool> changed{false};
    // The publisher's pass, set and cleared by the publisher on the runtime's thread. A record
    // logged there brings the shared state up to date at once, once its lock is released: a wake
    // posted to the publisher instead would cost the runtime a turn of its own (and a poll of its
    // sockets) before every pass.
    std::function<void()> publish_now;

    // Guards everything below.
    std::mutex mutex;
    device::SimDevice device;
    std::deque<FrameRecord> log;
    std::optional<std::string> rtu_path;
    std::optional<std::string> tcp_address;
    device::XorShift fault_random;
    std::uint64_t silence_counter = 0;
    std::uint64_t record_counter = 0;
    std::uint64_t request_counter = 0;
    std::uint32_t tcp_clients = 0;  // TCP connections being served

    // Raises the change notice: only the change that raises the flag calls the wake handle.
    void raise_change();

    // For the publisher's waker, which the notice calls under its own lock: true when this thread
    // is logging a record of this simulator, which then calls `publish_now` itself.
    bool defer_wake();

    // Serves one request frame. `pdu` views the frame without unit, header and CRC. The caller owns
    // both buffers (they are emptied first); the reply frame lands in `frame_out`.
    ServeOutcome serve(Side side, std::uint16_t transaction, std::uint8_t unit, std::span<const std::uint8_t> frame,
                       std::span<const std::uint8_t> pdu, std::vector<std::uint8_t>& pdu_out,
                       std::vector<std::uint8_t>& frame_out);
    // Stamps the end, appends to the log (dropping the oldest past max_log), raises the notice; on
    // the runtime's thread the publisher's pass may then run at once (publish_now).
    void log_record(FrameRecord record);
    // Counts and logs a frame that could not be served (too short, CRC mismatch).
    void log_bad_frame(std::span<const std::uint8_t> frame, FrameOutcome outcome);

    std::uint64_t now_us() const;
};

// A simulator's task list. Cancelling aborts every task and empties the list; the last handle
// going away cancels as well.
class TaskList {
public:
    ~TaskList();
    void push(std::shared_ptr<hvx_core::async::Abort> task);
    void cancel();

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<hvx_core::async::Abort>> tasks_;
};

struct SimHandle {
    std::shared_ptr<SimShared> shared;
    std::shared_ptr<TaskList> tasks = std::make_shared<TaskList>();
};

struct StartOptions {
    // Listening on an address other than loopback exposes an unauthenticated, writable Modbus
    // server to the network; only an explicit confirmation allows it.
    bool allow_remote_bind = false;
    std::size_t max_clients = max_tcp_clients;
};

// Starts a simulator on the runtime of `executor` (call it on that runtime's thread): builds the
// device, opens the TCP side (when `tcp_bind` is not blank), then the RTU line (when `rtu`), then
// spawns the tick task. Any failure stops what was started and gives the system's error text.
hvx_core::Result<SimHandle> start(asio::any_io_executor executor, std::string connection_id,
                                  std::shared_ptr<const mb_core::Map> map, std::uint8_t unit, std::string tcp_bind,
                                  bool rtu, LineSettings line, std::function<void()> wake, StartOptions options = {});
hvx_core::Result<SimHandle> start_tcp_only(asio::any_io_executor executor, std::string connection_id,
                                           std::shared_ptr<const mb_core::Map> map, std::uint8_t unit,
                                           std::string tcp_bind, LineSettings line, std::function<void()> wake,
                                           StartOptions options = {});

// The stop signal: cancels the tasks, clears running and the published paths, raises the notice.
void stop(const SimHandle& handle);

// One generator tick at once, then one a second.
asio::awaitable<void> tick_task(std::shared_ptr<SimShared> shared);

// Copies the simulator's changes into the engine's shared state on every change notice: served
// frames into the connection's frame log, register words and chart points into the unit's readings,
// and the status.
asio::awaitable<void> publish_task(std::shared_ptr<shared::Shared> state, std::string connection_id, SimHandle handle,
                                   std::shared_ptr<hvx_core::ChangeNotice> notice);

// What one publisher keeps from pass to pass: per register its word buffer and its chart value,
// decoded again only when the register's words change; the device's banks and map as last seen,
// so that a pass after which nothing in the device changed copies and decodes nothing again.
struct PublishScratch {
    std::vector<std::vector<std::uint16_t>> words;
    std::vector<std::optional<float>> charts;
    model::ChartValues chart_values;
    std::vector<std::uint16_t> banks[4];
    model::MapPtr map;
    std::vector<FrameRecord> taken;  // the frames of a pass
    model::SimStatus status;         // the status published the pass before last, refilled in place
};

// One pass of the publisher.
void publish_pass(shared::Shared& state, const std::string& connection_id, const SimHandle& handle,
                  PublishScratch& scratch);
// The same with only `words` kept between passes: every chart value is decoded again.
void publish_pass(shared::Shared& state, const std::string& connection_id, const SimHandle& handle,
                  std::vector<std::vector<std::uint16_t>>& words);

// Spawns a task whose abort switch the list keeps.
void spawn_task(asio::any_io_executor executor, TaskList& list, const std::string& id, const char* name,
                asio::awaitable<void> task);

}  // namespace mb_engine::sim

namespace mb_engine::engine {

// The simulator's status as the shared state shows it; clears the change flag first.
model::SimStatus simulator_status(const sim::SimHandle& handle);
// The same into `status`, whose lists keep their storage.
void simulator_status(const sim::SimHandle& handle, model::SimStatus& status);

}  // namespace mb_engine::engine
