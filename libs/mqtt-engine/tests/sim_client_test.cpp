// The simulated clients' MQTT client against a scripted broker on a blocking loopback socket: the
// refusals of a connection attempt, packet ids that skip 0, the QoS 2 handshake it answers, its
// pings at half the keep alive, and the connection cut without DISCONNECT when it is dropped.
#include <mqtt_engine/sim/client.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace {

namespace sim = mqtt_engine::sim;
using namespace mqtt_core;

// The client's runtime on a thread of its own.
class Runtime {
public:
    // The work guard keeps run() from returning while nothing is queued. The thread is declared
    // after the context and the guard because it starts using the context as soon as it is
    // constructed.
    Runtime() : work_(context_.get_executor()), thread_([this] { context_.run(); }) {}
    ~Runtime() {
        // The client is declared before the context and would otherwise be destroyed after it, on
        // the wrong thread. Resetting it here ends it on the runtime's thread while the context
        // still runs.
        run([this] { client.reset(); });
        work_.reset();
        // Lets run() return even if operations are still pending; without that the join below
        // could wait forever.
        context_.stop();
        thread_.join();
    }
    // Blocks until f has run on the context's thread, which is why capturing by reference is fine
    // here. Calling it from that same thread would deadlock, since the posted work could never
    // start.
    void run(std::function<void()> f) {
        std::promise<void> done;
        asio::post(context_, [&] {
            f();
            done.set_value();
        });
        done.get_future().wait();
    }
    // Returns at once with a future, because the test thread has to play the broker while the
    // attempt is under way. Waiting on the future before answering would block both sides.
    std::future<std::string> connect(Connect c, std::uint16_t port) {
        auto result = std::make_shared<std::promise<std::string>>();
        auto future = result->get_future();
        asio::co_spawn(context_, [this, c, port, result]() -> asio::awaitable<void> {
            auto got = co_await sim::SimClient::connect(c, {asio::ip::make_address_v4("127.0.0.1"), port});
            if (got) {
                // Stored before the promise is fulfilled, so a test that has read "connected" can
                // count on the client being there.
                client = std::move(*got);
                result->set_value("connected");
            } else {
                result->set_value(got.error());
            }
        }, asio::detached);
        return future;
    }
    std::unique_ptr<sim::SimClient> client;

private:
    asio::io_context context_{1};
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread thread_;
};

// A one-connection broker played by the test.
class Script {
public:
    Script() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 4);
        // The address was bound with port 0, which lets the system choose a free port; getsockname
        // then tells which one, for the tests to connect to.
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Script() {
        if (peer_ >= 0) ::close(peer_);
        ::close(listener_);
    }
    void accept() { peer_ = ::accept(listener_, nullptr, nullptr); }
    void hang_up() {
        ::close(peer_);
        // Keeps the destructor from closing the same descriptor again, by which time its number
        // could belong to another socket.
        peer_ = -1;
    }
    void send(const Packet& p) {
        auto bytes = *encode_packet(p, Version::V5);
        // MSG_NOSIGNAL turns a send to a closed connection into a failed assertion instead of a
        // SIGPIPE that would end the test process.
        ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // The next packet, or none when the stream ended or stayed silent for `ms`.
    std::optional<Packet> receive(int ms = 3000) {
        for (;;) {
            // Buffered bytes come first, since one read may have brought several packets. A
            // partial packet stays in the buffer until more bytes arrive. The time limit applies
            // to each wait, not to the whole call.
            if (auto f = take()) return f;
            pollfd p{peer_, POLLIN, 0};
            if (::poll(&p, 1, ms) != 1) return std::nullopt;
            std::uint8_t chunk[4096];
            const ssize_t n = ::read(peer_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.insert(buffer_.end(), chunk, chunk + n);
        }
    }
    std::uint16_t port = 0;

private:
    std::optional<Packet> take() {
        DecodeOptions o;
        auto d = decode_packet(buffer_, o);
        if (!d) return std::nullopt;
        // Removes just the decoded packet, so the start of the next one is kept.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(d->length));
        return d->packet;
    }
    int listener_ = -1;
    int peer_ = -1;
    std::vector<std::uint8_t> buffer_;
};

Connect connect_packet(std::uint16_t keep_alive) {
    Connect c;
    c.client_id = "sim";
    c.clean_start = true;
    c.keep_alive = keep_alive;
    return c;
}

TEST(SimClient, RefusedAndClosedAttempts) {
    Runtime rt;
    Script broker;
    // The attempt starts before accept(), which blocks until a connection comes in; the result is
    // read after the script has answered.
    auto refused = rt.connect(connect_packet(0), broker.port);
    broker.accept();
    ASSERT_TRUE(broker.receive());
    broker.send(ConnAck{false, 0x87, {}});
    // The refusal text carries the code in decimal: 0x87 is 135.
    EXPECT_EQ(refused.get(), "refused: ConnAck(ConnAck { session_present: false, code: 135, props: Properties([]) })");

    auto closed = rt.connect(connect_packet(0), broker.port);
    broker.accept();
    ASSERT_TRUE(broker.receive());
    // Hanging up after CONNECT was read puts the end of the stream at the point where the client
    // waits for CONNACK.
    broker.hang_up();
    EXPECT_EQ(closed.get(), "closed before CONNACK");
}

TEST(SimClient, AnswersQos2PingsAndNumbersItsPackets) {
    Runtime rt;
    Script broker;
    auto attempt = rt.connect(connect_packet(1), broker.port);
    broker.accept();
    auto connect = broker.receive();
    ASSERT_TRUE(connect && std::holds_alternative<Connect>(*connect));
    broker.send(ConnAck{});
    ASSERT_EQ(attempt.get(), "connected");

    rt.run([&] {
        EXPECT_TRUE(rt.client->publish("a", {'1'}, true));
        // The first publish took id 1 and this loop uses up 2 to 65534, so the next publish gets
        // 65535, the highest 16-bit id.
        for (int i = 0; i < 65533; ++i) (void)rt.client->next_packet_id();
        EXPECT_TRUE(rt.client->publish("a", {'2'}, true));  // 65535
        rt.client->subscribe("x/#");                        // 1 again: 0 is skipped
    });
    std::vector<std::uint16_t> ids;
    while (ids.size() < 3) {
        auto p = broker.receive();
        ASSERT_TRUE(p);
        // Pings may arrive between these packets; they match neither type and are passed over.
        if (auto* pub = std::get_if<Publish>(&*p)) ids.push_back(pub->pid);
        if (auto* sub = std::get_if<Subscribe>(&*p)) ids.push_back(sub->pid);
    }
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 65535, 1}));

    Publish exactly;
    exactly.topic = "q2";
    exactly.qos = QoS::ExactlyOnce;
    exactly.pid = 9;
    broker.send(exactly);
    bool pubrec = false, pubcomp = false, ping = false;
    // Pings mix with the handshake in no fixed order, so the loop collects the three answers as
    // they come and gives up after ten packets.
    for (int i = 0; i < 10 && !(pubrec && pubcomp && ping); ++i) {
        auto p = broker.receive();
        ASSERT_TRUE(p);
        if (auto* rec = std::get_if<PubRec>(&*p)) {
            EXPECT_EQ(rec->pid, 9);
            pubrec = true;
            // PUBREL goes out in reply to PUBREC, and the client's PUBCOMP depends on it, so
            // without this step the handshake would stay half done.
            broker.send(PubRel{{9, 0, {}}});
        }
        if (auto* comp = std::get_if<PubComp>(&*p)) pubcomp = comp->pid == 9;
        if (std::holds_alternative<PingReq>(*p)) ping = true;  // keep alive 1 s: every 500 ms
    }
    EXPECT_TRUE(pubrec && pubcomp && ping);
    std::optional<std::string> delivered;
    // The queue is read on the runtime's thread, where the client lives, and without waiting: the
    // finished handshake means the message should already be there.
    rt.run([&] {
        auto got = rt.client->incoming().try_recv();
        if (got) delivered = got.value->topic;
    });
    EXPECT_EQ(delivered, "q2");

    // Dropping the client cuts the connection without a DISCONNECT.
    rt.run([&] { rt.client.reset(); });
    // Reads on until the stream ends, because pings sent before the cut may still be in front of
    // it.
    for (;;) {
        auto p = broker.receive();
        if (!p) break;
        EXPECT_FALSE(std::holds_alternative<Disconnect>(*p));
    }
}

}  // namespace
