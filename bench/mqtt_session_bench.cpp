// The engine's receiving side beside mosquitto_sub, in one run against one local mosquitto (Debian's
// 2.0 on a loopback port of its own; set_tcp_nodelay left off, its default, which matters little for
// a one-way stream): a raw client publishes 64-byte QoS 0 messages as fast as the socket takes them,
// and both subscribers receive the same stream on "bench/#". Both speak MQTT 3.1.1.
//
// Reported: messages per second that the engine received and entered into its topic table, the same
// for mosquitto_sub (which prints each message, to a pipe read by this program), their ratio, and the
// CPU time of the "mqtt-engine" thread and of the mosquitto_sub process during the run. Compare the
// ratio; the absolute figures depend on the machine's load.
#include <mqtt_engine_testing/wire_fixture.hpp>

#include <mqtt_engine/engine.hpp>
#include <mqtt_engine/session_task.hpp>

#include <mqtt_core/encode.hpp>

#include <hvx_test/support.hpp>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

// Times one QoS 0 stream into two subscribers at once. The engine's progress is read by polling
// the message count in its topic table, and the rival's by a reader thread that counts the lines a
// spawned child writes into a pipe. Warm-up messages go out until both sides report one, and only
// then does a writer thread push the prepared batches while the benchmark thread polls. Load and
// warm-up are kept apart by topic on the engine's side and by line length on the pipe's side.
extern char** environ;

namespace {

using namespace mqtt_engine;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t payload_bytes = 64;
// Has to be a multiple of per_batch, since the writer sends whole batches: 1,000 batches of 1,000
// give exactly this count.
constexpr std::uint64_t messages = 1'000'000;
constexpr auto give_up_after = 120s;

bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the buffer, so the loop goes on from done. MSG_NOSIGNAL turns
        // a closed connection into an error return; without it SIGPIPE would end the benchmark.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::uint8_t> encoded(const mqtt_core::Packet& p) { return *mqtt_core::encode_packet(p, mqtt_core::Version::V311); }

std::vector<std::uint8_t> publish_bytes(const std::string& topic, std::string payload) {
    mqtt_core::Publish p;
    p.topic = topic;
    p.payload.assign(payload.begin(), payload.end());
    return encoded(p);
}

// mosquitto_sub printing each payload on a line into a pipe; a thread counts the lines.
class MosquittoSub {
public:
    explicit MosquittoSub(std::uint16_t port) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> args{"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port), "-t", "bench/#",
                                      "-i", "bench-mosquitto-sub", "-q", "0"};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change or go out of scope before
        // the spawn call.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // After a failed spawn the pipe has no writer left, so the reader sees end of file at
        // once, warm() stays 0 and the benchmark is skipped after its warm-up wait.
        if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        reader_ = std::thread([this] { read_lines(); });
    }
    ~MosquittoSub() { stop(); }

    // Ends the process and returns its CPU seconds.
    double stop() {
        // Clearing pid_ below makes a second call harmless: the destructor signals nothing after
        // an explicit stop() and the stored CPU time is returned again.
        if (pid_) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            rusage usage{};
            ::wait4(pid_, &status, 0, &usage);
            // wait4 reports the child's whole life, so start-up and warm-up are counted along with
            // the load.
            cpu_s_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            pid_ = 0;
        }
        // Join before closing out_, which the reader is still using. The join ends because the
        // child's exit closes the last write end and read then returns 0; that is why the
        // constructor closes the parent's own copy.
        if (reader_.joinable()) reader_.join();
        if (out_ >= 0) ::close(out_);
        out_ = -1;
        return cpu_s_;
    }

    std::uint64_t warm() const { return warm_.load(); }
    std::uint64_t load() const { return load_.load(); }
    // The time was stored by the reader thread when the line arrived, so calling this late does
    // not lengthen the result. It is the time of the latest load line, which is the n-th only if
    // no more than n are sent.
    Clock::time_point done_at(std::uint64_t n) const {
        while (load_.load() < n) std::this_thread::sleep_for(100us);
        return last_at_.load();
    }

private:
    void read_lines() {
        std::vector<char> chunk(1 << 16);
        // Kept across reads, because a line can begin in one chunk and end in the next.
        std::size_t line = 0;
        for (;;) {
            const ssize_t n = ::read(out_, chunk.data(), chunk.size());
            if (n <= 0) return;
            for (ssize_t i = 0; i < n; ++i) {
                if (chunk[static_cast<std::size_t>(i)] != '\n') {
                    ++line;
                    continue;
                }
                // Length alone tells the messages apart: a load line has 64 characters, the
                // warm-up "w" has one. The load payload must therefore contain no newline.
                if (line == payload_bytes) {
                    // Stored before the count goes up, so a thread that sees n in load_ cannot
                    // read a time older than the n-th line.
                    last_at_.store(Clock::now());
                    ++load_;
                } else {
                    ++warm_;
                }
                line = 0;
            }
        }
    }

    pid_t pid_ = 0;
    int out_ = -1;
    std::thread reader_;
    // Written by the reader thread and read by the benchmark thread, hence atomic. The thread
    // starts in the constructor's body, when these are already initialised.
    std::atomic<std::uint64_t> warm_{0}, load_{0};
    std::atomic<Clock::time_point> last_at_{};
    double cpu_s_ = 0;
};

// CPU seconds of this process's thread named `name`.
double thread_cpu_s(const std::string& name) {
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir) return 0;
    double total = 0;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    while (dirent* e = ::readdir(dir)) {
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(task + "/comm");
        std::string n;
        // The kernel keeps at most 15 characters of a thread name, so a longer name would never
        // match here.
        if (!std::getline(comm, n) || n != name) continue;
        std::ifstream stat(task + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The name in parentheses may itself hold spaces or parentheses, so fields are counted
        // from the last one. Skipping ") " lands on field 3, the state; user and system time are
        // fields 14 and 15, in clock ticks: 30 + 20 ticks at 100 a second make 0.5 s.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string f;
        std::uint64_t utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14) utime = std::stoull(f);
            if (i == 15) stime = std::stoull(f);
        }
        total += static_cast<double>(utime + stime) / tick;
    }
    ::closedir(dir);
    return total;
}

std::uint64_t table_count(const engine::EngineHandle& engine, const std::string& topic) {
    return engine.shared()->read([&](const shared::State& s) -> std::uint64_t {
        const ConnState* c = s.find("bench");
        if (!c) return 0;
        auto found = c->topics.find(topic);
        return found == c->topics.end() ? 0 : found->second.count;
    });
}

void SessionReceive(benchmark::State& state) {
    // Zero lifts the broker's queue limits. A dropped message would keep a subscriber's count
    // below the target for good.
    wire_test::Mosquitto broker("allow_anonymous true\nmax_queued_messages 0\nmax_queued_bytes 0\n");
    if (!broker.running()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    engine::StartInputs inputs;
    inputs.session_task = session::run_session;
    auto engine = engine::EngineHandle::start(std::move(inputs));
    if (!engine) {
        state.SkipWithError("the engine did not start");
        return;
    }
    SessionSettings s = wire_test::plain_settings(broker.port(), mqtt_core::Version::V311);
    s.conn_id = "bench";
    s.client_id = "bench-engine";
    s.keep_alive_s = 600;
    s.initial_subs.push_back(SubRequest{std::nullopt, "bench/#", {}});
    engine->send(EngineCommand{EngineCommand::StartSession{s}});
    MosquittoSub sub(broker.port());

    const int publisher = hvx_test::dial_loopback(broker.port());
    mqtt_core::Connect connect;
    connect.version = mqtt_core::Version::V311;
    connect.client_id = "bench-publisher";
    connect.clean_start = true;
    connect.keep_alive = 600;
    // MQTT lets a client send further packets without waiting for the CONNACK, so the reply is not
    // read.
    write_all(publisher, encoded(connect));
    // Both subscribers are in place once each has seen a warm-up message.
    const auto warm = publish_bytes("bench/warm", "w");
    const auto warm_until = Clock::now() + 10s;
    // One message could pass before a subscription exists, so it is repeated every 20 ms. Its own
    // topic leaves the count of "bench/load" at zero.
    while (Clock::now() < warm_until && (table_count(*engine, "bench/warm") == 0 || sub.warm() == 0)) {
        write_all(publisher, warm);
        std::this_thread::sleep_for(20ms);
    }
    if (table_count(*engine, "bench/warm") == 0 || sub.warm() == 0) {
        state.SkipWithError("the subscribers did not come up");
        return;
    }

    const auto one = publish_bytes("bench/load", std::string(payload_bytes, 'x'));
    std::vector<std::uint8_t> batch;
    constexpr std::uint64_t per_batch = 1'000;
    for (std::uint64_t i = 0; i < per_batch; ++i) batch.insert(batch.end(), one.begin(), one.end());

    for (auto _ : state) {
        const double cpu_before = thread_cpu_s("mqtt-engine");
        const auto start = Clock::now();
        // A separate thread, because send blocks when the socket is full while this one has to
        // watch for the finish.
        std::thread writer([&] {
            for (std::uint64_t sent = 0; sent < messages; sent += per_batch) write_all(publisher, batch);
        });
        Clock::time_point engine_done{};
        const auto until = start + give_up_after;
        while (Clock::now() < until) {
            // The finish is noticed up to about one 200 µs sleep late.
            if (table_count(*engine, "bench/load") >= messages) {
                engine_done = Clock::now();
                break;
            }
            std::this_thread::sleep_for(200us);
        }
        const double cpu = thread_cpu_s("mqtt-engine") - cpu_before;
        writer.join();
        // The default time point means that the wait ran out.
        if (engine_done == Clock::time_point{}) {
            state.SkipWithError("the engine did not receive every message");
            break;
        }
        const auto sub_done = sub.done_at(messages);
        const double engine_s = std::chrono::duration<double>(engine_done - start).count();
        const double sub_s = std::chrono::duration<double>(sub_done - start).count();
        state.SetIterationTime(engine_s);
        state.counters["engine_msgs_per_s"] = static_cast<double>(messages) / engine_s;
        state.counters["mosquitto_sub_msgs_per_s"] = static_cast<double>(messages) / sub_s;
        // Time over time equals rate over rate: 2 s for mosquitto_sub against 1 s for the engine
        // gives 2, the engine being twice as fast.
        state.counters["ratio"] = sub_s / engine_s;
        state.counters["engine_cpu_s"] = cpu;
        state.counters["engine_cpu_us_per_msg"] = cpu * 1e6 / static_cast<double>(messages);
    }
    ::close(publisher);
    state.counters["mosquitto_sub_cpu_s"] = sub.stop();
}

// One iteration only: the table's count is not reset, so a second would find its target already
// reached. Manual time reports the engine's receiving time alone.
BENCHMARK(SessionReceive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
