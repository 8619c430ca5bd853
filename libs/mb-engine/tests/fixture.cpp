#include "fixture.hpp"

#include <mb_core/map.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>
#include <thread>

namespace mb_engine_test {

using mb_engine::conn::ConnState;

// Checks the condition about every millisecond and returns false once the limit has passed. With a
// limit of zero the condition is not evaluated at all.
bool wait_for(const mb_engine::shared::Shared& shared,
              const std::function<bool(const mb_engine::shared::EngineState&)>& done, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (shared.read([&](const mb_engine::shared::EngineState& s) { return done(s); })) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

std::optional<ConnState> state_of(const mb_engine::shared::Shared& shared, const std::string& id) {
    // The return type is spelled out because the two returns differ in type; an unknown id gives
    // nullopt.
    return shared.read([&](const mb_engine::shared::EngineState& s) -> std::optional<ConnState> {
        if (const auto* c = s.connection(id)) return c->state;
        return std::nullopt;
    });
}

bool is_connected(const ConnState& s) { return std::holds_alternative<ConnState::Connected>(s.value); }
bool is_failed(const ConnState& s) { return std::holds_alternative<ConnState::Failed>(s.value); }

// Attempts are numbered from 1 in call order. Each takes one script entry: an error fails the
// attempt, while nullopt or an exhausted script lets it connect. The entry is taken before any
// hold, so answers scripted during a hold apply to later attempts.
asio::awaitable<mb_engine::transport::OpenResult> PairDialer::dial(std::string_view, const mb_engine::TransportProfile&) {
    std::optional<mb_engine::transport::OpenError> answer;
    std::size_t number = 0;
    {
        std::lock_guard lock(mutex_);
        times_.push_back(Clock::now());
        number = times_.size();
        if (!script_.empty()) {
            answer = std::move(script_.front());
            script_.pop_front();
        }
    }
    // Locks only for the comparison, so the mutex is never kept across a co_await and release()
    // can get in.
    const auto held = [&] {
        std::lock_guard lock(mutex_);
        return held_ == number;
    };
    while (held()) {
        asio::steady_timer t(co_await asio::this_coro::executor, 1ms);
        co_await t.async_wait(hvx_core::async::nothrow);
    }
    if (answer) co_return std::unexpected(std::move(*answer));
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0)
        co_return std::unexpected(mb_engine::transport::OpenError{"socketpair failed", {}});
    {
        std::lock_guard lock(mutex_);
        // The test's end stays here and the engine's end goes into the stream; the other helpers
        // act on the newest pair only.
        peers_.push_back(fds[1]);
    }
    co_return mb_engine::transport::descriptor_stream(co_await asio::this_coro::executor, fds[0]);
}

void PairDialer::script(std::vector<std::optional<mb_engine::transport::OpenError>> answers) {
    std::lock_guard lock(mutex_);
    for (auto& a : answers) script_.push_back(std::move(a));
}

std::size_t PairDialer::attempts() const {
    std::lock_guard lock(mutex_);
    return times_.size();
}

std::vector<Clock::time_point> PairDialer::attempt_times() const {
    std::lock_guard lock(mutex_);
    return times_;
}

// Stalls one attempt: hold(2) lets the first dial through and keeps the second waiting until
// release() or a hold on another number.
void PairDialer::hold(std::size_t number) {
    std::lock_guard lock(mutex_);
    held_ = number;
}

void PairDialer::release() {
    std::lock_guard lock(mutex_);
    held_.reset();
}

void PairDialer::close_peer() {
    std::lock_guard lock(mutex_);
    if (!peers_.empty() && peers_.back() >= 0) {
        ::close(peers_.back());
        // The -1 marks the descriptor as closed, so later calls skip it instead of touching a
        // reused number.
        peers_.back() = -1;
    }
}

// Readable with zero bytes means the other end has closed. A waiting byte is consumed and gives
// false, so fetch expected data with receive() first.
bool PairDialer::engine_end_closed() {
    std::lock_guard lock(mutex_);
    if (peers_.empty() || peers_.back() < 0) return false;
    pollfd p{peers_.back(), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char byte;
    return ::recv(peers_.back(), &byte, 1, MSG_DONTWAIT) == 0;
}

std::vector<std::uint8_t> PairDialer::receive(std::chrono::milliseconds limit) {
    int peer = -1;
    {
        std::lock_guard lock(mutex_);
        if (!peers_.empty()) peer = peers_.back();
    }
    // The wait below runs without the mutex, so dialling is not blocked for the whole limit.
    std::vector<std::uint8_t> bytes;
    if (peer < 0) return bytes;
    pollfd p{peer, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return bytes;
    std::uint8_t buffer[512];
    const ssize_t n = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) bytes.assign(buffer, buffer + n);
    return bytes;
}

void PairDialer::answer(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    if (!peers_.empty() && peers_.back() >= 0) ::send(peers_.back(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// The callbacks capture this object, so it must outlive the returned work. real_jobs is read here,
// and changing it afterwards has no effect on work already built.
std::shared_ptr<const mb_engine::conn::Work> FakeWork::work() {
    auto w = std::make_shared<mb_engine::conn::Work>();
    w->poll_cycle = [this](mb_engine::conn::Conn& c, std::size_t device, std::uint8_t purpose) -> asio::awaitable<void> {
        {
            std::lock_guard lock(mutex);
            polls.push_back({device, purpose, c.devices[device].interval, c.link->params});
        }
        if (on_poll) co_await on_poll(c);
        // on_poll may have changed the device list, hence the new bounds check. The interval
        // counts from the end of the poll.
        if (device < c.devices.size()) c.devices[device].next_due = Clock::now() + c.devices[device].interval;
    };
    if (real_jobs) w->run_job = mb_engine::conn::Work::standard()->run_job;
    else w->run_job = [](mb_engine::conn::Conn&, mb_engine::conn::Job) -> asio::awaitable<void> { co_return; };
    w->scan_step = [this](mb_engine::conn::Conn&) -> asio::awaitable<void> {
        ++scan_steps;
        // A probe that takes a while and finds nothing; the scan keeps running.
        asio::steady_timer t(co_await asio::this_coro::executor, 2ms);
        co_await t.async_wait(hvx_core::async::nothrow);
    };
    return w;
}

std::vector<FakeWork::Poll> FakeWork::taken() {
    std::lock_guard lock(mutex);
    return polls;
}

// Discards whatever bytes are ready; would_block leaves the link up, while another error or an end
// of stream drops it.
asio::awaitable<void> read_or_lose(mb_engine::conn::Conn& c) {
    if (!c.link) co_return;
    std::uint8_t buffer[16];
    std::error_code error;
    const std::size_t n = c.link->stream->read_ready(buffer, error);
    if (error == asio::error::would_block) co_return;
    if (error) mb_engine::conn::lose_link(c, {mb_engine::port::LinkError::Io{error}});
    else if (n == 0) mb_engine::conn::lose_link(c, {mb_engine::port::LinkError::Closed{}});
}

mb_engine::ConnectionProfile tcp_profile(std::string id, std::vector<std::uint8_t> units, std::string map_file) {
    mb_engine::ConnectionProfile p;
    p.id = std::move(id);
    // Copied from p.id because id has already been moved from.
    p.name = p.id;
    p.transport = mb_engine::TransportProfile{mb_engine::TransportProfile::Tcp{"127.0.0.1", 502, std::nullopt}};
    p.interval_ms = 20;
    for (std::uint8_t unit : units)
        p.devices.push_back(mb_engine::DeviceProfile{"unit " + std::to_string(unit), map_file, std::nullopt, true, unit});
    return p;
}

std::string holding_map_json(int count) {
    mb_core::Map map;
    map.title = "test";
    for (int i = 0; i < count; ++i) {
        mb_core::Register r;
        r.address = static_cast<std::uint16_t>(i);
        r.name = "r" + std::to_string(i);
        r.kind = mb_core::RegisterKind::Holding;
        map.registers.push_back(std::move(r));
    }
    return map.to_json().value();
}

}  // namespace mb_engine_test
