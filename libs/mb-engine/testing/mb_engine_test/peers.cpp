/*
 * Runs the Modbus peers that tests talk to: child processes, and libmodbus servers that each
 * answer on a thread of their own. A server's constructor prepares its context and registers
 * before starting the thread, which then uses them until stop() raises a flag and joins it. Only
 * after the join are they freed.
 */
#include <mb_engine_test/peers.hpp>

#include <hvx_test/support.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mb_engine_test {

// The argument pointers lead into argv's own strings, which outlive the spawn. args[0] has to be a
// path, as posix_spawn does not search PATH. On failure pid_ stays -1 and started() is false.
Process::Process(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0) pid_ = pid;
}

void Process::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // The wait above reaps the child; clearing the pid then makes a second call, such as the
    // destructor's, do nothing.
    pid_ = -1;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

namespace {

// Holding registers 0..count-1 holding 1000 + their address.
modbus_mapping_t* hundreds_mapping(int count) {
    // Only the holding registers get a size; the other three tables are empty.
    modbus_mapping_t* map = modbus_mapping_new_start_address(0, 0, 0, 0, 0, count, 0, 0);
    for (int i = 0; i < count; ++i) map->tab_registers[i] = std::uint16_t(1000 + i);
    return map;
}

}  // namespace

LibmodbusServer::LibmodbusServer(std::uint16_t port, int count) : port_(port) {
    ctx_ = modbus_new_tcp("127.0.0.1", port_);
    map_ = hundreds_mapping(count);
    listen_ = modbus_tcp_listen(ctx_, 1);
    // With port 0 the system picks the port, so the real one is read back from the socket.
    if (listen_ >= 0) port_ = hvx_test::local_port(listen_);
    thread_ = std::thread([this] { serve(); });
}

void LibmodbusServer::stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    // Shutting the sockets down wakes the thread from a blocked accept or receive; without it the
    // join could wait forever.
    if (listen_ >= 0) ::shutdown(listen_, SHUT_RDWR);
    if (const int client = client_.load(); client >= 0) ::shutdown(client, SHUT_RDWR);
    thread_.join();
    if (listen_ >= 0) ::close(listen_);
    modbus_close(ctx_);
    modbus_mapping_free(map_);
    modbus_free(ctx_);
}

// An outer turn serves one client until its receive fails, then goes back to accepting.
void LibmodbusServer::serve() {
    while (!stopping_ && listen_ >= 0) {
        const int client = modbus_tcp_accept(ctx_, &listen_);
        if (client < 0) return;
        client_ = client;
        std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            const int n = modbus_receive(ctx_, query);
            if (n < 0) break;
            if (n == 0) continue;
            ++requests_[query[modbus_get_header_length(ctx_) - 1]];  // the last byte of the MBAP header: the unit
            modbus_reply(ctx_, query, n, map_);
        }
        client_ = -1;
        modbus_close(ctx_);
    }
}

LibmodbusRtuServer::LibmodbusRtuServer(const std::string& path, int baud, int unit, int count) {
    ctx_ = modbus_new_rtu(path.c_str(), baud, 'N', 8, 1);
    if (!ctx_) return;
    map_ = hundreds_mapping(count);
    modbus_set_slave(ctx_, unit);
    // Waits for a request end after 100 ms so that the loop sees a stop.
    modbus_set_indication_timeout(ctx_, 0, 100'000);
    open_ = modbus_connect(ctx_) == 0;
    // No thread is started then, but stop() still frees the mapping and the context.
    if (!open_) return;
    thread_ = std::thread([this] {
        std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!stopping_) {
            // A timeout returns -1, and the loop goes on to test the flag again.
            const int n = modbus_receive(ctx_, query);
            if (n > 0) modbus_reply(ctx_, query, n, map_);  // 0: a request for another unit
        }
    });
}

void LibmodbusRtuServer::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (!ctx_) return;
    if (open_) modbus_close(ctx_);
    modbus_mapping_free(map_);
    modbus_free(ctx_);
    // Marks everything as released, so the destructor's call after an explicit stop() returns
    // early.
    ctx_ = nullptr;
}

}  // namespace mb_engine_test
