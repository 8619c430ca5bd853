#include <opc_engine/engine/shared.hpp>

#include <hvx_core/log.hpp>

#include <algorithm>

namespace opc_engine::engine::shared {
namespace {

constexpr const char* log_target = "opc_engine::engine::shared";

// Makes room for one more result: drops the oldest entry the window has taken. Ids whose entry is
// gone already are dropped from the order on the way.
void make_room(State& s) {
    if (s.results_order.size() < result_bound) return;
    for (auto at = s.results_order.begin(); at != s.results_order.end(); ++at) {
        const auto found = s.results.find(*at);
        if (found != s.results.end() && !found->second.taken) continue;
        if (found != s.results.end()) s.results.erase(found);
        s.results_order.erase(at);
        return;
    }
    // Every stored result still waits for the window: keep them all.
}

}  // namespace

ConnRecord* State::connection(ConnId id) {
    const auto at = std::find_if(connections.begin(), connections.end(), [&](const ConnRecord& r) { return r.conn == id; });
    return at == connections.end() ? nullptr : &*at;
}

const ConnRecord* State::connection(ConnId id) const {
    const auto at = std::find_if(connections.begin(), connections.end(), [&](const ConnRecord& r) { return r.conn == id; });
    return at == connections.end() ? nullptr : &*at;
}

Shared::Shared() { state_.results.reserve(result_bound); }

void Shared::put_result(RequestId request, ConnId conn, Outcome outcome) {
    write([&](State& s, std::uint64_t) {
        const auto stored_at = Clock::now();
        const auto stored_wall = WallTime::now();
        if (s.results.contains(request)) {
            // A second answer replaces the first and counts as the newest.
            std::erase(s.results_order, request);
        } else {
            make_room(s);
        }
        s.results_order.push_back(request);
        s.results.insert_or_assign(request, ResultEntry{std::move(outcome), conn, stored_at, stored_wall, false});
    });
}

void Shared::put_error(std::optional<ConnId> conn, std::string text, std::optional<std::uint32_t> status) {
    HVX_WARN(log_target, "engine error", {"conn", conn ? opc_engine::text(*conn) : std::string()}, {"error", text});
    write([&](State& s, std::uint64_t) {
        if (s.errors.size() >= error_bound) s.errors.pop_front();
        s.errors.push_back(ErrorEntry{std::move(text), status, conn, Clock::now(), WallTime::now()});
    });
}

std::optional<ResultEntry> Shared::take_result(RequestId request) {
    // Taking changes nothing the window shows, only what may make room later: no version step and
    // no repaint for it.
    std::unique_lock lock(lock_);
    const auto found = state_.results.find(request);
    if (found == state_.results.end()) return std::nullopt;
    found->second.taken = true;
    return found->second;
}

void Shared::mark_taken(std::span<const RequestId> requests) {
    if (requests.empty()) return;
    std::unique_lock lock(lock_);
    for (const RequestId request : requests)
        if (const auto found = state_.results.find(request); found != state_.results.end()) found->second.taken = true;
}

}  // namespace opc_engine::engine::shared
