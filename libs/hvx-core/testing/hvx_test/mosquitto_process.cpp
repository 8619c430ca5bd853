#include <hvx_test/mosquitto_process.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace hvx_test {

namespace {

std::string mosquitto_program() { return ::access("/usr/sbin/mosquitto", X_OK) == 0 ? "/usr/sbin/mosquitto" : "mosquitto"; }

}  // namespace

bool have_mosquitto() {
    return ::access("/usr/sbin/mosquitto", X_OK) == 0 || std::system("command -v mosquitto > /dev/null 2>&1") == 0;
}

MosquittoProcess::MosquittoProcess(std::function<std::string(std::uint16_t)> config,
                                   const std::function<std::uint16_t()>& next_port)
    : config_(std::move(config)) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = next_port();
        if (start() != Start::PortTaken) return;
    }
}

MosquittoProcess::Start MosquittoProcess::start() {
    const auto conf = dir_ / "mosquitto.conf";
    write_text(conf, config_(port_) + "log_dest stderr\n");
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{mosquitto_program(), "-c", conf.string()});
    // Its log is read as it grows: "... running" once it listens, "Error: ..." when it gives up.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const std::string text = process_->stderr_tail(1 << 16);
        if (text.find(" running\n") != std::string::npos) return Start::Ready;
        if (text.find("Error") != std::string::npos || !process_->started() ||
            std::chrono::steady_clock::now() > until) {
            failed_log_ = text.empty() ? std::string("mosquitto did not start") : text;
            process_.reset();
            return text.find("Address already in use") != std::string::npos ? Start::PortTaken : Start::Failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void MosquittoProcess::kill() {
    if (!process_) return;
    process_->signal(SIGKILL);
    process_->wait();
    process_.reset();
}

bool MosquittoProcess::restart() {
    kill();
    return start() == Start::Ready;
}

std::string MosquittoProcess::log() const { return process_ ? process_->stderr_tail(1 << 16) : failed_log_; }

}  // namespace hvx_test
