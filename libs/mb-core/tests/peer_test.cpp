// The codec against independent Modbus implementations: frames built here must equal the frames
// pymodbus 3.0 builds for the same requests, and a libmodbus 3.1.6 TCP server on loopback must
// accept every request and answer with replies this codec decodes to what it holds.
#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>
#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <thread>

namespace {

using mb_core::pdu::ExceptionCode;
using mb_core::pdu::Request;
using mb_core::pdu::Response;

// pymodbus builds the frames; the requests are the same as `pymodbus_requests` below, in order.
constexpr const char* pymodbus_script = R"(
import random
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.framer.socket_framer import ModbusSocketFramer
from pymodbus.factory import ClientDecoder
from pymodbus.utilities import computeCRC
from pymodbus.bit_read_message import ReadCoilsRequest, ReadDiscreteInputsRequest
from pymodbus.register_read_message import ReadHoldingRegistersRequest, ReadInputRegistersRequest
from pymodbus.bit_write_message import WriteSingleCoilRequest, WriteMultipleCoilsRequest
from pymodbus.register_write_message import WriteSingleRegisterRequest, WriteMultipleRegistersRequest
reqs = [ReadCoilsRequest(20, 10, unit=5), ReadDiscreteInputsRequest(0, 2000, unit=5),
        ReadHoldingRegistersRequest(107, 3, unit=5), ReadInputRegistersRequest(65411, 125, unit=5),
        WriteSingleCoilRequest(172, True, unit=5), WriteSingleCoilRequest(3, False, unit=5),
        WriteSingleRegisterRequest(7, 300, unit=5),
        WriteMultipleCoilsRequest(19, [True, False, True] + [False] * 6 + [True], unit=5),
        WriteMultipleRegistersRequest(1, [10, 258, 65535], unit=5)]
rtu = ModbusRtuFramer(ClientDecoder())
tcp = ModbusSocketFramer(ClientDecoder())
for r in reqs:
    print(rtu.buildPacket(r).hex(), tcp.buildPacket(r).hex())
rng = random.Random(7)
for n in range(200):
    data = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 256)))
    print(data.hex(), computeCRC(data))
)";

const Request pymodbus_requests[] = {
    Request{Request::ReadCoils{20, 10}},
    Request{Request::ReadDiscreteInputs{0, 2000}},
    Request{Request::ReadHoldingRegisters{107, 3}},
    Request{Request::ReadInputRegisters{65411, 125}},
    Request{Request::WriteSingleCoil{172, true}},
    Request{Request::WriteSingleCoil{3, false}},
    Request{Request::WriteSingleRegister{7, 300}},
    Request{Request::WriteMultipleCoils{19, {true, false, true, false, false, false, false, false, false, true}}},
    Request{Request::WriteMultipleRegisters{1, {10, 258, 65535}}},
};

std::string run_python(const std::string& script) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "peer.py", script);
    const std::string command = "/usr/bin/python3 " + (dir / "peer.py").string() + " 2>&1";
    return hvx_test::command_output(command);
}

TEST(Peer, FramesAndCrcsMatchPymodbus) {
    std::istringstream lines(run_python(pymodbus_script));
    for (const auto& request : pymodbus_requests) {
        std::string rtu_hex, tcp_hex;
        ASSERT_TRUE(lines >> rtu_hex >> tcp_hex) << "pymodbus (python3-pymodbus) did not answer: " << lines.str();
        EXPECT_EQ(mb_core::frame::build_rtu_frame(5, request), hvx_test::bytes(rtu_hex)) << rtu_hex;
        // pymodbus numbers its transactions itself; take its id and compare the rest.
        const auto theirs = hvx_test::bytes(tcp_hex);
        ASSERT_GE(theirs.size(), 2u);
        const auto tid = static_cast<std::uint16_t>(theirs[0] << 8 | theirs[1]);
        EXPECT_EQ(mb_core::frame::build_mbap_frame(tid, 5, request), theirs) << tcp_hex;
    }
    int crcs = 0;
    for (std::string data_hex, crc_text; lines >> data_hex >> crc_text; ++crcs) {
        const auto data = hvx_test::bytes(data_hex);
        // pymodbus gives the two CRC bytes in wire order as one big-endian number.
        const unsigned wire = std::stoul(crc_text);
        const std::uint16_t crc = mb_core::frame::crc16(data);
        EXPECT_EQ(wire, unsigned((crc & 0xFF) << 8 | crc >> 8)) << data_hex;
    }
    EXPECT_EQ(crcs, 200);
}

// A libmodbus TCP server with 100 of each kind of data, answering one client until it leaves.
class LibmodbusServer {
public:
    LibmodbusServer() {
        ctx_ = modbus_new_tcp("127.0.0.1", 0);  // any free port
        map_ = modbus_mapping_new_start_address(0, 100, 0, 100, 0, 100, 0, 100);
        map_->tab_input_bits[4] = 1;
        map_->tab_input_bits[6] = 1;
        map_->tab_input_registers[3] = 0x1234;
        map_->tab_input_registers[4] = 0xFF38;
        listen_ = modbus_tcp_listen(ctx_, 1);
        if (listen_ >= 0) port_ = hvx_test::local_port(listen_);
        thread_ = std::thread([this] { serve(); });
    }
    ~LibmodbusServer() {
        if (listen_ >= 0) ::shutdown(listen_, SHUT_RDWR);  // wakes an accept that no client reached
        thread_.join();
        modbus_mapping_free(map_);
        modbus_close(ctx_);
        modbus_free(ctx_);
        if (listen_ >= 0) ::close(listen_);
    }
    std::uint16_t port() const { return port_; }
    bool listening() const { return listen_ >= 0; }

private:
    void serve() {
        if (listen_ < 0 || modbus_tcp_accept(ctx_, &listen_) < 0) return;
        std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            const int n = modbus_receive(ctx_, query);
            if (n < 0) return;  // the client closed the connection
            if (n > 0) modbus_reply(ctx_, query, n, map_);
        }
    }

    std::uint16_t port_ = 0;
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    int listen_ = -1;
    std::thread thread_;
};

class Client {
public:
    explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        timeval two_seconds{2, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &two_seconds, sizeof two_seconds);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }

    // Sends one frame and reads one whole MBAP frame back (header first, then what it announces).
    std::vector<std::uint8_t> exchange(const std::vector<std::uint8_t>& frame) {
        if (::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size())) return {};
        std::vector<std::uint8_t> reply(6);
        if (!read_exactly(reply.data(), 6)) return {};
        const std::size_t length = reply[4] << 8 | reply[5];
        reply.resize(6 + length);
        if (!read_exactly(reply.data() + 6, length)) return {};
        return reply;
    }

private:
    bool read_exactly(std::uint8_t* out, std::size_t n) {
        while (n > 0) {
            const ssize_t got = ::recv(fd_, out, n, 0);
            if (got <= 0) return false;
            out += got;
            n -= std::size_t(got);
        }
        return true;
    }

    int fd_;
    bool connected_ = false;
};

TEST(Peer, LibmodbusServerAnswersEveryFunction) {
    LibmodbusServer server;
    ASSERT_TRUE(server.listening()) << "libmodbus could not listen on port " << server.port();
    Client client(server.port());
    ASSERT_TRUE(client.connected());

    const struct {
        Request request;
        Response expected;
    } steps[] = {
        {Request{Request::WriteMultipleRegisters{10, {1, 2, 0xFFFF}}}, Response{Response::WriteMultiple{10, 3}}},
        {Request{Request::ReadHoldingRegisters{10, 3}}, Response{Response::Registers{{1, 2, 0xFFFF}}}},
        {Request{Request::WriteSingleRegister{5, 300}}, Response{Response::WriteSingleRegister{5, 300}}},
        {Request{Request::ReadHoldingRegisters{5, 1}}, Response{Response::Registers{{300}}}},
        {Request{Request::WriteSingleCoil{7, true}}, Response{Response::WriteSingleCoil{7, true}}},
        {Request{Request::WriteMultipleCoils{20, {true, false, true, false, false, false, false, false, false, true}}},
         Response{Response::WriteMultiple{20, 10}}},
        {Request{Request::ReadCoils{20, 10}},
         Response{Response::Bits{{true, false, true, false, false, false, false, false, false, true}}}},
        {Request{Request::ReadCoils{7, 1}}, Response{Response::Bits{{true}}}},
        {Request{Request::WriteSingleCoil{7, false}}, Response{Response::WriteSingleCoil{7, false}}},
        {Request{Request::ReadCoils{7, 1}}, Response{Response::Bits{{false}}}},
        {Request{Request::ReadDiscreteInputs{3, 5}}, Response{Response::Bits{{false, true, false, true, false}}}},
        {Request{Request::ReadInputRegisters{3, 2}}, Response{Response::Registers{{0x1234, 0xFF38}}}},
        {Request{Request::ReadHoldingRegisters{99, 5}},
         Response{Response::Exception{3, ExceptionCode::IllegalDataAddress}}},
    };
    std::uint16_t tid = 0xFFF0;
    for (const auto& step : steps) {
        ++tid;
        const auto reply = client.exchange(mb_core::frame::build_mbap_frame(tid, 1, step.request));
        const std::string label = mb_core::pdu::short_label(step.request);
        auto frame = mb_core::frame::check_mbap(reply);
        ASSERT_TRUE(frame) << label << ": " << (reply.empty() ? "no reply" : frame.error().message());
        EXPECT_EQ(frame->transaction, tid) << label;
        EXPECT_EQ(frame->unit, 1) << label;
        auto response = mb_core::pdu::parse_response(step.request, frame->pdu);
        ASSERT_TRUE(response) << label << ": " << response.error().message();
        EXPECT_EQ(*response, step.expected) << label;
    }
}

}  // namespace
