/*
 * Opens the bench's listening sockets, both through try_listen, which takes an acceptor from open
 * to listen and stops at the first error. The main listener parses the host, refuses an address
 * that is not loopback and can fall back to a port the system picks. The second listener reuses
 * the port number of an endpoint that is already bound, so it comes after the first.
 */
#include <opc_engine/sim/loopback_listener.hpp>

#include <opc_engine/sim/log_target.hpp>
#include <opc_engine/sim/server_setup.hpp>

#include <hvx_core/log.hpp>

#include <asio/error.hpp>

#include <fmt/format.h>

#include <cerrno>


namespace opc_engine::sim {

namespace {

// Each step runs only while ec is clear, so a null result leaves the first error in ec. open
// overwrites ec, so the error of an earlier attempt does not carry over.
std::shared_ptr<asio::ip::tcp::acceptor> try_listen(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint,
                                                    std::error_code& ec) {
    auto acceptor = std::make_shared<asio::ip::tcp::acceptor>(io);
    if (acceptor->open(endpoint.protocol(), ec); !ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return nullptr;
    return acceptor;
}

}  // namespace

bool port_refused(const std::error_code& error) {
    // Asio reports the operating system's errors in a system category of its own, which does not map
    // them to the standard conditions: compare the numbers of the operating system's categories.
    const auto& category = error.category();
    if (category != asio::error::get_system_category() && category != std::system_category() &&
        category != std::generic_category())
        return false;
    return error.value() == EADDRINUSE || error.value() == EACCES;
}

hvx_core::Result<std::shared_ptr<asio::ip::tcp::acceptor>> listen_on_loopback(asio::io_context& io, const std::string& host,
                                                                             std::uint16_t port, bool any_port_when_taken) {
    std::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) return hvx_core::fail(start_error(fmt::format("{} is not an address", host)));
    // is_loopback takes all of 127.x.x.x and ::1. A name such as "localhost" has already failed
    // above, since make_address resolves nothing.
    if (!address.is_loopback()) return hvx_core::fail(start_error("the bench server listens on loopback only"));
    if (auto acceptor = try_listen(io, {address, port}, ec)) return acceptor;
    // A request for port 0 is not retried, as the system had the choice already. With port 4840 in
    // use, the first attempt ends in EADDRINUSE and the second binds port 0.
    if (any_port_when_taken && port != 0 && port_refused(ec)) {
        HVX_WARN(log_target, "the bench port is taken; using any free port", {"port", port}, {"error", ec.message()});
        if (auto acceptor = try_listen(io, {address, 0}, ec)) return acceptor;
        port = 0;
    }
    return hvx_core::fail(io_error("binding the listening socket", ec.message()));
}

std::shared_ptr<asio::ip::tcp::acceptor> listen_on_other_loopback(asio::io_context& io, const asio::ip::tcp::endpoint& bound) {
    asio::ip::address other;
    if (bound.address().is_v4() && bound.address().to_v4().to_bytes()[0] == 127) other = asio::ip::address_v6::loopback();
    else if (bound.address().is_v6() && bound.address().to_v6().is_loopback()) other = asio::ip::address_v4::loopback();
    else return nullptr;
    std::error_code ec;
    auto acceptor = try_listen(io, {other, bound.port()}, ec);
    if (!acceptor) HVX_DEBUG(log_target, "simulator: no listener on the other loopback family", {"error", ec.message()});
    return acceptor;
}

}  // namespace opc_engine::sim
