// The bench broker beside mosquitto (Debian's 2.0, started here on a loopback port of its own with
// set_tcp_nodelay true, as the bench broker sets TCP_NODELAY on every connection), driven in the
// same run by the same raw MQTT clients:
// - fan-out: 1 publisher, 10 subscribers, 64-byte QoS 0 messages (deliveries per second);
// - fan-in: 100 publishers, 1 subscriber on a wildcard (deliveries per second);
// - resident memory per idle connected client (bytes, from the broker process's RSS; for the bench
//   broker, which runs in this process, also the allocator's bytes in use), at 1,000 and 4,000
//   clients (the bench broker serves at most 4,096);
// - 1,000 clients connecting (CONNECT to CONNACK for all of them).
// Compare the two brokers as ratios; the absolute figures depend on the machine's load.
#include <mqtt_engine_testing/broker_fixture.hpp>

#include <mqtt_engine/sim/broker_connection.hpp>

#include <mqtt_core/encode.hpp>

#include <hvx_test/support.hpp>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <thread>

extern char** environ;

namespace {

using namespace mqtt_core;
using namespace std::chrono_literals;

// Our clients send small packets and wait for answers: without TCP_NODELAY, Nagle holds them back.
int dial(std::uint16_t port) {
    const int fd = hvx_test::dial_loopback(port);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> encoded(const Packet& p) { return *encode_packet(p, Version::V311); }

// Reads one packet's worth of bytes (enough for CONNACK and SUBACK).
bool read_some(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return false;
    std::uint8_t buf[64];
    return ::read(fd, buf, sizeof buf) > 0;
}

int mqtt_client(std::uint16_t port, const std::string& id) {
    const int fd = dial(port);
    if (fd < 0) return -1;
    Connect c;
    c.version = Version::V311;
    c.client_id = id;
    c.clean_start = true;
    c.keep_alive = 600;
    write_all(fd, encoded(c));
    if (!read_some(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void subscribe(int fd, const std::string& filter) {
    write_all(fd, encoded(Subscribe{1, {}, {{filter, {QoS::AtMostOnce, false, false, 0}}}}));
    read_some(fd);
}

// Counts the PUBLISH packets arriving on a socket, on a thread of its own.
class Counter {
public:
    explicit Counter(int fd) : fd_(fd), thread_([this] { run(); }) {}
    ~Counter() {
        stop_ = true;
        thread_.join();
    }
    std::uint64_t count() const { return count_.load(); }

private:
    void run() {
        std::vector<std::uint8_t> buf;
        std::vector<std::uint8_t> chunk(1 << 16);
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) != 1) continue;
            const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
            if (n <= 0) return;
            buf.insert(buf.end(), chunk.begin(), chunk.begin() + n);
            std::size_t at = 0;
            std::uint64_t seen = 0;
            for (;;) {
                const auto take = mqtt_engine::sim::broker::take_frame(std::span(buf).subspan(at));
                if (take.kind != mqtt_engine::sim::broker::FrameTake::Packet) break;
                if ((buf[at] & 0xF0) == 0x30) ++seen;
                at += take.length;
            }
            buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(at));
            count_ += seen;
        }
    }
    int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> count_{0};
    std::thread thread_;
};

// mosquitto on a free loopback port, ended by its pid.
class Mosquitto {
public:
    Mosquitto() {
        port_ = hvx_test::free_tcp_port();
        const auto conf = dir_ / "mosquitto.conf";
        hvx_test::write_text(conf, "listener " + std::to_string(port_) + " 127.0.0.1\nallow_anonymous true\n"
                                   "persistence false\nlog_dest none\nset_tcp_nodelay true\nmax_connections -1\n"
                                   "max_queued_messages 0\n");
        std::vector<std::string> args{"/usr/sbin/mosquitto", "-c", conf.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        for (int i = 0; i < 200; ++i) {
            const int fd = dial(port_);
            if (fd >= 0) {
                ::close(fd);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
    ~Mosquitto() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::uint16_t port() const { return port_; }
    pid_t pid() const { return pid_; }

private:
    hvx_test::TempDir dir_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

broker_test::RunningBroker& ours() {
    static broker_test::RunningBroker broker;
    return broker;
}
Mosquitto& theirs() {
    static Mosquitto broker;
    return broker;
}

std::uint16_t port_of(int which) { return which == 0 ? ours().port() : theirs().port(); }
pid_t pid_of(int which) { return which == 0 ? ::getpid() : theirs().pid(); }

std::size_t resident_bytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    std::size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

bool wait_count(const std::vector<std::unique_ptr<Counter>>& counters, std::uint64_t each) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        bool all = true;
        for (const auto& c : counters) all = all && c->count() >= each;
        if (all) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(100us);
    }
}

void Routing(benchmark::State& state, int publishers, int subscribers, const char* filter) {
    const int which = static_cast<int>(state.range(0));
    const std::uint16_t port = port_of(which);
    std::vector<int> subs, pubs;
    std::vector<std::unique_ptr<Counter>> counters;
    for (int i = 0; i < subscribers; ++i) {
        subs.push_back(mqtt_client(port, "sub-" + std::to_string(i)));
        subscribe(subs.back(), filter);
        counters.push_back(std::make_unique<Counter>(subs.back()));
    }
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < publishers; ++i) {
        pubs.push_back(mqtt_client(port, "pub-" + std::to_string(i)));
        Publish p;
        p.topic = "fan/" + std::to_string(i);
        p.payload.assign(64, 'x');
        frames.push_back(encoded(p));
    }
    constexpr int burst = 1000;
    std::uint64_t expected = 0;
    for (auto _ : state) {
        for (int n = 0; n < burst; ++n) write_all(pubs[static_cast<std::size_t>(n % publishers)], frames[static_cast<std::size_t>(n % publishers)]);
        expected += burst;
        if (!wait_count(counters, expected)) {
            state.SkipWithError("messages were lost");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(expected) * subscribers);
    state.SetLabel(which == 0 ? "bench broker" : "mosquitto");
    counters.clear();
    for (int fd : subs) ::close(fd);
    for (int fd : pubs) ::close(fd);
}

void FanOut(benchmark::State& state) { Routing(state, 1, 10, "fan/#"); }
void FanIn(benchmark::State& state) { Routing(state, 100, 1, "fan/#"); }

void IdleClientMemory(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const auto clients = static_cast<std::size_t>(state.range(1));
    // The broker is up and has served one client before the first reading, so that its start-up
    // is not counted as the clients' memory.
    const std::uint16_t port = port_of(which);
    const pid_t pid = pid_of(which);
    ::close(mqtt_client(port, "idle-warm-up"));
    std::this_thread::sleep_for(100ms);
    double per_client = 0, heap_per_client = 0;
    const auto n = static_cast<double>(clients);
    for (auto _ : state) {
        std::vector<int> fds;
        fds.reserve(clients);
        const std::size_t before = resident_bytes(pid);
        const std::size_t heap_before = ::mallinfo2().uordblks;
        for (std::size_t i = 0; i < clients; ++i) fds.push_back(mqtt_client(port, "idle-" + std::to_string(i)));
        std::this_thread::sleep_for(200ms);
        const std::size_t after = resident_bytes(pid);
        const std::size_t heap_after = ::mallinfo2().uordblks;
        per_client = (static_cast<double>(after) - static_cast<double>(before)) / n;
        heap_per_client = (static_cast<double>(heap_after) - static_cast<double>(heap_before)) / n;
        for (int fd : fds) ::close(fd);
        std::this_thread::sleep_for(300ms);
    }
    state.counters["bytes_per_client"] = per_client;
    if (which == 0) state.counters["heap_bytes_per_client"] = heap_per_client;
    state.SetLabel(which == 0 ? "bench broker" : "mosquitto");
}

void ConnectThousand(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    constexpr int clients = 1000;
    const std::uint16_t port = port_of(which);
    for (auto _ : state) {
        std::vector<int> fds;
        for (int i = 0; i < clients; ++i) {
            fds.push_back(dial(port));
            Connect c;
            c.version = Version::V311;
            c.client_id = "conn-" + std::to_string(i);
            c.clean_start = true;
            write_all(fds.back(), encoded(c));
        }
        for (int fd : fds) read_some(fd);
        state.PauseTiming();
        for (int fd : fds) ::close(fd);
        std::this_thread::sleep_for(300ms);
        state.ResumeTiming();
    }
    state.SetLabel(which == 0 ? "bench broker" : "mosquitto");
}

// Argument 0: the bench broker; 1: mosquitto. Memory first: after the routing runs the bench
// broker's heap has freed room that new clients reuse, and its figure would come out too low. The
// second argument of the memory run is the number of idle clients.
BENCHMARK(IdleClientMemory)->Args({0, 1000})->Args({1, 1000})->Args({0, 4000})->Args({1, 4000})->Iterations(1)->UseRealTime();
BENCHMARK(FanOut)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);
BENCHMARK(FanIn)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);
BENCHMARK(ConnectThousand)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
