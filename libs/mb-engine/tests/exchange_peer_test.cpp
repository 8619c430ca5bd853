// The engine's own exchanges against real servers: pymodbus 3.0.0 (under /usr/bin/python3) and
// libmodbus 3.1.6 (in this process), each as a Modbus TCP server and as a Modbus RTU server behind
// a socat pty pair. Each serves a device of 100 holding registers: the engine polls all of them,
// writes one and reads it back, and a unit scan finds exactly the units the server serves; a unit scan
// of a pymodbus server that refuses one unit and ignores others records every kind of reply.
#include "fixture.hpp"
#include <mb_engine_test/peers.hpp>

#include <mb_core/map.hpp>

#include <hvx_test/child_process.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace mb_engine_test;
using mb_engine::engine::Command;
using mb_engine::model::UnitStatus;
using mb_engine::model::WriteResult;
using mb_engine::shared::EngineState;

std::string writable_map_json(int count) {
    mb_core::Map map;
    map.title = "hundred";
    map.max_per_read = 125;
    for (int i = 0; i < count; ++i) {
        mb_core::Register r;
        r.address = static_cast<std::uint16_t>(i);
        r.name = "r" + std::to_string(i);
        r.kind = mb_core::RegisterKind::Holding;
        r.writable = true;
        map.registers.push_back(std::move(r));
    }
    return map.to_json().value();
}

class ExchangePeerTest : public testing::Test {
protected:
    void SetUp() override {
        hvx_test::write_text(dir_ / "hundred.mbmap.json", writable_map_json(100));
        hvx_test::write_text(dir_ / "server.py", pymodbus_server_script);
        mb_engine::engine::StartInputs inputs;
        inputs.maps_folder = dir_.path();
        inputs.timing.retry_unit = 100ms;
        inputs.timing.connect_timeout = 1000ms;
        auto started = mb_engine::engine::EngineHandle::start(std::move(inputs));
        ASSERT_TRUE(started) << started.error();
        engine_.emplace(std::move(*started));
    }

    mb_engine::shared::Shared& shared() { return *engine_->shared(); }

    mb_engine::ConnectionProfile profile(mb_engine::TransportProfile transport) {
        auto p = tcp_profile("peer", {1}, "hundred.mbmap.json");
        p.transport = std::move(transport);
        p.interval_ms = 50;
        p.timeout_ms = 500;
        return p;
    }

    // All 100 registers polled with the server's values, and the unit answering.
    void expect_polled() {
        const bool polled = wait_for(shared(), [](const EngineState& s) {
            const auto* c = s.connection("peer");
            if (!c || c->units.empty()) return false;
            const auto& u = c->units[0];
            if (u.status != UnitStatus{UnitStatus::Answering{}} || u.readings.size() != 100) return false;
            for (std::size_t i = 0; i < 100; ++i)
                if (!u.readings[i] || u.readings[i]->words != std::vector<std::uint16_t>{std::uint16_t(1000 + i)})
                    return false;
            return true;
        }, 10000ms);
        ASSERT_TRUE(polled) << last_error();
        // Once the server is up, polling goes on without a failure (a server still starting may
        // have missed the first requests).
        const auto c = *shared().snapshot().connection("peer");
        const std::uint64_t reads = c.units[0].reads, errors = c.units[0].errors;
        ASSERT_TRUE(wait_for(shared(), [&](const EngineState& s) { return s.connection("peer")->units[0].reads >= reads + 4; }));
        const auto later = *shared().snapshot().connection("peer");
        EXPECT_EQ(later.units[0].errors, errors) << last_error();
        EXPECT_GT(later.units[0].latency_avg, 0u);
        EXPECT_GT(later.stats.occupancy_pct, 0.0f);
    }

    // A write of register 7 comes back read as written, and the poll sees it too.
    void expect_write_read_back() {
        ASSERT_TRUE(engine_->send(Command{Command::Write{1, 7, 77, "peer", {4242}}}));
        const bool back = wait_for(shared(), [](const EngineState& s) {
            const auto* c = s.connection("peer");
            if (!c || c->writes.empty()) return false;
            const auto* read_back = std::get_if<WriteResult::ReadBack>(&c->writes.back().result.value);
            return read_back && read_back->words == std::vector<std::uint16_t>{4242};
        }, 5000ms);
        ASSERT_TRUE(back) << write_text();
        EXPECT_TRUE(wait_for(shared(), [](const EngineState& s) {
            const auto& r = s.connection("peer")->units[0].readings[7];
            return r && r->words == std::vector<std::uint16_t>{4242};
        }));
    }

    // Runs a unit scan of first..last to its end; its findings.
    std::vector<mb_engine::scanner::UnitFinding> scan_units(mb_engine::scanner::UnitScan units) {
        const mb_engine::scanner::ScanSettings settings{units};
        EXPECT_TRUE(engine_->send(Command{Command::StartScan{settings, "peer"}}));
        // The settings tell this scan's report from an earlier one's.
        const bool done = wait_for(shared(), [&](const EngineState& s) {
            return s.scan && s.scan->settings == settings && !s.scan->running && s.scan->progress == settings.total();
        }, 10000ms);
        EXPECT_TRUE(done);
        return shared().snapshot().scan->units;
    }

    // A unit scan of 1..8 has a finding for every unit, and exactly `units` answer with a value.
    void expect_scan_finds(std::vector<std::uint8_t> units) {
        std::vector<std::uint8_t> probed, found;
        for (const auto& f : scan_units({1, 8, false, 100})) {
            probed.push_back(f.unit);
            if (std::holds_alternative<mb_engine::scanner::UnitFinding::Value>(f.answer)) found.push_back(f.unit);
        }
        EXPECT_EQ(probed, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(found, units);
    }

    // A write sent while a scan runs goes out between its probes, not after the scan.
    void expect_write_between_probes() {
        const std::size_t before = shared().snapshot().connection("peer")->frame_count;
        ASSERT_TRUE(engine_->send(Command{Command::StartScan{
            mb_engine::scanner::ScanSettings{mb_engine::scanner::UnitScan{1, 8, false, 100}}, "peer"}}));
        ASSERT_TRUE(engine_->send(Command{Command::Write{1, 3, 78, "peer", {99}}}));
        std::vector<std::uint8_t> purposes;  // of the frames since the scan start, polls left out
        ASSERT_TRUE(wait_for(shared(), [&](const EngineState& s) {
            purposes.clear();
            for (const auto& f : s.connection("peer")->frames)
                if (f.seq > before && f.purpose != mb_engine::purpose::poll) purposes.push_back(f.purpose);
            return std::count(purposes.begin(), purposes.end(), mb_engine::purpose::scan_probe) == 8;
        }, 10000ms));
        const auto write = std::find(purposes.begin(), purposes.end(), mb_engine::purpose::write);
        ASSERT_NE(write, purposes.end());
        // The write joins the scan between two probes; how many probes went out before the engine saw
        // it depends on how the test thread is scheduled, so only waiting behind the whole scan fails.
        EXPECT_LT(std::count(purposes.begin(), write, mb_engine::purpose::scan_probe), 8)
            << "the write waited behind the scan";
        EXPECT_EQ(std::count(purposes.begin(), purposes.end(), mb_engine::purpose::scan_probe), 8);
    }

    std::string last_error() {
        const auto s = shared().snapshot();
        const auto* c = s.connection("peer");
        if (!c || c->units.empty()) return "no model";
        return c->units[0].last_error.value_or("no error") + ", state " + std::to_string(c->state.value.index());
    }
    std::string write_text() {
        const auto s = shared().snapshot();
        const auto* c = s.connection("peer");
        if (!c || c->writes.empty()) return "no write";
        const auto& r = c->writes.back().result.value;
        if (const auto* e = std::get_if<WriteResult::Error>(&r)) return e->text;
        return "result " + std::to_string(r.index());
    }

    hvx_test::TempDir dir_;
    std::optional<mb_engine::engine::EngineHandle> engine_;
};

TEST_F(ExchangePeerTest, Pymodbus300TcpServer) {
    RecordProperty("peer", "pymodbus 3.0.0 (python3-pymodbus), Modbus TCP, units 1, 2, 5");
    std::uint16_t port = 0;
    const auto server = hvx_test::start_listening({"/usr/bin/python3", (dir_ / "server.py").string(), "tcp", "0", "1,2,5"},
                                                  port, 10'000);
    ASSERT_NE(port, 0) << "pymodbus did not listen";
    ASSERT_TRUE(engine_->send(Command{Command::Upsert{profile(
        mb_engine::TransportProfile{mb_engine::TransportProfile::Tcp{"127.0.0.1", port, std::nullopt}})}}));
    expect_polled();
    expect_write_read_back();
    expect_scan_finds({1, 2, 5});
    expect_write_between_probes();
}

// pymodbus serving units 1 and 5 with holding register 0, unit 3 with registers from 10 on only (so
// that reading 0 answers exception 02), and keeping quiet for the units it does not serve.
const std::string pymodbus_mixed_script = std::string(pymodbus_serve_tcp) + R"(
import logging, sys
logging.disable(logging.CRITICAL)
from pymodbus.datastore import ModbusSequentialDataBlock, ModbusSlaveContext, ModbusServerContext
def unit(start):
    return ModbusSlaveContext(hr=ModbusSequentialDataBlock(start, [1000 + i for i in range(100)]), zero_mode=True)
context = ModbusServerContext(slaves={1: unit(0), 3: unit(10), 5: unit(0)}, single=False)
serve_tcp(context, int(sys.argv[1]), ignore_missing_slaves=True)
)";

TEST_F(ExchangePeerTest, Pymodbus300UnitScanRecordsEveryReplyKind) {
    RecordProperty("peer", "pymodbus 3.0.0 (python3-pymodbus), Modbus TCP, units 1, 5 and 3 without holding 0");
    hvx_test::write_text(dir_ / "mixed.py", pymodbus_mixed_script);
    std::uint16_t port = 0;
    const auto server = hvx_test::start_listening({"/usr/bin/python3", (dir_ / "mixed.py").string(), "0"}, port, 10'000);
    ASSERT_NE(port, 0) << "pymodbus did not listen";
    ASSERT_TRUE(engine_->send(Command{Command::Upsert{profile(
        mb_engine::TransportProfile{mb_engine::TransportProfile::Tcp{"127.0.0.1", port, std::nullopt}})}}));
    expect_polled();
    using Finding = mb_engine::scanner::UnitFinding;
    using Answer = decltype(Finding::answer);
    const std::vector<std::pair<int, Answer>> want{{1, Finding::Value{1000}}, {2, Finding::NoReply{}},
                                                   {3, Finding::Exception{2}}, {4, Finding::NoReply{}},
                                                   {5, Finding::Value{1000}}, {6, Finding::NoReply{}}};
    // The switch travels with the report; the findings do not depend on it.
    for (bool exception_counts : {false, true}) {
        SCOPED_TRACE(exception_counts);
        const auto findings = scan_units({1, 6, exception_counts, 100});
        std::vector<std::pair<int, Answer>> found;
        for (const auto& f : findings) found.emplace_back(f.unit, f.answer);
        EXPECT_EQ(found, want);
        const auto scan = *shared().snapshot().scan;
        EXPECT_EQ(std::get<mb_engine::scanner::UnitScan>(scan.settings.value).exception_counts, exception_counts);
    }
}

TEST_F(ExchangePeerTest, Pymodbus300RtuServerBehindSocatPtyPair) {
    RecordProperty("peer", "pymodbus 3.0.0 (python3-pymodbus), Modbus RTU over a socat 1.7.4 pty pair, units 1, 3");
    const std::string line_a = (dir_ / "ttyA").string(), line_b = (dir_ / "ttyB").string();
    Process socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + line_a, "pty,raw,echo=0,link=" + line_b});
    ASSERT_TRUE(socat.started());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(line_a) && std::filesystem::exists(line_b); }));
    Process server({"/usr/bin/python3", (dir_ / "server.py").string(), "rtu", line_b, "1,3"});
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(engine_->send(Command{Command::Upsert{profile(mb_engine::TransportProfile{
        mb_engine::TransportProfile::Rtu{line_a, mb_engine::LineSettings{38400, 8, mb_core::Parity::None, 1}, false}})}}));
    expect_polled();
    expect_write_read_back();
    expect_scan_finds({1, 3});
    const auto frames = shared().snapshot().connection("peer")->frames;
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().request.size(), 8u) << "an RTU probe: unit, FC03, address, quantity, CRC";
}

TEST_F(ExchangePeerTest, Libmodbus316TcpServer) {
    RecordProperty("peer", std::string("libmodbus ") + LIBMODBUS_VERSION_STRING + ", Modbus TCP");
    LibmodbusServer server;
    const std::uint16_t port = server.port();
    ASSERT_TRUE(server.listening());
    ASSERT_TRUE(engine_->send(Command{Command::Upsert{profile(
        mb_engine::TransportProfile{mb_engine::TransportProfile::Tcp{"127.0.0.1", port, std::nullopt}})}}));
    expect_polled();
    expect_write_read_back();
    // libmodbus's TCP server answers whatever unit it is asked.
    expect_scan_finds({1, 2, 3, 4, 5, 6, 7, 8});
}

TEST_F(ExchangePeerTest, Libmodbus316RtuServerBehindSocatPtyPair) {
    RecordProperty("peer", std::string("libmodbus ") + LIBMODBUS_VERSION_STRING + ", Modbus RTU over a socat 1.7.4 pty pair, unit 1");
    const std::string line_a = (dir_ / "ttyA").string(), line_b = (dir_ / "ttyB").string();
    Process socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + line_a, "pty,raw,echo=0,link=" + line_b});
    ASSERT_TRUE(socat.started());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(line_a) && std::filesystem::exists(line_b); }));
    LibmodbusRtuServer server(line_b, 38400, 1);
    ASSERT_TRUE(server.open()) << "libmodbus could not open " << line_b;
    ASSERT_TRUE(engine_->send(Command{Command::Upsert{profile(mb_engine::TransportProfile{
        mb_engine::TransportProfile::Rtu{line_a, mb_engine::LineSettings{38400, 8, mb_core::Parity::None, 1}, false}})}}));
    expect_polled();
    expect_write_read_back();
    expect_scan_finds({1});
}

}  // namespace
