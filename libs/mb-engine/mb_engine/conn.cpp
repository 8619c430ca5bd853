// The connection task's loop. Each turn drains the commands, then does one unit of work: with a
// link, the oldest queued job, else a scan probe, else the poll cycle of the next due device; without
// one, a connection attempt when something asks for it. Otherwise it waits for a command or the
// next deadline. The order gives the priorities: a user's request goes before scan probes, and scan
// probes before polling.
#include <mb_engine/conn.hpp>

#include <mb_engine/scanner.hpp>
#include <mb_engine/write_log.hpp>

#include <hvx_core/log.hpp>
#include <hvx_core/panic.hpp>
#include <hvx_core/task_waiter.hpp>

#include <algorithm>

namespace mb_engine::conn {
namespace {

constexpr const char* log_target = "mb_engine::conn";

// The first device, in cyclic order from the cursor, that is enabled, has read blocks and is due.
std::optional<std::size_t> next_due_device(const Conn& c, Instant now) {
    const std::size_t n = c.devices.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (c.poll_cursor + k) % n;
        const auto& d = c.devices[i];
        if (d.enabled && !d.blocks.empty() && d.next_due <= now) return i;
    }
    return std::nullopt;
}

std::optional<Instant> wait_deadline(const Conn& c) {
    if (!c.poll_enabled) return std::nullopt;
    if (!c.link) return c.want_connected ? c.retry_at : std::nullopt;
    std::optional<Instant> earliest;
    for (const auto& d : c.devices)
        if (d.enabled && !d.blocks.empty() && (!earliest || d.next_due < *earliest)) earliest = d.next_due;
    return earliest;
}

asio::awaitable<transport::OpenResult> open_link(Conn& c) {
    if (const auto* dialer = std::get_if<std::shared_ptr<transport::Dialer>>(c.env.get()); dialer && *dialer)
        co_return co_await (*dialer)->dial(c.id, c.transport);
    transport::Env env;
    if (const auto* e = std::get_if<transport::Env>(c.env.get())) env = *e;
    co_return co_await transport::open_transport(c.id, c.transport, std::move(env), c.timing.connect_timeout);
}

asio::awaitable<void> attempt_connect(Conn& c) {
    c.connect_now = false;
    set_state(c, ConnState{ConnState::Connecting{}});
    transport::OpenResult opened = co_await open_link(c);
    if (c.aborted()) co_return;  // the opened stream, if any, closes here
    const Instant now = Clock::now();
    if (opened) {
        c.link.emplace(c.params, std::move(*opened), now);
        c.attempts = 0;
        c.retry_at.reset();
        for (auto& d : c.devices) d.next_due = now;  // every device is polled at once
        c.retry_enabled = true;
        set_state(c, ConnState{ConnState::Connected{}});
        co_return;
    }
    transport::OpenError error = std::move(opened.error());
    if (c.retry_enabled) {
        ++c.attempts;
        c.retry_at = now + backoff(c.attempts, c.timing.retry_unit);
    } else {
        // A first attempt that fails is not repeated until the user connects again.
        c.want_connected = false;
        c.retry_at.reset();
    }
    fail_pending(c, "not connected: " + error.message);
    set_state(c, ConnState{ConnState::Failed{std::move(error.message), std::move(error.hint), shared::engine_now_us()}});
}

// One unit of work on the link; false when there was nothing to do.
asio::awaitable<bool> work_on_link(Conn& c) {
    if (!c.jobs.empty()) {
        Job job = std::move(c.jobs.front());
        c.jobs.pop_front();
        if (const auto* poll = std::get_if<Job::PollDevice>(&job.value)) {
            if (poll->device < c.devices.size()) co_await c.work->poll_cycle(c, poll->device, purpose::requested);
        } else {
            co_await c.work->run_job(c, std::move(job));
        }
        co_return true;
    }
    if (c.scan.running) {
        co_await c.work->scan_step(c);
        co_return true;
    }
    if (c.poll_enabled) {
        if (auto d = next_due_device(c, Clock::now())) {
            c.poll_cursor = *d + 1;
            co_await c.work->poll_cycle(c, *d, purpose::poll);
            co_return true;
        }
    }
    co_return false;
}

// One step without a link; false when the task should wait.
asio::awaitable<bool> work_without_link(Conn& c) {
    const bool pending = !c.jobs.empty() || c.scan.running;
    if (!c.want_connected) {
        if (pending) fail_pending(c, "not connected");
        co_return false;
    }
    const bool retry_due = c.poll_enabled && (!c.retry_at || *c.retry_at <= Clock::now());
    if (!pending && !c.connect_now && !retry_due) co_return false;
    co_await attempt_connect(c);
    co_return true;
}

}  // namespace

std::chrono::milliseconds poll_interval(std::uint32_t ms) {
    return std::max(std::chrono::milliseconds(ms), min_poll_interval);
}

Clock::duration backoff(std::uint32_t attempts, std::chrono::milliseconds unit) {
    const std::uint32_t exponent = std::min<std::uint32_t>(attempts > 0 ? attempts - 1 : 0, 5);
    return unit * std::min<std::uint32_t>(1u << exponent, 30);
}

std::uint16_t block_cap(std::uint16_t connection_max, std::uint16_t map_max) {
    return std::clamp<std::uint16_t>(std::min(connection_max, map_max), 1, mb_core::pdu::max_read_registers);
}

Link::Link(transport::LinkParams p, std::unique_ptr<transport::Stream> s, Instant opened)
    : last_activity(opened), params(std::move(p)), stream(std::move(s)) {
    rx.reserve(max_tcp_frame);
}

asio::awaitable<transport::ReadResult> Link::receive(std::size_t at_most) {
    HVX_ASSERT(at_most > 0);  // an empty read would look like the end of the stream
    const std::size_t before = rx.size();
    rx.resize(before + at_most);
    transport::ReadResult got = co_await stream->read_some(std::span(rx).subspan(before));
    rx.resize(before + got.bytes);
    co_return got;
}

void TaskControl::stop() {
    if (conn && conn->link && conn->link->stream) conn->link->stream->close();
    abort.abort();
}

asio::awaitable<void> run(Conn c) {
    co_await asio::this_coro::throw_if_cancelled(false);
    // The supervisor reaches the record through its control block while the task runs.
    struct Attach {
        Conn& c;
        explicit Attach(Conn& conn) : c(conn) {
            if (c.control) c.control->conn = &c;
        }
        ~Attach() {
            if (c.control) c.control->conn = nullptr;
        }
    } attach{c};
    hvx_core::async::TaskWaiter waiter(co_await asio::this_coro::executor);

    for (;;) {
        drain_commands(c);
        if (c.stop || c.aborted()) break;
        bool worked = false;
        if (c.link) worked = co_await work_on_link(c);
        else worked = co_await work_without_link(c);
        if (c.aborted()) break;
        if (worked) continue;

        const hvx_core::async::Wake wake = co_await waiter.wait(c.commands, wait_deadline(c));
        if (wake == hvx_core::async::Wake::Cancelled || c.aborted()) break;
        if (wake == hvx_core::async::Wake::Ready) {
            auto got = c.commands.try_recv();
            if (got.status == hvx_core::RecvStatus::Disconnected) break;
            if (got) handle_command(c, std::move(*got.value));
        }
    }
    if (c.link && c.link->stream) c.link->stream->close();
    c.link.reset();
    HVX_DEBUG(log_target, "connection task ended", {"connection", c.id});
}

void drain_commands(Conn& c) {
    for (;;) {
        auto got = c.commands.try_recv();
        if (!got) return;
        handle_command(c, std::move(*got.value));
    }
}

void set_state(Conn& c, ConnState state) { shared::set_connection_state(*c.shared, c.id, std::move(state)); }

void fail_pending(Conn& c, const std::string& text) {
    std::deque<Job> jobs;
    jobs.swap(c.jobs);
    for (auto& job : jobs) {
        const model::WriteResult failed{model::WriteResult::Error{text}};
        if (const auto* w = std::get_if<Job::WriteRegister>(&job.value)) {
            complete_write(c, w->request_id, 0, failed);
        } else if (const auto* raw = std::get_if<Job::RawWrite>(&job.value)) {
            complete_write(c, raw->request_id, 0, failed);
        } else if (const auto* blocks = std::get_if<Job::WriteBlocks>(&job.value)) {
            for (std::size_t k = 0; k < blocks->blocks.size(); ++k) complete_write(c, blocks->request_id, k, failed);
        } else if (const auto* read = std::get_if<Job::ReadRequest>(&job.value)) {
            complete_request(c, read->request_id, model::RequestResult{model::RequestResult::Error{text}});
        }
        // A queued poll request is dropped.
    }
    if (c.scan.running) scanner::end_scan(c);
}

void lose_link(Conn& c, const port::LinkError& error) {
    if (c.link && c.link->stream) c.link->stream->close();
    c.link.reset();
    ++c.attempts;
    c.retry_at = Clock::now() + backoff(c.attempts, c.timing.retry_unit);
    set_state(c, ConnState{ConnState::Failed{"connection lost: " + error.text(), std::nullopt, shared::engine_now_us()}});
}

}  // namespace mb_engine::conn
