// The standard work of a loop turn on a link.
#include <mb_engine/conn.hpp>

#include <mb_engine/scanner.hpp>

#include <hvx_core/log.hpp>

namespace mb_engine::conn {
namespace {

// Exchanges are not carried out by this engine yet: a due device is only scheduled again, so that
// the loop keeps its timing without polling anything.
asio::awaitable<void> schedule_only(Conn& c, std::size_t device, std::uint8_t) {
    auto& d = c.devices[device];
    d.next_due = Clock::now() + d.interval;
    co_return;
}

asio::awaitable<void> drop_job(Conn& c, Job) {
    HVX_DEBUG("mb_engine::conn", "job dropped: exchanges are not available", {"connection", c.id});
    co_return;
}

asio::awaitable<void> end_scan_at_once(Conn& c) {
    scanner::end_scan(c);
    co_return;
}

}  // namespace

std::shared_ptr<const Work> Work::standard() {
    static const auto work = std::make_shared<const Work>(Work{schedule_only, drop_job, end_scan_at_once});
    return work;
}

}  // namespace mb_engine::conn
