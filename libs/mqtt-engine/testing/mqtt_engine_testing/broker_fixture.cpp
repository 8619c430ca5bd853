/*
 * Runs a simulated broker on its own thread and drives it over loopback with a blocking client, so
 * that a test reads as a straight sequence of sends and expected packets. The broker object is
 * created, switched and destroyed through run_on, which posts to the runtime thread and waits. On
 * the client side, receive rebuilds one packet from the stream and decodes it, and connect,
 * subscribe and receive_publish build on it. A closed client holds descriptor -1, which its send
 * and receive calls report as failure.
 */
#include <mqtt_engine_testing/broker_fixture.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <stdexcept>

namespace broker_test {
namespace {

// Also true when the peer hung up or the socket failed: poll flags those too, and the read that
// follows reports them.
bool wait_readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

// The wait of `ms` starts anew for each piece, so a slow sender can stretch the whole read beyond
// it.
bool read_exact(int fd, std::uint8_t* out, std::size_t n, int ms) {
    while (n) {
        if (!wait_readable(fd, ms)) return false;
        const ssize_t got = ::read(fd, out, n);
        if (got <= 0) return false;
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

SimConfig RunningBroker::quiet_config() {
    SimConfig config;
    config.sys_interval_ms = 0;
    config.simulated_clients = false;
    return config;
}

RunningBroker::RunningBroker(SimConfig config) {
    // The work guard goes in before the thread starts; without it run() would return at once for
    // want of work, and run_on would wait forever.
    work_.emplace(context_.get_executor());
    thread_ = std::thread([this] { context_.run(); });
    std::string error;
    // Capturing by reference is sound because run_on returns only after the lambda has finished,
    // so `config` and `error` are still alive.
    run_on([&] {
        auto started = mqtt_engine::sim::start(std::make_shared<const SimConfig>(std::move(config)), context_.get_executor());
        if (!started) {
            error = started.error();
            return;
        }
        sim_ = std::move(*started);
        port_ = sim_->port();
    });
    // A throwing constructor gets no destructor call, so the thread is joined here; destroying a
    // joinable std::thread would end the process.
    if (!sim_) {
        work_.reset();
        context_.stop();
        thread_.join();
        throw std::runtime_error("the simulator did not start: " + error);
    }
}

RunningBroker::~RunningBroker() {
    // The simulator goes first, on its own runtime thread, while the context still runs; only then
    // may the loop stop.
    run_on([this] { sim_.reset(); });
    work_.reset();
    context_.stop();
    thread_.join();
}

mqtt_engine::sim::SimShared& RunningBroker::shared() const {
    return *static_cast<mqtt_engine::sim::Simulator&>(*sim_).shared();
}

// Never call this from the runtime thread: the context has a single thread, which would wait for a
// task that only it can run.
void RunningBroker::run_on(std::function<void()> f) {
    std::promise<void> done;
    asio::post(context_, [&] {
        f();
        done.set_value();
    });
    done.get_future().wait();
}

void RunningBroker::fault(mqtt_engine::sim::SimFault id, bool on) {
    run_on([&] { sim_->set_fault(id, on); });
}

TestClient::TestClient(std::uint16_t port, Version v, int receive_buffer) : version(v) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before connect, because TCP settles the window scale in the handshake.
    if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) close();
    int one = 1;
    if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TestClient::~TestClient() { close(); }

void TestClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TestClient::abort() {
    if (fd_ < 0) return;
    // Lingering for zero seconds makes close drop unsent data and send a reset instead of the
    // normal FIN.
    const linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close();
}

// False covers both a packet the codec refuses to encode and a socket that fails.
bool TestClient::send(const Packet& packet) {
    auto bytes = encode_packet(packet, version);
    return bytes && send_bytes(*bytes);
}

bool TestClient::send_bytes(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test process. A short write continues from `done`.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<Packet> TestClient::receive(int ms) {
    if (fd_ < 0) return std::nullopt;
    std::vector<std::uint8_t> p(1);
    if (!read_exact(fd_, p.data(), 1, ms)) return std::nullopt;
    std::size_t remaining = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b = 0;
        if (!read_exact(fd_, &b, 1, ms)) return std::nullopt;
        p.push_back(b);
        // Each length byte carries seven bits, lowest group first: 0xC1 0x02 gives 65 + (2 << 7) =
        // 321. The bytes also stay in `p`, since the decoder is given the whole packet.
        remaining |= static_cast<std::size_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) break;
    }
    const std::size_t header = p.size();
    p.resize(header + remaining);
    if (remaining && !read_exact(fd_, p.data() + header, remaining, ms)) return std::nullopt;
    auto decoded = decode_packet(p, {std::nullopt, version, false});
    // Silence or a closed stream yields nullopt, but bytes the codec rejects throw, so that a
    // malformed packet cannot pass for a missing one.
    if (!decoded) throw std::runtime_error("undecodable packet from the broker: " + decoded.error().fmt());
    return std::move(decoded->packet);
}

// Packets of other types are dropped on the way, and each one restarts the wait of `ms`.
std::optional<Publish> TestClient::receive_publish(int ms) {
    for (;;) {
        auto p = receive(ms);
        if (!p) return std::nullopt;
        if (auto* pub = std::get_if<Publish>(&*p)) return std::move(*pub);
    }
}

// Reads and discards until the stream ends; a reset counts as closed too. The limit applies to the
// silence between bytes, not to the whole call.
bool TestClient::closed_within(int ms) {
    for (;;) {
        if (fd_ < 0) return true;
        if (!wait_readable(fd_, ms)) return false;
        std::uint8_t b = 0;
        const ssize_t n = ::read(fd_, &b, 1);
        if (n <= 0) return true;
    }
}

std::optional<ConnAck> TestClient::connect(Connect c) {
    c.version = version;
    if (!send(c)) return std::nullopt;
    auto p = receive();
    if (!p) return std::nullopt;
    if (auto* ack = std::get_if<ConnAck>(&*p)) return *ack;
    return std::nullopt;
}

// The very next packet must be the SUBACK: a PUBLISH that arrives first gives false and is lost.
// The reason codes are not looked at.
bool TestClient::subscribe(std::uint16_t pid, std::vector<SubscribeFilter> filters, Properties props) {
    if (!send(Subscribe{pid, std::move(props), std::move(filters)})) return false;
    auto p = receive();
    return p && std::holds_alternative<SubAck>(*p);
}

// Does not wait for an acknowledgement; above QoS 0 the caller receives it as the next packets.
bool TestClient::publish(Publish p) { return send(p); }

Connect make_connect(std::string id, Version version, bool clean) {
    Connect c;
    c.version = version;
    c.client_id = std::move(id);
    c.clean_start = clean;
    c.keep_alive = 60;
    return c;
}

SubscribeFilter filter(std::string text, std::uint8_t qos, bool no_local, bool rap, std::uint8_t retain_handling) {
    return {std::move(text), {static_cast<QoS>(qos), no_local, rap, retain_handling}};
}

Publish message(std::string topic, std::string_view payload, std::uint8_t qos, std::uint16_t pid, bool retain) {
    Publish p;
    p.topic = std::move(topic);
    p.payload.assign(payload.begin(), payload.end());
    p.qos = static_cast<QoS>(qos);
    p.pid = pid;
    p.retain = retain;
    return p;
}

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

bool eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Keeps the order of the properties; one PUBLISH may carry several identifiers when subscriptions
// overlap.
std::vector<std::uint32_t> subscription_ids(const Properties& props) {
    std::vector<std::uint32_t> out;
    for (const auto& p : props)
        if (auto* id = p.get_if<SubscriptionIdentifier>()) out.push_back(id->value);
    return out;
}

}  // namespace broker_test
