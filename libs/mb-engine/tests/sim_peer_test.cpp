// Outside Modbus masters against the bench simulator's cold-room device, over TCP on loopback and
// over the slave side of its pseudo-terminal: pymodbus 3.0 (Debian python3-pymodbus, under
// /usr/bin/python3), libmodbus 3.1.6 in this process, and mbpoll 1.4.11.
#include "sim_fixture.hpp"

#include <mb_core/examples.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>
#include <modbus.h>

#include <cstdio>
#include <sstream>

namespace {

using namespace sim_test;

constexpr std::uint8_t cold_room_unit = 10;

std::shared_ptr<const mb_core::Map> cold_room() {
    return std::make_shared<const mb_core::Map>(mb_core::examples::cold_room_map());
}

// The program's standard output; the arguments are the test's own texts.
constexpr const char* pymodbus_client = R"(
import logging, sys
logging.disable(logging.CRITICAL)
from pymodbus.client import ModbusSerialClient, ModbusTcpClient
from pymodbus.transaction import ModbusRtuFramer
if sys.argv[1] == "tcp":
    c = ModbusTcpClient("127.0.0.1", port=int(sys.argv[2]), timeout=2)
else:
    c = ModbusSerialClient(port=sys.argv[2], framer=ModbusRtuFramer, baudrate=57600, timeout=2)
c.connect()
w = c.write_register(3, 65336, slave=10)  # setpoint -20.0
print("write", "error" if w.isError() else "ok")
r = c.read_holding_registers(0, 18, slave=10)
print("read", ",".join(str(x) for x in r.registers))
e = c.read_holding_registers(100, 1, slave=10)
print("exception", e.exception_code if e.isError() else "none")
c.close()
)";

class SimPeers : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.ok()) << sim_.error(); }
    bool tcp() const { return GetParam(); }

    Runtime rt_;
    RunningSim sim_{rt_, cold_room(), cold_room_unit, "127.0.0.1:0", true, 57600};
    hvx_test::TempDir dir_;
};

TEST_P(SimPeers, Pymodbus) {
    hvx_test::write_text(dir_ / "client.py", pymodbus_client);
    const std::string target = tcp() ? "tcp " + std::to_string(sim_.port()) : "rtu " + sim_.rtu_path();
    const std::string out = hvx_test::command_output("timeout 30 /usr/bin/python3 " + (dir_ / "client.py").string() + " " + target);
    EXPECT_NE(out.find("write ok"), std::string::npos) << out;
    // temp_aux shows its sentinel, setpoint what was written, defrost_interval its preset.
    EXPECT_NE(out.find("read "), std::string::npos) << out;
    std::istringstream values(out.substr(out.find("read ") + 5));
    std::vector<int> regs;
    for (std::string v; std::getline(values, v, ',') && regs.size() < 18;) regs.push_back(std::stoi(v));
    ASSERT_EQ(regs.size(), 18u) << out;
    EXPECT_EQ(regs[2], 32767);
    EXPECT_EQ(regs[3], 65336);
    EXPECT_EQ(regs[7], 6);
    EXPECT_NE(out.find("exception 2"), std::string::npos) << out;
}

TEST_P(SimPeers, Libmodbus) {
    modbus_t* ctx = tcp() ? modbus_new_tcp("127.0.0.1", sim_.port())
                          : modbus_new_rtu(sim_.rtu_path().c_str(), 57600, 'N', 8, 1);
    ASSERT_NE(ctx, nullptr);
    modbus_set_slave(ctx, cold_room_unit);
    modbus_set_response_timeout(ctx, 2, 0);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    std::uint16_t regs[18] = {};
    EXPECT_EQ(modbus_read_registers(ctx, 0, 18, regs), 18) << modbus_strerror(errno);
    EXPECT_EQ(regs[2], 32767);
    EXPECT_EQ(regs[9], 30);  // defrost_max_time
    // FC16 across setpoint and differential; then the write is visible to the next read.
    const std::uint16_t words[2] = {static_cast<std::uint16_t>(-150), 25};
    EXPECT_EQ(modbus_write_registers(ctx, 3, 2, words), 2) << modbus_strerror(errno);
    EXPECT_EQ(modbus_read_registers(ctx, 3, 2, regs), 2);
    EXPECT_EQ(regs[0], words[0]);
    EXPECT_EQ(regs[1], 25);
    // A read-only register refuses the write: exception 2.
    EXPECT_EQ(modbus_write_register(ctx, 0, 1), -1);
    EXPECT_EQ(errno, EMBXILADD);
    modbus_close(ctx);
    modbus_free(ctx);
}

TEST_P(SimPeers, Mbpoll) {
    const std::string common = " -a 10 -t 4 -0 -r 7 -c 3 -1 -o 2 ";
    const std::string command = tcp() ? "timeout 20 mbpoll -m tcp -p " + std::to_string(sim_.port()) + common + "127.0.0.1"
                                      : "timeout 20 mbpoll -m rtu -b 57600 -P none" + common + sim_.rtu_path();
    const std::string out = hvx_test::command_output(command + " 2>&1");
    // defrost_interval 6 h, defrost_end_temp 8.0 °C (raw 80), defrost_max_time 30 min.
    EXPECT_NE(out.find("[7]: \t6"), std::string::npos) << out;
    EXPECT_NE(out.find("[8]: \t80"), std::string::npos) << out;
    EXPECT_NE(out.find("[9]: \t30"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Sides, SimPeers, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Tcp" : "Rtu"; });

}  // namespace
