// Real Modbus peers for the tests and the benchmark: programs started by the test and killed by
// their own pid, and a libmodbus TCP server on a thread of this process.
#pragma once

#include <modbus.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace mb_engine_test {

// The start of a pymodbus 3.0.0 script: serve_tcp(context, port, **options) serves `context` on
// 127.0.0.1:`port` (0: any free port) and prints "ready <port>" once it listens, with the port it
// got; SO_REUSEADDR lets it start again on its port at once.
inline constexpr const char* pymodbus_serve_tcp = R"(
import asyncio
from pymodbus.server.async_io import ModbusTcpServer
def serve_tcp(context, port, **options):
    async def run():
        server = ModbusTcpServer(context, address=("127.0.0.1", port), allow_reuse_address=True, **options)
        serving = asyncio.ensure_future(server.serve_forever())
        await server.serving
        print("ready", server.server.sockets[0].getsockname()[1], flush=True)
        await serving
    asyncio.run(run())
)";

// A pymodbus 3.0.0 server for /usr/bin/python3: "tcp <port> <units>" or "rtu <path> <units>";
// serves the units (comma separated) with 100 holding registers holding 1000 + address,
// protocol addresses as they are (zero mode). Over TCP it prints its ready line (serve_tcp).
inline const std::string pymodbus_server_script = std::string(pymodbus_serve_tcp) + R"(
import logging, sys
logging.disable(logging.CRITICAL)  # port probes make the server log cancelled handlers
from pymodbus.datastore import ModbusSequentialDataBlock, ModbusSlaveContext, ModbusServerContext
from pymodbus.server import StartSerialServer
from pymodbus.transaction import ModbusRtuFramer
units = [int(u) for u in sys.argv[3].split(",")]
slaves = {u: ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, [1000 + i for i in range(100)]), zero_mode=True)
          for u in units}
context = ModbusServerContext(slaves=slaves, single=False)
if sys.argv[1] == "tcp":
    serve_tcp(context, int(sys.argv[2]))
else:
    StartSerialServer(context=context, framer=ModbusRtuFramer, port=sys.argv[2], baudrate=38400)
)";

// A program the test started; killed by its own pid.
class Process {
public:
    explicit Process(std::vector<std::string> argv);
    ~Process() { kill(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool started() const { return pid_ > 0; }
    void kill();

private:
    int pid_ = -1;
};

// Looks every 5 ms until `done` holds; false after `limit`.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

// A libmodbus TCP server on a thread of this process, serving one client at a time until stopped:
// holding registers 0..count-1 holding 1000 + their address. Port 0 takes any free port.
class LibmodbusServer {
public:
    explicit LibmodbusServer(std::uint16_t port = 0, int count = 100);
    ~LibmodbusServer() { stop(); }
    bool listening() const { return listen_ >= 0; }
    // The port it listens on.
    std::uint16_t port() const { return port_; }
    // The requests it has received for `unit` so far.
    std::uint64_t requests(std::uint8_t unit) const { return requests_[unit]; }

    // Closes the listener and the client's connection, as a server that dies.
    void stop();

private:
    void serve();

    std::uint16_t port_;
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    int listen_ = -1;
    std::atomic<int> client_{-1};
    std::atomic<bool> stopping_{false};
    std::array<std::atomic<std::uint64_t>, 256> requests_{};
    std::thread thread_;
};

// A libmodbus RTU server on a thread of this process, on the serial line `path` (one end of a pty
// pair): answers unit `unit` only, with the holding registers of LibmodbusServer, until stopped.
class LibmodbusRtuServer {
public:
    LibmodbusRtuServer(const std::string& path, int baud, int unit, int count = 100);
    ~LibmodbusRtuServer() { stop(); }
    LibmodbusRtuServer(const LibmodbusRtuServer&) = delete;
    LibmodbusRtuServer& operator=(const LibmodbusRtuServer&) = delete;
    bool open() const { return open_; }

    void stop();

private:
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    bool open_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace mb_engine_test
