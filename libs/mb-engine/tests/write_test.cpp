// The write path: the refusals of Write, BlockWrite and Request with their texts, and the jobs
// against a scripted device: read-back, clamping, broadcasts, block failures, log bounds.
#include "exchange_fixture.hpp"

#include <mb_engine/commands.hpp>
#include <mb_engine/write_path.hpp>

#include <gtest/gtest.h>

namespace {

using namespace mb_exchange_test;
using mb_core::RegisterKind;
using mb_engine::engine::ConnCommand;
using mb_engine::engine::RequestOperation;
using mb_engine::engine::WriteBlock;
using mb_engine::model::WriteResult;

// The map of the write tests: plain registers 0..3, a float32 at 10, a bounded register at 20,
// a group of two at 30 and 31, a read-only one at 40, a coil at 0 and an input register at 0.
std::shared_ptr<const mb_core::Map> write_map() {
    // Extends a copy and leaves the map it came from alone. Callers get it as const, so the rigs
    // can share it without one changing it for another.
    auto map = std::make_shared<mb_core::Map>(*holding_map(4));
    // Starts from a writable holding register and applies `tweak` last, so a tweak can override
    // any of these defaults, as "serial" does with `writable`.
    auto add = [&](std::uint16_t address, std::string name, auto tweak) {
        mb_core::Register r;
        r.address = address;
        r.name = std::move(name);
        r.kind = RegisterKind::Holding;
        r.writable = true;
        tweak(r);
        map->registers.push_back(std::move(r));
    };
    // A float32 fills two words, so this register covers addresses 10 and 11.
    add(10, "flow", [](mb_core::Register& r) { r.type = mb_core::ValueType::F32; });
    add(20, "setpoint", [](mb_core::Register& r) {
        r.min = 0;
        r.max = 100;
    });
    add(30, "pid_p", [](mb_core::Register& r) { r.group = "pid"; });
    add(31, "pid_i", [](mb_core::Register& r) { r.group = "pid"; });
    add(40, "serial", [](mb_core::Register& r) { r.writable = false; });
    // Shares address 0 with "r0" and "temp"; only the kind tells them apart, which is why the
    // tests look registers up by name.
    add(0, "relay", [](mb_core::Register& r) { r.kind = RegisterKind::Coil; });
    add(0, "temp", [](mb_core::Register& r) { r.kind = RegisterKind::Input; });
    return map;
}

// Write commands name a register by its position in the map, and this turns a name into that
// position.
std::size_t index_of(const mb_core::Map& map, const std::string& name) {
    for (std::size_t i = 0; i < map.registers.size(); ++i)
        if (map.registers[i].name == name) return i;
    // Far past the end of this small map, so a mistyped name cannot silently hit another register.
    return 999;
}

// Flattens the variant to one text so that whole logs can be compared as lists. "read back" is
// what remains once error, pending and written are ruled out.
std::string result_text(const WriteResult& r) {
    if (const auto* e = std::get_if<WriteResult::Error>(&r.value)) return e->text;
    if (std::holds_alternative<WriteResult::Pending>(r.value)) return "pending";
    if (std::holds_alternative<WriteResult::Written>(r.value)) return "written";
    return "read back";
}

struct WriteRig : Rig {
    FakeDevice device;
    std::shared_ptr<const mb_core::Map> map = write_map();

    // The base is built before `device` exists, so it starts with empty arguments and is linked to
    // the device in the body. Unit 0 is added with the same map so that broadcast writes find
    // their registers.
    explicit WriteRig(std::vector<std::uint8_t> units = {1, 0}) : Rig({}, {}) {
        device.units[1] = {};
        relink(device.responder());
        add_devices(std::move(units), map);
    }
    // Only checks, logs and queues; nothing reaches the device until run_jobs.
    void write(std::uint8_t unit, const std::string& name, std::vector<std::uint16_t> values, std::uint64_t id = 1) {
        mb_engine::conn::accept_write(conn, ConnCommand::Write{unit, index_of(*map, name), id, std::move(values)});
    }
    // Runs every queued job.
    void run_jobs() {
        run([&]() -> asio::awaitable<void> {
            // The job is moved out and popped before it runs, so the queue is free to change while
            // the job is suspended. Jobs run in the order they were accepted.
            while (!conn.jobs.empty()) {
                auto job = std::move(conn.jobs.front());
                conn.jobs.pop_front();
                co_await mb_engine::conn::run_job(conn, std::move(job));
            }
        });
    }
    // Results in log order, oldest first.
    std::vector<std::string> write_texts() const {
        std::vector<std::string> out;
        for (const auto& w : model().writes) out.push_back(result_text(w.result));
        return out;
    }
};

TEST(Write, RefusalsCarryTheirTexts) {
    struct Case {
        std::uint8_t unit;
        std::string reg;
        std::vector<std::uint16_t> values;
        std::string text;
        bool read_only = false;
        bool broadcast = false;
    };
    // The values sit just beyond a rule: 101 against a maximum of 100, one word where a float32
    // needs two, and address 30 without 31, though both belong to group "pid".
    const std::vector<Case> cases{
        {7, "r0", {1}, "unit 7 has no register #0 (is its map loaded?)"},
        {1, "r0", {1}, "read-only connection: writes are refused", true},
        {1, "serial", {1}, "serial is not writable"},
        {1, "temp", {1}, "temp is not writable"},
        {1, "flow", {1}, "flow takes 2 words, got 1"},
        {1, "setpoint", {101}, "setpoint: 101 is outside 0..=100"},
        {1, "pid_p", {1}, "group \"pid\" must be written together; the block covers only part of it"},
        {0, "r1", {1}, "unit 0 is broadcast: every device on the line would apply it, and none answers"},
        {0, "relay", {1}, "unit 0 is broadcast: every device on the line would apply it, and none answers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh rig for each row, so the log holds that row's entry alone.
        WriteRig rig;
        rig.conn.read_only = c.read_only;
        rig.conn.allow_broadcast = c.broadcast;
        // An id other than the default 1, so the check below shows that it is carried through to
        // the log.
        rig.write(c.unit, c.reg, c.values, 42);
        ASSERT_EQ(rig.model().writes.size(), 1u);
        const auto entry = rig.model().writes[0];
        EXPECT_EQ(result_text(entry.result), c.text);
        // A refused write is logged with the values asked for.
        EXPECT_EQ(entry.values, c.values);
        EXPECT_EQ(entry.request_id, 42u);
        // A refusal must leave nothing behind to send and must not ask for a connection either.
        EXPECT_TRUE(rig.conn.jobs.empty());
        EXPECT_FALSE(rig.conn.want_connected);
    }
    // A unit above 247 is refused even when the device was saved with it.
    WriteRig rig({248});
    // This unit does have a map here, so the refusal comes from the unit range and not from a
    // missing register.
    rig.write(248, "r0", {1});
    EXPECT_EQ(rig.write_texts(), (std::vector<std::string>{"unit 248 is outside 1..=247"}));
}

TEST(Write, AcceptedWritesChooseTheirFunctionCode) {
    WriteRig rig;
    // One word goes out as a single-register write, while the two words of "flow" need the
    // multiple-register form.
    rig.write(1, "r2", {300});
    rig.write(1, "flow", {0x4148, 0});
    rig.write(1, "relay", {});
    rig.write(1, "relay", {0, 1});
    EXPECT_EQ(rig.write_texts(), (std::vector<std::string>(4, "pending")));
    EXPECT_TRUE(rig.conn.want_connected);
    ASSERT_EQ(rig.conn.jobs.size(), 4u);
    std::vector<mb_core::pdu::Request> requests;
    // std::get throws if a job is of another kind, so this also checks that each one is a register
    // write.
    for (const auto& j : rig.conn.jobs) requests.push_back(std::get<mb_engine::conn::Job::WriteRegister>(j.value).request);
    using R = mb_core::pdu::Request;
    EXPECT_EQ(requests[0], (R{R::WriteSingleRegister{2, 300}}));
    EXPECT_EQ(requests[1], (R{R::WriteMultipleRegisters{10, {0x4148, 0}}}));
    EXPECT_EQ(requests[2], (R{R::WriteSingleCoil{0, false}})) << "no value writes OFF";
    EXPECT_EQ(requests[3], (R{R::WriteSingleCoil{0, false}})) << "only the first value counts";
}

TEST(Write, ReadBackShowsWhatTheDeviceKept) {
    WriteRig rig;
    // The device now keeps 250 when it is sent 300, so the value asked for and the value kept can
    // be told apart.
    rig.device.clamp = 250;
    // Taken before the write, so written_since below reports only what changed after this point.
    const auto seen = rig.unit_model(0).changes.now();
    rig.write(1, "r2", {300}, 5);
    rig.run_jobs();
    const auto entry = rig.model().writes.at(0);
    // The log keeps both sides: `values` stays at the 300 asked for, and the result holds the 250
    // read back.
    EXPECT_EQ(entry.values, (std::vector<std::uint16_t>{300}));
    const auto* back = std::get_if<WriteResult::ReadBack>(&entry.result.value);
    ASSERT_TRUE(back) << result_text(entry.result);
    EXPECT_EQ(back->words, (std::vector<std::uint16_t>{250}));
    EXPECT_GT(back->latency_us, 0u);
    // No poll has run, so this reading can only come from the write job.
    const auto reading = rig.unit_model(0).readings.at(index_of(*rig.map, "r2"));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->words, (std::vector<std::uint16_t>{250}));
    std::vector<std::uint32_t> written;
    ASSERT_TRUE(rig.unit_model(0).changes.written_since(seen, written));
    EXPECT_EQ(written, (std::vector<std::uint32_t>{std::uint32_t(index_of(*rig.map, "r2"))})) << "views redo that reading";
    std::vector<std::uint8_t> purposes;
    // Exactly two exchanges, in this order: the write and then its read-back.
    for (const auto& f : rig.model().frames) purposes.push_back(f.purpose);
    EXPECT_EQ(purposes, (std::vector<std::uint8_t>{mb_engine::purpose::write, mb_engine::purpose::read_back}));
}

TEST(Write, ReadBackThatTimesOutLeavesWrittenAndWithoutReadbackNothingIsRead) {
    WriteRig rig;
    // Kept short because the read-back is meant to run into it.
    rig.conn.timeout_ms = 100;
    int n = 0;
    // Answers the first request, the write, and stays silent on the second, the read-back.
    rig.relink([&](std::span<const std::uint8_t> req) -> std::vector<Chunk> {
        if (n++ > 0) return {};
        return rig.device.answer(req);
    });
    rig.write(1, "r1", {9});
    rig.run_jobs();
    // The device confirmed the write, so a lost read-back does not turn it into an error.
    EXPECT_EQ(rig.write_texts(), (std::vector<std::string>{"written"}));

    WriteRig plain;
    plain.conn.readback = false;
    plain.write(1, "r1", {9});
    plain.run_jobs();
    EXPECT_EQ(plain.write_texts(), (std::vector<std::string>{"written"}));
    EXPECT_EQ(plain.model().frames.size(), 1u);
}

TEST(Write, BroadcastIsSentWithoutWaiting) {
    WriteRig rig;
    rig.conn.allow_broadcast = true;
    // As long as the bound checked below, so a job that waited for a reply would fail the test.
    rig.conn.timeout_ms = std::uint32_t(far_deadline.count());
    rig.write(0, "r1", {77});
    const auto started = Clock::now();
    rig.run_jobs();
    EXPECT_LT(Clock::now() - started, far_deadline) << "no wait for the time-out";
    const auto entry = rig.model().writes.at(0);
    EXPECT_EQ(entry.result, (WriteResult{WriteResult::Written{0}}));
    // The absence of an error says little when nobody answers, so the device's own register shows
    // that the frame arrived.
    EXPECT_EQ(rig.device.holding[1], 77);
}

TEST(BlockWrite, OneInvalidBlockRefusesAll) {
    WriteRig rig;
    // Only the middle block is wrong, 500 against a maximum of 100. The valid ones before and
    // after it must be refused too, each with its own entry in block order.
    mb_engine::conn::accept_block_write(
        rig.conn, ConnCommand::BlockWrite{3, {WriteBlock{1, 0, {1, 2}}, WriteBlock{1, 20, {500}}, WriteBlock{1, 2, {5}}}});
    EXPECT_EQ(rig.write_texts(), (std::vector<std::string>{"not sent: another block failed validation",
                                                           "setpoint: 500 is outside 0..=100",
                                                           "not sent: another block failed validation"}));
    EXPECT_TRUE(rig.conn.jobs.empty());

    rig.conn.read_only = true;
    // The same rig is used again, so only the newest entry belongs to this command.
    mb_engine::conn::accept_block_write(rig.conn, ConnCommand::BlockWrite{4, {WriteBlock{1, 0, {1}}}});
    EXPECT_EQ(rig.write_texts().back(), "read-only connection: writes are refused");
}

TEST(BlockWrite, AFailedBlockStopsTheOnesAfterIt) {
    WriteRig rig;
    rig.conn.timeout_ms = 5;
    rig.device.units[1] = {FakeDevice::Mode::Silent};
    // All three blocks are valid; the last one covers 30 and 31 together, as group "pid" demands.
    // They therefore pass the checks and fail only when they run.
    mb_engine::conn::accept_block_write(
        rig.conn, ConnCommand::BlockWrite{8, {WriteBlock{1, 0, {1}}, WriteBlock{1, 1, {2}}, WriteBlock{1, 30, {3, 4}}}});
    EXPECT_EQ(rig.write_texts(), (std::vector<std::string>(3, "pending")));
    rig.run_jobs();
    EXPECT_EQ(rig.write_texts(), (std::vector<std::string>{"no reply in 5 ms", "not sent: an earlier block failed",
                                                           "not sent: an earlier block failed"}));
    // Only the first block reached the line; the other two were given up without a frame.
    EXPECT_EQ(rig.model().frames.size(), 1u);
    EXPECT_EQ(rig.model().frames[0].fc, 16) << "a block of one value is still FC16";
}

TEST(BlockWrite, ABlockWhoseEarlierBlocksLeftTheLogGetsItsOwnResult) {
    WriteRig rig;
    rig.conn.timeout_ms = 100;
    rig.device.units[1] = {FakeDevice::Mode::Silent};
    mb_engine::conn::accept_block_write(rig.conn, ConnCommand::BlockWrite{8, {WriteBlock{1, 0, {1}}, WriteBlock{1, 1, {2}}}});
    // These 499 entries and the two blocks make 501, one more than the log holds, so the entry of
    // the first block drops out. Unit 7 has no map, so none of them queues a job.
    for (std::uint64_t id = 9; id < 9 + 499; ++id) rig.write(7, "r0", {1}, id);  // refused at once, logged
    ASSERT_EQ(rig.model().writes.front().request_id, 8u) << "only the first block has left the log";
    rig.run_jobs();
    // Both blocks carry id 8, so the address tells which one is left: 1 is the second block.
    const auto survivor = rig.model().writes.front();
    EXPECT_EQ(survivor.address, 1);
    // "no reply in 100 ms" belongs to the first block, whose entry is gone; it must not end up on
    // the entry that took its place at the front.
    EXPECT_EQ(result_text(survivor.result), "not sent: an earlier block failed");
}

TEST(Request, ChecksAndTexts) {
    WriteRig rig;
    // Sends one read and returns the text of its entry. The rig is shared, so entries pile up and
    // only the last one belongs to the call.
    auto read = [&](std::uint8_t unit, RegisterKind table, std::uint16_t start, std::uint16_t count) {
        mb_engine::conn::accept_request(rig.conn, ConnCommand::Request{unit, 1, RequestOperation{RequestOperation::Read{start, count, table}}});
        const auto r = rig.model().requests.back().result.value;
        if (const auto* e = std::get_if<mb_engine::model::RequestResult::Error>(&r)) return e->text;
        return std::string("pending");
    };
    EXPECT_EQ(read(1, RegisterKind::Holding, 0, 126), "quantity 126 outside 1..=125");
    // The largest quantity allowed for coils; the next line goes one above it.
    EXPECT_EQ(read(1, RegisterKind::Coil, 0, 2000), "pending");
    EXPECT_EQ(read(1, RegisterKind::Coil, 0, 2001), "quantity 2001 outside 1..=2000");
    // Addresses 65530 to 65535 are six registers, so ten would run past the end of the table.
    EXPECT_EQ(read(1, RegisterKind::Input, 65530, 10), "address 65530 + quantity 10 runs past 65535");
    EXPECT_EQ(read(0, RegisterKind::Holding, 0, 1), "unit 0 is the broadcast address: nothing answers a read");

    // Writes sent as requests are logged among the writes and not among the requests, so this
    // helper looks there.
    auto write = [&](std::uint8_t unit, RegisterKind table, std::uint16_t start, std::vector<std::uint16_t> values) {
        mb_engine::conn::accept_request(rig.conn, ConnCommand::Request{unit, 2, RequestOperation{RequestOperation::Write{values, start, table}}});
        return result_text(rig.model().writes.back().result);
    };
    EXPECT_EQ(write(1, RegisterKind::Holding, 0, {}), "nothing to write");
    EXPECT_EQ(write(1, RegisterKind::Discrete, 0, {1}), "Discrete input cannot be written");
    EXPECT_EQ(write(1, RegisterKind::Input, 0, {1}), "Input register cannot be written");
    EXPECT_EQ(write(1, RegisterKind::Holding, 0, std::vector<std::uint16_t>(124, 1)), "quantity 124 outside 1..=123");
    EXPECT_EQ(write(1, RegisterKind::Coil, 65535, {1, 1}), "address 65535 + quantity 2 runs past 65535");
    EXPECT_EQ(write(0, RegisterKind::Holding, 0, {1}), "unit 0 is broadcast: allow it in the connection first");
    EXPECT_EQ(write(1, RegisterKind::Coil, 3, {1, 0, 1}), "pending");
    // The rig has no unit 248, yet the range is what the text names.
    EXPECT_EQ(write(248, RegisterKind::Holding, 0, {1}), "unit 248 is outside 1..=247");
    // Set last, since it refuses the writes that follow.
    rig.conn.read_only = true;
    EXPECT_EQ(write(1, RegisterKind::Holding, 0, {1}), "read-only connection: writes are refused");
}

TEST(Request, ReadJobsReturnWordsOrTheOutcome) {
    WriteRig rig;
    rig.device.holding[5] = 55;
    rig.device.coils[2] = true;
    // Two reads and one write are queued before anything runs; their results must land in the
    // right entries of two separate logs.
    mb_engine::conn::accept_request(rig.conn, ConnCommand::Request{1, 1, RequestOperation{RequestOperation::Read{5, 1, RegisterKind::Holding}}});
    mb_engine::conn::accept_request(rig.conn, ConnCommand::Request{1, 2, RequestOperation{RequestOperation::Read{0, 3, RegisterKind::Coil}}});
    mb_engine::conn::accept_request(rig.conn, ConnCommand::Request{1, 3, RequestOperation{RequestOperation::Write{{1, 0, 1}, 8, RegisterKind::Coil}}});
    rig.run_jobs();
    const auto requests = rig.model().requests;
    using Done = mb_engine::model::RequestResult::Done;
    // Two and not three: the coil write went to the write log.
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_TRUE(std::holds_alternative<Done>(requests[0].result.value));
    EXPECT_EQ(std::get<Done>(requests[0].result.value).words, (std::vector<std::uint16_t>{55}));
    // The read starts at coil 0 and only coil 2 was set, so each coil takes one word of its own.
    EXPECT_EQ(std::get<Done>(requests[1].result.value).words, (std::vector<std::uint16_t>{0, 0, 1}));
    const auto coil_write = rig.model().writes.at(0).result;
    const auto* back = std::get_if<WriteResult::ReadBack>(&coil_write.value);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->words, (std::vector<std::uint16_t>{1, 0, 1})) << "coils read back as 0 and 1";

    // Changed only now, so the jobs above still met a device that answers normally.
    rig.device.units[1] = {FakeDevice::Mode::Exception, 2};
    mb_engine::conn::accept_request(rig.conn, ConnCommand::Request{1, 4, RequestOperation{RequestOperation::Read{5, 1, RegisterKind::Holding}}});
    rig.run_jobs();
    EXPECT_EQ(std::get<mb_engine::model::RequestResult::Error>(rig.model().requests.back().result.value).text,
              "exception 02 (Illegal data address)");
}

TEST(WriteLog, TheOldestOf500EntriesGoesAndAnEvictedJobStillRuns) {
    WriteRig rig;
    rig.write(1, "r3", {33}, 1);
    // 500 refused writes on top of the accepted one make 501 entries, so id 1 is evicted while its
    // job is still queued.
    for (std::uint64_t id = 2; id <= 501; ++id) rig.write(7, "r0", {1}, id);
    const auto writes = rig.model().writes;
    EXPECT_EQ(writes.size(), 500u);
    EXPECT_EQ(writes.front().request_id, 2u);
    rig.run_jobs();
    // The job does not depend on its log entry: the value is written although there is no place
    // left to show the result.
    EXPECT_EQ(rig.device.holding[3], 33);
    // Finishing the evicted job must not bring its entry back.
    EXPECT_EQ(rig.model().writes.size(), 500u);
}

}  // namespace
