// Starting and stopping a bench simulator: the device, the TCP side, the RTU line and the tick.
#include <mb_engine/sim/sides.hpp>

#include <hvx_core/async_wait.hpp>

#include <hvx_core/log.hpp>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>

#include <unistd.h>

namespace mb_engine::sim {
namespace {

constexpr const char* log_target = "mb_engine::sim";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

}  // namespace

TaskList::~TaskList() { cancel(); }

void TaskList::push(std::shared_ptr<hvx_core::async::Abort> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void TaskList::cancel() {
    std::vector<std::shared_ptr<hvx_core::async::Abort>> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(tasks_);
    }
    for (auto& task : taken) task->abort();
}

void spawn_task(asio::any_io_executor executor, TaskList& list, const std::string& id, const char* name,
                asio::awaitable<void> task) {
    auto abort = std::make_shared<hvx_core::async::Abort>();
    asio::co_spawn(executor, std::move(task),
                   asio::bind_cancellation_slot(abort->signal.slot(), [abort, id, name](std::exception_ptr e) {
                       if (!e) return;
                       try {
                           std::rethrow_exception(e);
                       } catch (const std::exception& error) {
                           HVX_ERROR(log_target, "simulator task failed", {"task", name}, {"connection", id},
                                     {"error", error.what()});
                       } catch (...) {
                           HVX_ERROR(log_target, "simulator task failed", {"task", name}, {"connection", id});
                       }
                   }));
    list.push(std::move(abort));
}

hvx_core::Result<SimHandle> start(asio::any_io_executor executor, std::string connection_id,
                                  std::shared_ptr<const mb_core::Map> map, std::uint8_t unit, std::string tcp_bind,
                                  bool rtu, LineSettings line, std::function<void()> wake, StartOptions options) {
    const device::Seeds seeds = device::split_seed(device::start_seed());
    device::SimDevice dev = device::SimDevice::build(std::move(map), unit, seeds.generator, device::local_now());
    SimHandle handle;
    handle.shared = std::make_shared<SimShared>(std::move(connection_id), std::move(wake), std::move(dev), seeds.fault);
    const std::string& id = handle.shared->connection_id;

    // Both sides are opened before either task is spawned: a side that fails leaves nothing of the
    // other bound (a socket moved into a task would stay open until the runtime next ran that task),
    // so that a start without the RTU side can listen on the same address at once.
    std::optional<tcp::Listener> listener;
    const std::string bind = trimmed(tcp_bind);
    if (!bind.empty()) {
        auto opened = tcp::open(executor, bind, options.allow_remote_bind);
        if (!opened) return std::unexpected(opened.error());
        listener.emplace(std::move(*opened));
    }
    std::optional<rtu::Line> pty;
    asio::posix::stream_descriptor master(executor);
    if (rtu) {
        auto opened = rtu::open();
        if (!opened) return std::unexpected(opened.error());
        std::error_code ec;
        master.assign(opened->master, ec);
        if (ec) {
            ::close(opened->master);
            ::close(opened->slave);
            return hvx_core::fail(ec.message());
        }
        pty = std::move(*opened);
    }
    std::optional<std::string> tcp_address;
    if (listener) {
        tcp_address = listener->address;
        spawn_task(executor, *handle.tasks, id, "tcp",
                   tcp::accept_loop(std::move(listener->acceptor), handle.shared, options.max_clients));
    }
    std::optional<std::string> rtu_path;
    if (pty) {
        rtu_path = pty->path;
        spawn_task(executor, *handle.tasks, id, "rtu",
                   rtu::run_line(std::move(master), line.baud, handle.shared, pty->slave));
    }
    spawn_task(executor, *handle.tasks, id, "tick", tick_task(handle.shared));
    {
        std::lock_guard lock(handle.shared->mutex);
        handle.shared->rtu_path = std::move(rtu_path);
        handle.shared->tcp_address = std::move(tcp_address);
    }
    return handle;
}

hvx_core::Result<SimHandle> start_tcp_only(asio::any_io_executor executor, std::string connection_id,
                                           std::shared_ptr<const mb_core::Map> map, std::uint8_t unit,
                                           std::string tcp_bind, LineSettings line, std::function<void()> wake,
                                           StartOptions options) {
    return start(std::move(executor), std::move(connection_id), std::move(map), unit, std::move(tcp_bind), false, line,
                 std::move(wake), options);
}

void stop(const SimHandle& handle) {
    handle.tasks->cancel();
    {
        std::lock_guard lock(handle.shared->mutex);
        handle.shared->running = false;
        handle.shared->rtu_path.reset();
        handle.shared->tcp_address.reset();
    }
    handle.shared->raise_change();
}

asio::awaitable<void> tick_task(std::shared_ptr<SimShared> shared) {
    co_await asio::this_coro::throw_if_cancelled(false);
    asio::steady_timer timer(co_await asio::this_coro::executor);
    Clock::time_point next = Clock::now();
    for (;;) {
        bool changed = false;
        {
            std::lock_guard lock(shared->mutex);
            changed = shared->device.tick(device::local_now());
        }
        if (changed) shared->raise_change();
        next += std::chrono::seconds(1);
        timer.expires_at(next);
        co_await timer.async_wait(hvx_core::async::nothrow);
        const bool stop = co_await hvx_core::async::cancelled();
        if (stop) co_return;
    }
}

}  // namespace mb_engine::sim

namespace mb_engine::engine {

model::SimStatus simulator_status(const sim::SimHandle& handle) {
    model::SimStatus status;
    simulator_status(handle, status);
    return status;
}

void simulator_status(const sim::SimHandle& handle, model::SimStatus& status) {
    sim::SimShared& s = *handle.shared;
    s.changed = false;
    status.connection_id = s.connection_id;
    std::lock_guard lock(s.mutex);
    status.values = s.device.values;
    status.base_values = s.device.base_values;
    status.generators = s.device.generators;
    status.serial_path = s.rtu_path;
    status.tcp_address = s.tcp_address;
    status.faults = s.device.faults;
    status.map = s.device.map;
    status.requests = s.request_counter;
    status.tcp_clients = s.tcp_clients;
    status.running = s.running;
    status.unit = s.device.unit;
}

}  // namespace mb_engine::engine
