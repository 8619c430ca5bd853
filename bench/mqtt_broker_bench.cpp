// The bench broker beside mosquitto (Debian's 2.0, started here on a loopback port of its own with
// set_tcp_nodelay true, as the bench broker sets TCP_NODELAY on every connection), driven in the
// same run by the same raw MQTT clients:
// - fan-out: 1 publisher, 10 subscribers, 64-byte QoS 0 messages (deliveries per second);
// - fan-in: 100 publishers, 1 subscriber on a wildcard (deliveries per second);
// - resident memory per idle connected client (bytes, from the broker process's RSS; for the bench
//   broker, which runs in this process, also the allocator's bytes in use), at 1,000 and 4,000
//   clients (the bench broker serves at most 4,096);
// - 1,000 clients connecting (CONNECT to CONNACK for all of them);
// - flood: one publisher sends 600 MB of 16 KB QoS 1 messages as fast as its socket takes them (a
//   reader thread takes its PUBACKs) to a subscriber that sinks them at QoS 1 (answering every
//   PUBLISH with its PUBACK) or QoS 0, while a good client publishes QoS 0 to a topic of its own that
//   it subscribes to, about every millisecond, and times each copy's return. Once the flood is
//   delivered, the same client does as many round trips on the quiet broker: the row gives both,
//   and worst_ratio is the flood's worst round trip over the quiet one's, each the worst of the same
//   number of samples.
// Every client is a thread of this process, and the bench broker runs on a runtime thread of it
// too; mosquitto is a child process. Run the whole bench pinned (`taskset -c 2,3`): the broker's
// thread, mosquitto (which inherits the pinning) and the clients share those cores alike. For the
// flood, give the brokers cores of their own apart from the clients, with HVX_BROKER_CPUS and
// HVX_CLIENT_CPUS (say "2" and "3,4"): on shared cores the good client's worst round trip is the
// scheduler's slice between it and the flood's threads, whichever broker serves it. For the same
// reason, when HVX_CLIENT_CPUS lists more than one core, the good client runs alone on the first
// (in the quiet part too) and the flood's publisher and sink share the others, for both brokers
// alike.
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
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <span>
#include <thread>
#include <vector>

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

void subscribe(int fd, const std::string& filter, QoS qos = QoS::AtMostOnce) {
    write_all(fd, encoded(Subscribe{1, {}, {{filter, {qos, false, false, 0}}}}));
    read_some(fd);
}

constexpr std::uint8_t publish_type = 3;
constexpr std::uint8_t puback_type = 4;

// Counts the packets of one type arriving on a socket, on a thread of its own; with `acknowledge`,
// answers every QoS 1 PUBLISH (MQTT 3.1.1) with its PUBACK, as a subscriber that keeps up does.
class Counter {
public:
    explicit Counter(int fd, std::uint8_t type = publish_type, bool acknowledge = false)
        : fd_(fd), type_(type), acknowledge_(acknowledge), thread_([this] { run(); }) {}
    ~Counter() {
        stop_ = true;
        thread_.join();
    }
    std::uint64_t count() const { return count_.load(); }

private:
    void run() {
        std::vector<std::uint8_t> buf;
        std::vector<std::uint8_t> chunk(1 << 16);
        std::vector<std::uint8_t> acks;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) != 1) continue;
            const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
            if (n <= 0) return;
            buf.insert(buf.end(), chunk.begin(), chunk.begin() + n);
            std::size_t at = 0;
            std::uint64_t seen = 0;
            acks.clear();
            for (;;) {
                const auto take = mqtt_engine::sim::broker::take_frame(std::span(buf).subspan(at));
                if (take.kind != mqtt_engine::sim::broker::FrameTake::Packet) break;
                if ((buf[at] >> 4) == type_) ++seen;
                if (acknowledge_ && (buf[at] >> 4) == publish_type && ((buf[at] >> 1) & 3) == 1) acks_for(buf, at, acks);
                at += take.length;
            }
            buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(at));
            count_ += seen;
            if (!acks.empty()) write_all(fd_, acks);
        }
    }
    // The PUBACK of the QoS 1 PUBLISH at `at`: its packet identifier follows the topic.
    static void acks_for(const std::vector<std::uint8_t>& buf, std::size_t at, std::vector<std::uint8_t>& acks) {
        std::size_t header = 1;
        while (buf[at + header] & 0x80) ++header;
        ++header;
        const std::size_t topic = at + header;
        const std::size_t pid = topic + 2 + (std::size_t{buf[topic]} << 8 | buf[topic + 1]);
        acks.insert(acks.end(), {0x40, 0x02, buf[pid], buf[pid + 1]});
    }
    int fd_;
    std::uint8_t type_;
    bool acknowledge_;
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

// The cores an environment variable lists ("2" or "3,4"), in its order; empty when it is not set.
std::vector<int> cores_listed(const char* variable) {
    std::vector<int> cores;
    const char* list = std::getenv(variable);
    if (list == nullptr) return cores;
    for (const char* at = list; *at != 0;) {
        char* end = nullptr;
        cores.push_back(static_cast<int>(std::strtol(at, &end, 10)));
        at = *end == ',' ? end + 1 : end + std::strlen(end);
    }
    return cores;
}

// Pins the calling thread (and so the threads it starts from now on) to `cores`; false when there
// are none.
bool pin_this_thread(std::span<const int> cores) {
    if (cores.empty()) return false;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    for (int core : cores) CPU_SET(core, &cpus);
    return ::pthread_setaffinity_np(::pthread_self(), sizeof cpus, &cpus) == 0;
}

bool pin_this_thread(const char* variable) { return pin_this_thread(cores_listed(variable)); }

// Where the flood's clients run: the good client on the first of HVX_CLIENT_CPUS, the publisher and
// the sink on the rest; all of them on the calling thread's cores when fewer than two are listed.
struct FloodCores {
    std::vector<int> good;
    std::vector<int> flood;
};

FloodCores flood_cores() {
    const std::vector<int> listed = cores_listed("HVX_CLIENT_CPUS");
    if (listed.size() < 2) return {};
    return {{listed.front()}, {listed.begin() + 1, listed.end()}};
}

// Starts a broker on HVX_BROKER_CPUS (its runtime thread, or mosquitto, inherits the calling
// thread's cores), then moves the calling thread, and so the clients it starts, to HVX_CLIENT_CPUS.
template <class Broker>
std::unique_ptr<Broker> start_on_broker_cpus() {
    cpu_set_t before;
    ::pthread_getaffinity_np(::pthread_self(), sizeof before, &before);
    const bool pinned = pin_this_thread("HVX_BROKER_CPUS");
    auto broker = std::make_unique<Broker>();
    if (pinned && !pin_this_thread("HVX_CLIENT_CPUS")) ::pthread_setaffinity_np(::pthread_self(), sizeof before, &before);
    return broker;
}

broker_test::RunningBroker& ours() {
    static const auto broker = start_on_broker_cpus<broker_test::RunningBroker>();
    return *broker;
}
Mosquitto& theirs() {
    static const auto broker = start_on_broker_cpus<Mosquitto>();
    return *broker;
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

// The good client's round trips, in milliseconds: a QoS 0 PUBLISH to its own topic about every
// millisecond, each timed until its copy comes back, until `done` says so. Empty when a copy did
// not come back within 10 s.
std::vector<double> round_trips(int fd, const std::function<bool()>& done) {
    Publish p;
    p.topic = "good/rtt";
    p.payload.assign(8, 'g');
    const std::vector<std::uint8_t> frame = encoded(p);
    std::vector<double> out;
    std::vector<std::uint8_t> buf;
    std::uint8_t chunk[256];
    while (!done()) {
        const auto sent = std::chrono::steady_clock::now();
        write_all(fd, frame);
        for (bool back = false; !back;) {
            pollfd poll_fd{fd, POLLIN, 0};
            if (::poll(&poll_fd, 1, 10000) != 1) return {};
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) return {};
            buf.insert(buf.end(), chunk, chunk + n);
            std::size_t at = 0;
            for (;;) {
                const auto take = mqtt_engine::sim::broker::take_frame(std::span(buf).subspan(at));
                if (take.kind != mqtt_engine::sim::broker::FrameTake::Packet) break;
                back = back || (buf[at] >> 4) == publish_type;
                at += take.length;
            }
            buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(at));
        }
        out.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        std::this_thread::sleep_until(sent + 1ms);
    }
    return out;
}

struct Spread {
    double p50 = 0, p99 = 0, worst = 0;
};

Spread spread(std::vector<double> ms) {
    if (ms.empty()) return {};
    std::ranges::sort(ms);
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

// One publisher's QoS 1 flood beside the good client (see the opening comment). Argument 0: the
// broker; argument 1: the QoS the sink subscribes with.
void Flood(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const auto sink_qos = static_cast<QoS>(state.range(1));
    constexpr std::size_t payload = 16 * 1024;
    constexpr std::uint64_t messages = 600'000'000 / payload;
    const std::uint16_t port = port_of(which);
    const FloodCores cores = flood_cores();
    cpu_set_t client_cpus;
    ::pthread_getaffinity_np(::pthread_self(), sizeof client_cpus, &client_cpus);
    for (auto _ : state) {
        pin_this_thread(cores.good);
        const int good = mqtt_client(port, "flood-good");
        subscribe(good, "good/rtt");

        const int sink_fd = mqtt_client(port, "flood-sink");
        subscribe(sink_fd, "flood/data", sink_qos);
        const int source_fd = mqtt_client(port, "flood-source");
        // The flood's threads take the cores they are started on.
        pin_this_thread(cores.flood);
        auto sink = std::make_unique<Counter>(sink_fd, publish_type, sink_qos == QoS::AtLeastOnce);
        auto acks = std::make_unique<Counter>(source_fd, puback_type);
        Publish p;
        p.topic = "flood/data";
        p.qos = QoS::AtLeastOnce;
        p.pid = 1;
        p.payload.assign(payload, 'f');
        std::vector<std::uint8_t> frame = encoded(p);
        const std::size_t pid_at = frame.size() - payload - 2;

        const auto start = std::chrono::steady_clock::now();
        std::thread source([&] {
            for (std::uint64_t i = 0; i < messages; ++i) {
                const auto pid = static_cast<std::uint16_t>(i % 65535 + 1);
                frame[pid_at] = static_cast<std::uint8_t>(pid >> 8);
                frame[pid_at + 1] = static_cast<std::uint8_t>(pid);
                write_all(source_fd, frame);
            }
        });
        pin_this_thread(cores.good);
        std::chrono::steady_clock::time_point acked{};
        const auto give_up = start + 60s;
        const std::vector<double> flooded = round_trips(good, [&] {
            const auto now = std::chrono::steady_clock::now();
            if (acks->count() < messages && now < give_up) return false;
            acked = now;
            return true;
        });
        const Spread flood = spread(flooded);
        source.join();
        const auto delivered_by = std::chrono::steady_clock::now() + 10s;
        while (sink_qos == QoS::AtLeastOnce && sink->count() < messages && std::chrono::steady_clock::now() < delivered_by)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(100ms);
        const std::uint64_t delivered = sink->count();
        const std::uint64_t acknowledged = acks->count();
        // The quiet broker, once the flood is all delivered, for as many round trips as the flood
        // had: the worst of either is then taken over the same number of samples.
        std::size_t quiet_count = 0;
        const Spread quiet = spread(round_trips(good, [&] { return quiet_count++ >= flooded.size(); }));
        sink.reset();
        acks.reset();
        for (int fd : {good, sink_fd, source_fd}) ::close(fd);
        ::pthread_setaffinity_np(::pthread_self(), sizeof client_cpus, &client_cpus);

        if (quiet.worst == 0 || flood.worst == 0 || acknowledged < messages) {
            state.SkipWithError("a round trip or the flood did not finish");
            break;
        }
        state.counters["quiet_p50_ms"] = quiet.p50;
        state.counters["quiet_p99_ms"] = quiet.p99;
        state.counters["quiet_max_ms"] = quiet.worst;
        state.counters["p50_ms"] = flood.p50;
        state.counters["p99_ms"] = flood.p99;
        state.counters["max_ms"] = flood.worst;
        state.counters["worst_ratio"] = flood.worst / quiet.worst;
        state.counters["flood_MB_per_s"] =
            static_cast<double>(messages * payload) / 1e6 / std::chrono::duration<double>(acked - start).count();
        state.counters["delivered"] = static_cast<double>(delivered) / static_cast<double>(messages);
        std::this_thread::sleep_for(300ms);
    }
    state.SetLabel(std::string(which == 0 ? "bench broker" : "mosquitto") +
                   (sink_qos == QoS::AtLeastOnce ? ", QoS 1 sink" : ", QoS 0 sink"));
}

// Argument 0: the bench broker; 1: mosquitto. Memory first: after the routing runs the bench
// broker's heap has freed room that new clients reuse, and its figure would come out too low. The
// second argument of the memory run is the number of idle clients.
BENCHMARK(IdleClientMemory)->Args({0, 1000})->Args({1, 1000})->Args({0, 4000})->Args({1, 4000})->Iterations(1)->UseRealTime();
BENCHMARK(FanOut)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);
BENCHMARK(FanIn)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);
BENCHMARK(ConnectThousand)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
// Last: the flood leaves the heaps of both brokers grown.
BENCHMARK(Flood)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
