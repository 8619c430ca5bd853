// What the engine's poll benchmarks share: libmodbus servers on threads of this process, one per
// connection, and libmodbus's own client (the program mb_libmodbus_poll beside the benchmark) run
// against the same servers, with its transactions and processor time.
#pragma once

#include <mb_engine_test/peers.hpp>

#include <hvx_test/support.hpp>

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mb_bench {

struct Run {
    long transactions = 0;
    double seconds = 0;
    double cpu_seconds = 0;  // user and system time of the client
    long wakes = 0;          // the client's voluntary context switches: its waits that blocked
};

inline double cpu_seconds(const rusage& r) {
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// `count` libmodbus servers of 100 holding registers, each on its own port and thread.
class Servers {
public:
    explicit Servers(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            ports_.push_back(hvx_test::free_tcp_port());
            servers_.push_back(std::make_unique<mb_engine_test::LibmodbusServer>(ports_.back(), 100));
        }
    }
    bool listening() const {
        for (const auto& s : servers_)
            if (!s->listening()) return false;
        return true;
    }
    const std::vector<std::uint16_t>& ports() const { return ports_; }
    void stop() {
        for (auto& s : servers_) s->stop();
    }

private:
    std::vector<std::uint16_t> ports_;
    std::vector<std::unique_ptr<mb_engine_test::LibmodbusServer>> servers_;
};

// Starts libmodbus's client program (mb_libmodbus_poll) on `ports` with `arguments` after the port
// list, its standard output on `out`; `close_in_child` (if not -1) is closed in the child. The
// process id, or -1 when it did not start.
inline pid_t spawn_libmodbus_client(const std::filesystem::path& program, const std::vector<std::uint16_t>& ports,
                                    std::vector<std::string> arguments, int out, int close_in_child = -1) {
    std::string list;
    for (std::uint16_t p : ports) list += fmt::format("{}{}", list.empty() ? "" : ",", p);
    arguments.insert(arguments.begin(), {program.string(), list});
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (close_in_child >= 0) posix_spawn_file_actions_addclose(&actions, close_in_child);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// libmodbus's client program polling every port for `seconds` (every `interval_ms` when above 0,
// else back to back); its CPU time is that of the whole process, all connections.
inline Run libmodbus_run(const std::filesystem::path& program, const std::vector<std::uint16_t>& ports, double seconds,
                         double interval_ms = 0) {
    int out[2];
    if (::pipe(out) != 0) return {};
    std::vector<std::string> args{"100", fmt::format("{}", seconds)};
    if (interval_ms > 0) args.push_back(fmt::format("{}", interval_ms));
    const pid_t pid = spawn_libmodbus_client(program, ports, std::move(args), out[1], out[0]);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    ::close(out[0]);
    if (pid < 0) return {};
    rusage usage{};
    ::wait4(pid, nullptr, 0, &usage);
    long transactions = 0;
    double elapsed = 0;
    if (std::sscanf(text.c_str(), "%ld %lf", &transactions, &elapsed) != 2) return {};
    return {transactions, elapsed, cpu_seconds(usage), usage.ru_nvcsw};
}

inline std::filesystem::path libmodbus_program(const char* argv0) {
    return std::filesystem::path(argv0).parent_path() / "mb_libmodbus_poll";
}

}  // namespace mb_bench
