// The server against hostile clients on real sockets: the connection cap, running out of
// descriptors, a crowd of silent connections under a low descriptor limit, deadlines on the wire,
// and a flood of unfinished messages from many connections measured in the server's own count and
// the process's peak memory.
#include "loopback.hpp"

#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

#include <hvx_test/descriptors_left.hpp>
#include <hvx_test/sanitizer.hpp>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ua;
using namespace ua::wire;
using namespace std::chrono_literals;

// A blocking client socket on 127.0.0.1; the descriptor is made before it connects.
class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    explicit Socket(std::uint16_t port) : Socket() { connect(port); }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connect(std::uint16_t port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }

    bool send(ByteSpan bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    // One whole message, or none when the peer closed or `limit` passed.
    std::optional<Bytes> message(std::chrono::milliseconds limit = 2000ms) {
        Bytes got(8);
        if (!read(got.data(), 8, limit)) return std::nullopt;
        const std::uint32_t size = got[4] | got[5] << 8 | got[6] << 16 | static_cast<std::uint32_t>(got[7]) << 24;
        if (size < 8 || size > (1u << 24)) return std::nullopt;
        got.resize(size);
        if (!read(got.data() + 8, size - 8, limit)) return std::nullopt;
        return got;
    }

    // Whether the server closed the connection within `limit`, having sent nothing.
    bool closed_silently(std::chrono::milliseconds limit = 2000ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
        std::uint8_t byte = 0;
        return ::recv(fd_, &byte, 1, 0) == 0;
    }

    std::uint32_t error_status(std::chrono::milliseconds limit = 2000ms) {
        auto got = message(limit);
        if (!got) return 0;
        auto err = decode_error(*got);
        return err ? err->status : 0;
    }

private:
    bool read(std::uint8_t* out, std::size_t count, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (std::size_t at = 0; at < count;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            const ssize_t n = ::recv(fd_, out + at, count - at, 0);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    int fd_;
};

// A None channel opened over a blocking socket, chunk by chunk.
struct NoneClient {
    Socket socket;
    std::uint32_t channel = 0;
    std::uint32_t token = 0;
    std::uint32_t sequence = 1;
    std::uint32_t request_id = 1;

    explicit NoneClient(std::uint16_t port) : socket(port) {}

    bool hello() {
        if (!socket.send(encode_hello({0, {65536, 65536, 0, 0}, "opc.tcp://127.0.0.1"}))) return false;
        auto ack = socket.message();
        return ack && (*ack)[0] == 'A';
    }

    bool open(std::uint32_t lifetime_ms = 60'000) {
        if (!hello()) return false;
        OpenSecureChannelRequest request;
        request.requested_lifetime = lifetime_ms;
        if (!send_chunks(MessageType::Open, request, SIZE_MAX)) return false;
        auto answer = socket.message();
        if (!answer) return false;
        auto chunk = parse_secure_chunk(*answer);
        if (!chunk) return false;
        auto response = decode_message(std::span(*answer).subspan(chunk->body_start));
        if (!response) return false;
        const auto& issued = std::get<OpenSecureChannelResponse>(*response).security_token;
        channel = issued.channel_id;
        token = issued.token_id;
        return true;
    }

    // The first `count` chunks of the message, cut to 64 KiB each.
    bool send_chunks(MessageType type, const Message& message, std::size_t count) {
        const bool open = type == MessageType::Open;
        std::uint32_t numbers = sequence;
        auto chunks = split_message({type, channel, open ? none_asymmetric_header() : symmetric_security_header(token),
                                     request_id++},
                                    encode_message(message), {65536, 0, 0}, numbers, status::Bad_RequestTooLarge);
        if (!chunks) return false;
        for (std::size_t i = 0; i < count && i < chunks->size(); ++i) {
            ++sequence;
            if (!socket.send((*chunks)[i])) return false;
        }
        return true;
    }

    // A message of about `size` bytes whose final chunk never comes.
    bool unfinished(std::size_t size) {
        GetEndpointsRequest request;
        request.endpoint_url = std::string(size, 'u');
        return send_chunks(MessageType::Message, request, size / 65536);
    }

    // A whole request and its answer: the server has handled everything sent before.
    bool served() {
        if (!send_chunks(MessageType::Message, FindServersRequest{}, SIZE_MAX)) return false;
        auto answer = socket.message();
        return answer && (*answer)[0] == 'M';
    }
};

ua::server::ServerConfig config() { return ua_test::Loopback::make_config(); }

TEST(ServerLimits, PastTheConnectionCapOfOpenChannelsANewClientGetsServerTooBusy) {
    auto limited = config();
    limited.max_connections = 2;
    ua_test::ServerThread server(limited);
    const std::uint16_t port = server.loop.port();
    auto a = std::make_unique<NoneClient>(port);
    NoneClient b(port);
    ASSERT_TRUE(a->open());
    ASSERT_TRUE(b.open());
    Socket c(port);
    EXPECT_EQ(c.error_status(), status::Bad_TcpServerTooBusy);
    // A place that comes free is taken by the next client once the server has seen the close.
    a.reset();
    bool served = false;
    for (int attempt = 0; attempt < 200 && !served; ++attempt) {
        NoneClient d(port);
        served = d.hello();
        if (!served) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(served);
}

TEST(ServerLimits, AtTheCapANewClientTakesThePlaceOfTheOldestConnectionWithoutAChannel) {
    auto limited = config();
    limited.max_connections = 4;
    ua_test::ServerThread server(limited);
    const std::uint16_t port = server.loop.port();
    NoneClient opened(port);
    ASSERT_TRUE(opened.open());
    // Silent ones, and one that stops after its Hello, fill the other places. The server accepts
    // in the order of connecting: the answer to the Hello means the silent ones are in.
    Socket first(port), second(port);
    NoneClient greeted(port);
    ASSERT_TRUE(greeted.hello());

    // Each newcomer is served at once, in the place of the oldest connection without a channel.
    NoneClient newcomer(port);
    EXPECT_TRUE(newcomer.open());
    EXPECT_TRUE(first.closed_silently());
    NoneClient next(port);
    EXPECT_TRUE(next.open());
    EXPECT_TRUE(second.closed_silently());
    NoneClient last(port);
    EXPECT_TRUE(last.open());
    EXPECT_TRUE(greeted.socket.closed_silently());

    // Every place holds an open channel: the next client is refused, and the others go on.
    Socket refused(port);
    EXPECT_EQ(refused.error_status(), status::Bad_TcpServerTooBusy);
    for (NoneClient* client : {&opened, &newcomer, &next, &last}) EXPECT_TRUE(client->served());
}

TEST(ServerLimits, AcceptGoesOnAfterRunningOutOfDescriptors) {
    // Even an accept that finds no connection holds a free descriptor for a moment: one that
    // ran while the table was being filled would leave a hole in it, and the server would take
    // that hole for the client below. So the server's thread starts only once the table is
    // full, and every accept it tries meets no free descriptor until the release.
    ua_test::ServerThread server(config(), ua_test::ServerThread::Deferred{});
    Socket socket;  // its descriptor is made first; it connects once every other one is taken
    {
        hvx_test::DescriptorsLeft exhausted;
        server.start();
        ASSERT_TRUE(socket.connect(server.loop.port()));
        ASSERT_TRUE(socket.send(encode_hello({0, {65536, 65536, 0, 0}, "opc.tcp://127.0.0.1"})));
        // The server cannot accept now: no answer comes.
        EXPECT_FALSE(socket.message(300ms).has_value());
        exhausted.release();
        auto ack = socket.message(3000ms);
        ASSERT_TRUE(ack.has_value());
        EXPECT_EQ((*ack)[0], 'A');
    }
}

// A process of its own (forked, it makes only system calls) that holds `count` connections to
// `port` which never send a byte, until the crowd is destroyed. It opens them under `limit`.
class SilentCrowd {
public:
    SilentCrowd(std::uint16_t port, int count, rlimit limit) {
        int ready[2], hold[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            ::setrlimit(RLIMIT_NOFILE, &limit);
            int connected = 0;
            for (int i = 0; i < count; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in addr{};
                addr.sin_family = AF_INET;
                addr.sin_port = htons(port);
                addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) ++connected;
            }
            (void)!::write(ready[1], &connected, sizeof connected);
            char byte;
            (void)!::read(hold[0], &byte, 1);  // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        ready_ = ready[0];
        hold_ = hold[1];
    }
    ~SilentCrowd() {
        if (hold_ >= 0) ::close(hold_);
        if (ready_ >= 0) ::close(ready_);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    SilentCrowd(const SilentCrowd&) = delete;
    SilentCrowd& operator=(const SilentCrowd&) = delete;

    // How many connected, once all have tried.
    int connected() {
        pollfd p{ready_, POLLIN, 0};
        int count = -1;
        if (ready_ < 0 || ::poll(&p, 1, 30'000) <= 0 || ::read(ready_, &count, sizeof count) != sizeof count) return -1;
        return count;
    }

private:
    pid_t child_ = -1;
    int ready_ = -1;
    int hold_ = -1;
};

TEST(ServerLimits, UnderALowDescriptorLimitSilentConnectionsMakeWayForAGoodClient) {
    // No silent connection reaches its Hello deadline while the good client waits.
    auto patient = config();
    patient.hello_timeout = 120s;
    ua_test::ServerThread server(patient, ua_test::ServerThread::Deferred{});
    const std::uint16_t port = server.loop.port();
    // The cap is fitted when the server starts: 64 descriptors leave room for 32 connections.
    hvx_test::LoweredDescriptorLimit lowered(64);
    Socket good;  // its descriptor is made before the server may take them all
    server.start();
    SilentCrowd crowd(port, 200, lowered.saved());
    ASSERT_EQ(crowd.connected(), 200);
    ASSERT_TRUE(good.connect(port));
    ASSERT_TRUE(good.send(encode_hello({0, {65536, 65536, 0, 0}, "opc.tcp://127.0.0.1"})));
    const auto ack = good.message(10s);
    ASSERT_TRUE(ack.has_value()) << "no Acknowledge: the silent connections hold every descriptor";
    EXPECT_EQ((*ack)[0], 'A');
}

TEST(ServerLimits, DeadlinesOnTheWireEndWithTheirErr) {
    // Each deadline is shortened on a server of its own, the others left at their defaults, so
    // that no other deadline can end the connection first however slowly the client goes.
    using Config = ua::server::ServerConfig;
    const struct {
        const char* name;
        void (*shorten)(Config&);
        bool (*start)(NoneClient&);
        std::uint32_t err;
    } cases[] = {
        {"Hello and no OpenSecureChannel", [](Config& c) { c.open_timeout = 100ms; },
         [](NoneClient& client) { return client.hello(); }, status::Bad_Timeout},
        {"an unfinished message", [](Config& c) { c.message_timeout = 100ms; },
         [](NoneClient& client) { return client.open() && client.unfinished(200'000); }, status::Bad_Timeout},
        {"a token that expires with no message", [](Config& c) { c.max_token_lifetime_ms = 200; },
         [](NoneClient& client) { return client.open(200); }, status::Bad_SecureChannelTokenUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto quick = config();
        c.shorten(quick);
        ua_test::ServerThread server(quick);
        NoneClient client(server.loop.port());
        ASSERT_TRUE(c.start(client));
        EXPECT_EQ(client.socket.error_status(), c.err);
        EXPECT_FALSE(client.socket.message().has_value());
    }
}

std::size_t peak_memory_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6));
    return 0;
}

TEST(ServerLimits, AFloodOfUnfinishedChunksStaysWithinTheSharedBound) {
    auto bounded = config();
    bounded.max_unfinished_bytes = 4u << 20;
    ua_test::ServerThread server(bounded);
    constexpr int connections = 48;
    constexpr std::size_t each = 4u << 20;  // 192 MiB in all without the bound
    std::vector<std::unique_ptr<NoneClient>> clients;
    for (int i = 0; i < connections; ++i) {
        clients.push_back(std::make_unique<NoneClient>(server.loop.port()));
        ASSERT_TRUE(clients.back()->open()) << i;
    }
    const std::size_t before = peak_memory_kib();
    // Each client in turn leaves its message unfinished and then asks for one whole request: the
    // answer (or the refusal) comes once the server has taken all it sent, so the bound is met in
    // the clients' order and not in whatever order the server reads their sockets.
    int served = 0;
    int refused = 0;
    for (auto& client : clients) {
        client->unfinished(each);
        (client->served() ? served : refused) += 1;
    }
    const std::size_t after = peak_memory_kib();
    server.stop();
    const auto& held = server.loop.server.unfinished();
    EXPECT_LE(held.peak, bounded.max_unfinished_bytes);
    EXPECT_GT(held.peak, bounded.max_unfinished_bytes / 2);
    // The bound, the growth of the buffers that hold it, and the client's own message buffers; a
    // sanitizer's redzones, quarantine and shadow memory make the process's peak no measure of it.
    if (!hvx_test::under_sanitizer) {
        EXPECT_LT(after - before, 40u * 1024) << "peak memory grew by " << (after - before) << " KiB";
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(served, 0);
}

}  // namespace
