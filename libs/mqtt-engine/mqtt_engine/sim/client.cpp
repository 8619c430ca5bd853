/*
 * Opens an MQTT connection and then runs it with three coroutines that share one socket. `connect`
 * performs the TCP connect and the CONNECT/CONNACK exchange inline, and spawns the writer, reader
 * and pinger only after the broker accepted. From then on everything to be sent, whether from
 * `queue`, a protocol reply or a ping, passes as encoded bytes through one channel to the writer.
 * The reader cuts the byte stream into packets, answers the QoS handshakes and passes each PUBLISH
 * to the incoming channel.
 */
#include <mqtt_engine/sim/client.hpp>

#include <mqtt_engine/transport.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>

#include <hvx_core/async_wait.hpp>

#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

namespace mqtt_engine::sim {
namespace {

namespace async = hvx_core::async;
using Bytes = SimClient::Bytes;
using namespace std::chrono_literals;

// Applied separately to the TCP connect and to the wait for CONNACK, so the second wait starts
// with a full 5 s however long the first took.
constexpr auto step_deadline = 5s;
constexpr std::size_t read_chunk = 4096;

// Cancels the socket's operations when `after` passes first; `fired` tells the caller why they ended.
class Watchdog {
public:
    // The flag is shared with the timer's handler because that handler can still run after the
    // watchdog is destroyed.
    Watchdog(const asio::any_io_executor& ex, const std::shared_ptr<asio::ip::tcp::socket>& socket, async::Clock::duration after)
        : timer_(std::make_shared<asio::steady_timer>(ex, after)), fired_(std::make_shared<bool>(false)) {
        // A weak reference, so that a pending timer does not keep the socket alive.
        std::weak_ptr<asio::ip::tcp::socket> weak = socket;
        timer_->async_wait([fired = fired_, weak](std::error_code ec) {
            // Cancelling the timer in the destructor completes the wait with an error, and the
            // socket is then left alone.
            if (ec) return;
            *fired = true;
            if (auto s = weak.lock()) {
                std::error_code ignored;
                s->cancel(ignored);
            }
        });
    }
    ~Watchdog() { timer_->cancel(); }
    bool fired() const { return *fired_; }

private:
    std::shared_ptr<asio::steady_timer> timer_;
    std::shared_ptr<bool> fired_;
};

// The one place that writes once the client is running: each buffer is written out completely
// before the next is taken, so packets from different senders cannot interleave. It ends when the
// channel yields nothing more or a write fails, and shuts down only the sending direction, which
// leaves the reader able to receive.
asio::awaitable<void> writer(std::shared_ptr<asio::ip::tcp::socket> socket, hvx_core::Receiver<Bytes> outgoing) {
    for (;;) {
        auto next = co_await async::receive(outgoing);
        if (!next) break;
        auto [ec, written] = co_await asio::async_write(*socket, asio::buffer(*next.value), async::nothrow);
        (void)written;
        if (ec) break;
    }
    std::error_code ignored;
    socket->shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

// A reply that cannot be encoded is dropped without a report.
void queue_reply(const hvx_core::Sender<Bytes>& outgoing, const mqtt_core::Packet& reply, mqtt_core::Version version) {
    if (auto bytes = mqtt_core::encode_packet(reply, version)) outgoing.send(std::move(*bytes));
}

// False when the packet ends the reader (a DISCONNECT).
bool answer(mqtt_core::Packet packet, mqtt_core::Version version, const hvx_core::Sender<Bytes>& outgoing,
            const hvx_core::Sender<mqtt_core::Publish>& incoming) {
    // The receiving side of QoS 2 is PUBLISH, PUBREC, PUBREL, PUBCOMP; the message is handed on at
    // the PUBLISH, without waiting for the PUBREL. The reply is queued first because the packet id
    // is read from `publish` before it is moved away. Packet types without a branch, such as
    // PUBACK or PINGRESP, are ignored and the reader goes on.
    if (auto* publish = std::get_if<mqtt_core::Publish>(&packet)) {
        if (publish->qos == mqtt_core::QoS::AtLeastOnce) queue_reply(outgoing, mqtt_core::PubAck{{publish->pid, 0, {}}}, version);
        if (publish->qos == mqtt_core::QoS::ExactlyOnce) queue_reply(outgoing, mqtt_core::PubRec{{publish->pid, 0, {}}}, version);
        incoming.send(std::move(*publish));  // dropped when nobody listens
    } else if (const auto* rec = std::get_if<mqtt_core::PubRec>(&packet)) {
        queue_reply(outgoing, mqtt_core::PubRel{{rec->pid, 0, {}}}, version);
    } else if (const auto* rel = std::get_if<mqtt_core::PubRel>(&packet)) {
        queue_reply(outgoing, mqtt_core::PubComp{{rel->pid, 0, {}}}, version);
    } else if (std::holds_alternative<mqtt_core::Disconnect>(packet)) {
        return false;
    }
    return true;
}

// `buffer` may already hold bytes that arrived behind the CONNACK, so whole packets are handled
// before the first read; otherwise they would wait for further data. A frame that is neither
// complete nor merely short, or one that does not decode, ends the reader.
asio::awaitable<void> reader(std::shared_ptr<asio::ip::tcp::socket> socket, Bytes buffer, mqtt_core::Version version,
                             hvx_core::Sender<Bytes> outgoing, hvx_core::Sender<mqtt_core::Publish> incoming) {
    mqtt_core::DecodeOptions options;
    options.version = version;
    for (;;) {
        for (;;) {
            const FrameView frame = frame_at(buffer, client_read_limit);
            if (frame.kind == Framed::Kind::NeedMore) break;
            if (frame.kind != Framed::Kind::Packet) co_return;
            const auto size = static_cast<std::size_t>(frame.size);
            auto decoded = mqtt_core::decode_packet(std::span(buffer).first(size), options);
            if (!decoded) co_return;
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
            if (!answer(std::move(decoded->packet), version, outgoing, incoming)) co_return;
        }
        const std::size_t had = buffer.size();
        // Grows by a full chunk to read into, then trims to what arrived: with 10 bytes held and
        // 100 received, the size goes 10, 4106, 110. On an error the trim removes the unused space
        // as well.
        buffer.resize(had + read_chunk);
        auto [ec, got] = co_await socket->async_read_some(asio::buffer(buffer.data() + had, read_chunk), async::nothrow);
        buffer.resize(had + got);
        if (ec) co_return;
    }
}

// Pings at half the keep-alive, whatever other traffic there is: 60 s gives 60 ms * 500 = 30 s.
// Zero means keep-alive is off in MQTT, so no ping is sent.
asio::awaitable<void> pinger(hvx_core::Sender<Bytes> outgoing, std::uint16_t keep_alive, mqtt_core::Version version) {
    if (keep_alive == 0) co_return;
    for (;;) {
        const bool slept = co_await async::sleep_for(std::chrono::milliseconds(keep_alive) * 500);
        if (!slept) co_return;
        auto bytes = mqtt_core::encode_packet(mqtt_core::PingReq{}, version);
        if (!bytes || !outgoing.send(std::move(*bytes))) co_return;
    }
}

}  // namespace

asio::awaitable<hvx_core::Result<std::unique_ptr<SimClient>>> SimClient::connect(mqtt_core::Connect packet,
                                                                               asio::ip::tcp::endpoint broker) {
    auto ex = co_await asio::this_coro::executor;
    auto socket = std::make_shared<asio::ip::tcp::socket>(ex);
    std::error_code ec;
    socket->open(broker.protocol(), ec);
    if (ec) co_return hvx_core::fail(ec.message());
    {
        // The inner scope cancels the timer as soon as the step is over, so it does not run on
        // into the next one.
        Watchdog watchdog(ex, socket, step_deadline);
        auto [connect_ec] = co_await socket->async_connect(broker, async::nothrow);
        // Checked before the operation's own error, since a socket cancelled by the watchdog would
        // otherwise be reported as an aborted operation instead of a timeout.
        if (watchdog.fired()) co_return hvx_core::fail("deadline has elapsed");
        if (connect_ec) co_return hvx_core::fail(connect_ec.message());
    }
    socket->set_option(asio::ip::tcp::no_delay(true), ec);
    const mqtt_core::Version version = packet.version;
    const std::uint16_t keep_alive = packet.keep_alive;
    auto connect_bytes = mqtt_core::encode_packet(packet, version);
    if (!connect_bytes) co_return hvx_core::fail(connect_bytes.error().fmt());
    {
        auto [write_ec, written] = co_await asio::async_write(*socket, asio::buffer(*connect_bytes), async::nothrow);
        (void)written;
        if (write_ec) co_return hvx_core::fail(write_ec.message());
    }
    Bytes buffer;
    FrameView frame;
    {
        Watchdog watchdog(ex, socket, step_deadline);
        for (;;) {
            frame = frame_at(buffer, connack_limit);
            if (frame.kind == Framed::Kind::Packet) break;
            // A CONNACK over the limit never completes here: the wait runs into the deadline.
            const std::size_t had = buffer.size();
            buffer.resize(had + read_chunk);
            auto [read_ec, got] = co_await socket->async_read_some(asio::buffer(buffer.data() + had, read_chunk), async::nothrow);
            buffer.resize(had + got);
            if (watchdog.fired()) co_return hvx_core::fail("deadline has elapsed");
            if (read_ec == asio::error::eof) co_return hvx_core::fail("closed before CONNACK");
            if (read_ec) co_return hvx_core::fail(read_ec.message());
        }
    }
    mqtt_core::DecodeOptions options;
    options.version = version;
    const auto size = static_cast<std::size_t>(frame.size);
    auto decoded = mqtt_core::decode_packet(std::span(buffer).first(size), options);
    if (!decoded) co_return hvx_core::fail(decoded.error().message);
    const auto* connack = std::get_if<mqtt_core::ConnAck>(&decoded->packet);
    // Both a first packet of another type and a CONNACK with a nonzero code count as a refusal.
    if (!connack || connack->code != 0) co_return hvx_core::fail("refused: " + mqtt_core::debug_text(decoded->packet));
    // Only the CONNACK is removed: the broker may have sent more right behind it, and the reader
    // starts from those bytes.
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));

    std::unique_ptr<SimClient> client(new SimClient());
    client->socket_ = socket;
    client->version_ = version;
    auto [out_tx, out_rx] = hvx_core::channel<Bytes>();
    auto [in_tx, in_rx] = hvx_core::channel<mqtt_core::Publish>();
    client->outgoing_ = out_tx;
    client->incoming_ = std::move(in_rx);
    client->tasks_.push_back(engine::spawn_task(ex, writer(socket, std::move(out_rx)), "simulated client writer"));
    client->tasks_.push_back(engine::spawn_task(ex, reader(socket, std::move(buffer), version, out_tx, std::move(in_tx)),
                                                "simulated client reader"));
    // The last use of `out_tx`, hence the move; the client and the reader hold copies of their
    // own.
    client->tasks_.push_back(engine::spawn_task(ex, pinger(std::move(out_tx), keep_alive, version), "simulated client pinger"));
    co_return client;
}

// The coroutines hold the socket too, so it is closed explicitly instead of staying open until the
// last of them lets go.
SimClient::~SimClient() {
    for (auto& task : tasks_) task.abort();
    std::error_code ignored;
    if (socket_) socket_->close(ignored);
}

std::uint16_t SimClient::next_packet_id() {
    ++last_packet_id_;
    // MQTT does not allow packet id 0, so a wrapped counter goes on with 1.
    if (last_packet_id_ == 0) last_packet_id_ = 1;
    return last_packet_id_;
}

// True means the bytes were handed to the writer's channel, not that they were written or
// acknowledged.
bool SimClient::queue(const mqtt_core::Packet& packet) {
    auto bytes = mqtt_core::encode_packet(packet, version_);
    if (!bytes) return false;
    return outgoing_.send(std::move(*bytes));
}

bool SimClient::publish(std::string topic, Bytes payload, bool qos1, mqtt_core::Properties props) {
    mqtt_core::Publish p;
    p.topic = std::move(topic);
    p.payload = std::move(payload);
    if (qos1) {
        p.qos = mqtt_core::QoS::AtLeastOnce;
        p.pid = next_packet_id();
    }
    // Properties exist only in MQTT 5; for an older version they are silently left out.
    if (version_ == mqtt_core::Version::V5) p.props = std::move(props);
    return queue(p);
}

// Returns without waiting for the SUBACK, which the reader ignores, so the caller learns neither
// of a refused filter nor of a failed queueing.
void SimClient::subscribe(std::string filter) {
    mqtt_core::Subscribe s;
    s.pid = next_packet_id();
    s.filters.push_back({std::move(filter), {}});
    (void)queue(s);
}

}  // namespace mqtt_engine::sim
