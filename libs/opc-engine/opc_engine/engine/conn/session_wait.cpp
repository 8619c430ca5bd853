/*
 * Loops over the connection's watched session slot until it holds a session or shows that none
 * will come, and returns the session or an error saying why.
 */
#include <opc_engine/engine/conn/session_wait.hpp>

#include <hvx_core/async_wait.hpp>

#include <fmt/format.h>

namespace opc_engine::engine::conn {

asio::awaitable<SessionLookup> wait_for_session(const shared::Shared& shared,
                                                hvx_core::WatchReceiver<SessionSlot>& session, ConnId conn) {
    for (;;) {
        // Works on a copy of the slot, so the state judged below cannot change midway. A session
        // wins over both closed checks.
        const SessionSlot slot = session.borrow();
        if (slot.session) co_return slot.session;
        if (slot.closed) {
            auto recorded = shared.read([&](const shared::State& s) -> std::optional<shared::EngineError> {
                const auto* r = s.connection(conn);
                return r ? r->error : std::nullopt;
            });
            if (recorded) co_return std::unexpected(std::move(*recorded));
            co_return std::unexpected(
                shared::EngineError{fmt::format("the connection {} ended before it was ready", text(conn)), std::nullopt});
        }
        if (session.closed())
            co_return std::unexpected(shared::EngineError{fmt::format("the connection {} is closed", text(conn)), std::nullopt});
        // No timeout is given. Any wake other than cancellation just leads to another look at the
        // slot.
        const auto wake = co_await hvx_core::async::wait_ready(session, std::nullopt);
        if (wake == hvx_core::async::Wake::Cancelled)
            co_return std::unexpected(shared::EngineError{fmt::format("the connection {} ended", text(conn)), std::nullopt});
    }
}

}  // namespace opc_engine::engine::conn
