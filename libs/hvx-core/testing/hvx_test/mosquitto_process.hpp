// Debian's mosquitto broker run by a test on a loopback port. mosquitto cannot listen on port 0
// and say which port it got, so it is given a reserved port (reserved_tcp_port); should it find
// that port taken all the same, its own bind error says so and it starts again on another one.
// It is ready once its log says it runs, which it says only after every listener is open.
#pragma once

#include <hvx_test/child_process.hpp>
#include <hvx_test/support.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hvx_test {

class MosquittoProcess {
public:
    // `config(port)`: the configuration for a broker listening on `port`, without log settings;
    // `next_port` gives the port of each try.
    explicit MosquittoProcess(std::function<std::string(std::uint16_t)> config,
                              const std::function<std::uint16_t()>& next_port = reserved_tcp_port);

    bool running() const { return process_ != nullptr; }
    std::uint16_t port() const { return port_; }
    // Kills the broker (SIGKILL: no clean goodbye to its clients) and waits for it.
    void kill();
    // Starts it again on the same port; true once it listens.
    bool restart();
    // What mosquitto logged, the last start's when it did not start.
    std::string log() const;
    std::filesystem::path path(std::string_view name) const { return dir_ / name; }

private:
    enum class Start { Ready, PortTaken, Failed };
    Start start();

    TempDir dir_;
    std::function<std::string(std::uint16_t)> config_;
    std::uint16_t port_ = 0;
    std::unique_ptr<ChildProcess> process_;
    std::string failed_log_;
};

// True when mosquitto is installed.
bool have_mosquitto();

}  // namespace hvx_test
