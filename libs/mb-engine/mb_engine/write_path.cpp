// The checks of the user's writes and one-off requests. A refusal is logged at once with its
// reason; an acceptance is logged as pending, asks for the link and queues the job. The guards of a
// single-register write are the block write's: a device saved with unit 0 or a value outside the
// register's limits must not reach the bus because a view forgot a check.
#include <mb_engine/write_path.hpp>

#include <mb_engine/write_log.hpp>

#include <mb_core/write.hpp>

#include <fmt/format.h>

namespace mb_engine::conn {
namespace {

using mb_core::RegisterKind;
using mb_core::pdu::Request;
using model::WriteResult;

constexpr const char* read_only_text = "read-only connection: writes are refused";

WriteResult error(std::string text) { return WriteResult{WriteResult::Error{std::move(text)}}; }

// The first device with this unit, or null. The pointer leads into c.devices, so it holds only
// while that list is unchanged.
const DevicePoll* device_of(const Conn& c, std::uint8_t unit) {
    for (const auto& d : c.devices)
        if (d.unit == unit) return &d;
    return nullptr;
}

// The planner's issues of a block, joined by "; ".
std::string issues_text(const mb_core::write::BlockPlan& plan) {
    // A plan without issues gives an empty string, which accept_block_write takes to mean that the
    // block passed.
    std::string text;
    for (const auto& issue : plan.issues) {
        if (!text.empty()) text += "; ";
        text += issue.fmt();
    }
    return text;
}

// The unit guards of the planner, for writes it does not plan (coils).
std::optional<std::string> unit_issue(std::uint8_t unit, bool allow_broadcast) {
    using mb_core::write::WriteError;
    // With broadcast allowed, units 0 to 247 pass and 248 is refused.
    if (unit == 0 && !allow_broadcast) return WriteError{WriteError::Broadcast{}}.fmt();
    if (unit > 247) return WriteError{WriteError::UnitRange{unit}}.fmt();
    return std::nullopt;
}

// A holding-register write: one word as a single-register write, more as a multiple-register one.
std::expected<Request, mb_core::pdu::PduError> holding_write(std::uint16_t start, std::vector<std::uint16_t> words) {
    // Start 100 with the single word 5 becomes WriteSingleRegister{100, 5}. Other sizes go to the
    // PDU builder, whose error is handed to the caller.
    if (words.size() == 1) return Request{Request::WriteSingleRegister{start, words.front()}};
    return mb_core::pdu::write_registers_request(start, std::move(words));
}

// Asks for the link and queues an accepted job; its log entries are already pending.
void queue(Conn& c, Job job) {
    // Set even when the link is down, so that the job has a link to run on.
    c.want_connected = true;
    c.jobs.push_back(std::move(job));
}

// The pending entry is logged before the job is queued, because run_job completes an entry by
// looking it up and would find none otherwise.
void accept(Conn& c, std::uint8_t unit, std::uint16_t address, std::vector<std::uint16_t> values, std::uint64_t id,
            Job job) {
    log_write(c, unit, address, std::move(values), id, WriteResult{WriteResult::Pending{}});
    queue(c, std::move(job));
}

}  // namespace

// Checks run from the register's existence to its value, and the first that fails logs the refusal
// and ends the call. Nothing is queued until all have passed.
void accept_write(Conn& c, engine::ConnCommand::Write cmd) {
    // Moves the values out of the command, so each call has to end the function. The text is built
    // before the move, so a message can still quote cmd.values.size().
    auto refuse = [&](std::uint16_t address, std::string text) {
        log_write(c, cmd.unit, address, std::move(cmd.values), cmd.request_id, error(std::move(text)));
    };
    const DevicePoll* device = device_of(c, cmd.unit);
    // Without a known register there is no address to log, hence 0. The tests run left to right,
    // so neither the device nor its map is used when missing.
    if (!device || !device->map || cmd.register_index >= device->map->registers.size())
        return refuse(0, fmt::format("unit {} has no register #{} (is its map loaded?)", cmd.unit, cmd.register_index));
    const mb_core::Register& reg = device->map->registers[cmd.register_index];
    if (c.read_only) return refuse(reg.address, read_only_text);
    // Discrete and input registers are refused even if the map marks them writable, as Modbus has
    // no function to write them.
    if (!reg.writable || reg.kind == RegisterKind::Discrete || reg.kind == RegisterKind::Input)
        return refuse(reg.address, fmt::format("{} is not writable", reg.name));

    std::optional<Request> request;
    if (reg.kind == RegisterKind::Coil) {
        if (auto issue = unit_issue(cmd.unit, c.allow_broadcast)) return refuse(reg.address, *issue);
        // The first word decides: nonzero is on. The test for empty comes first because front() on
        // an empty vector is undefined.
        request = Request{Request::WriteSingleCoil{reg.address, !cmd.values.empty() && cmd.values.front() != 0}};
    } else {
        const unsigned width = reg.type.word_count();
        // The value has to fill the register's type exactly: a type two words wide refuses one
        // word as well as three.
        if (cmd.values.size() != width)
            return refuse(reg.address, fmt::format("{} takes {} words, got {}", reg.name, width, cmd.values.size()));
        // Unit, limits and write groups as a block write of exactly this register checks them.
        const mb_core::write::BlockInput block{reg.address, cmd.values, cmd.unit};
        // One block goes in, so its issues are read from the first plan.
        const auto plans = mb_core::write::plan_writes(std::span(&block, 1), device->map->registers, c.allow_broadcast);
        if (!plans.front().issues.empty()) return refuse(reg.address, issues_text(plans.front()));
        // Passes a copy, as a refusal or the log entry below still needs the values.
        auto built = holding_write(reg.address, cmd.values);
        if (!built) return refuse(reg.address, built.error().message());
        request = std::move(*built);
    }
    const std::uint16_t address = reg.address;
    accept(c, cmd.unit, address, std::move(cmd.values), cmd.request_id,
           Job{Job::WriteRegister{cmd.unit, static_cast<std::size_t>(cmd.register_index), std::move(*request),
                                  cmd.request_id}});
}

// All or nothing: every block is checked and every request built before anything is logged as
// pending, and the blocks then travel as one job. One bad block refuses them all, so a block write
// never starts with a block known to be wrong.
void accept_block_write(Conn& c, engine::ConnCommand::BlockWrite cmd) {
    // One log entry per block, each with its place in the block write.
    auto log_blocks = [&](const std::function<WriteResult(std::size_t)>& result) {
        for (std::size_t k = 0; k < cmd.blocks.size(); ++k) {
            auto& b = cmd.blocks[k];
            // Moves the values out of the command, so the log can be written only once, after the
            // requests have been built from copies.
            log_write(c, b.unit, b.start, std::move(b.values), cmd.request_id, result(k), k);
        }
    };
    auto refuse_all = [&](const std::function<std::string(std::size_t)>& text) {
        log_blocks([&](std::size_t k) { return error(text(k)); });
    };
    if (c.read_only) return refuse_all([](std::size_t) { return std::string(read_only_text); });

    std::vector<std::string> issues(cmd.blocks.size());
    bool any_issue = false;
    for (std::size_t k = 0; k < cmd.blocks.size(); ++k) {
        const auto& b = cmd.blocks[k];
        // A broadcast belongs to no device of its own, so it is checked against the map of the
        // first one. With no device or no loaded map the planner gets an empty list of registers.
        const DevicePoll* device = b.unit == 0 ? (c.devices.empty() ? nullptr : &c.devices.front()) : device_of(c, b.unit);
        std::span<const mb_core::Register> registers;
        if (device && device->map) registers = device->map->registers;
        const mb_core::write::BlockInput input{b.start, b.values, b.unit};
        const auto plans = mb_core::write::plan_writes(std::span(&input, 1), registers, c.allow_broadcast);
        issues[k] = issues_text(plans.front());
        any_issue = any_issue || !issues[k].empty();
    }
    // If only the second of three blocks has an issue, its entry shows that issue and the other
    // two say that another block failed.
    if (any_issue)
        return refuse_all([&](std::size_t k) {
            return issues[k].empty() ? std::string("not sent: another block failed validation") : issues[k];
        });

    Job::WriteBlocks job{cmd.request_id, {}};
    for (const auto& b : cmd.blocks) {
        // Unlike holding_write, this uses the multiple-register request even for a block of one
        // word.
        auto built = mb_core::pdu::write_registers_request(b.start, b.values);
        if (!built) {
            const std::string text = built.error().message();
            return refuse_all([&](std::size_t) { return text; });
        }
        job.blocks.push_back({b.unit, std::move(*built)});
    }
    // Logged before queueing, so that run_job finds an entry for each block.
    log_blocks([](std::size_t) { return WriteResult{WriteResult::Pending{}}; });
    queue(c, Job{std::move(job)});
}

// Works on raw addresses without looking at a register map, so only protocol limits, the unit and
// the connection's settings are checked. Reads return before the read-only test, so a read-only
// connection still accepts them.
void accept_request(Conn& c, engine::ConnCommand::Request cmd) {
    using mb_core::pdu::PduError;
    if (const auto* read = std::get_if<engine::RequestOperation::Read>(&cmd.operation.value)) {
        auto refuse = [&](std::string text) {
            log_request(c, cmd.unit, read->table, read->start, read->count, cmd.request_id,
                        model::RequestResult{model::RequestResult::Error{std::move(text)}});
        };
        if (cmd.unit == 0) return refuse("unit 0 is the broadcast address: nothing answers a read");
        const bool bits = read->table == RegisterKind::Coil || read->table == RegisterKind::Discrete;
        const std::uint16_t max = bits ? mb_core::pdu::max_read_bits : mb_core::pdu::max_read_registers;
        if (read->count < 1 || read->count > max) return refuse(PduError{PduError::Quantity{max, read->count}}.message());
        // Addresses end at 65535: start 65535 with count 1 gives 65536 and passes, with count 2 it
        // is refused.
        if (std::size_t{read->start} + read->count > 65536)
            return refuse(PduError{PduError::Overrun{read->start, read->count}}.message());
        Request request = read_request({read->start, read->count, read->table});
        log_request(c, cmd.unit, read->table, read->start, read->count, cmd.request_id,
                    model::RequestResult{model::RequestResult::Pending{}});
        // Queued directly rather than through accept, which would log it among the writes.
        return queue(c, Job{Job::ReadRequest{cmd.unit, cmd.request_id, std::move(request)}});
    }

    // std::get throws on any other alternative, so this relies on an operation being either a read
    // or a write.
    auto& write = std::get<engine::RequestOperation::Write>(cmd.operation.value);
    auto refuse = [&](std::string text) {
        log_write(c, cmd.unit, write.start, std::move(write.values), cmd.request_id, error(std::move(text)));
    };
    if (write.values.empty()) return refuse("nothing to write");
    if (write.table == RegisterKind::Discrete) return refuse("Discrete input cannot be written");
    if (write.table == RegisterKind::Input) return refuse("Input register cannot be written");
    const std::size_t n = write.values.size();
    std::optional<Request> request;
    if (write.table == RegisterKind::Holding) {
        // Given a copy, since `write` refers into the command and its values are still to be
        // logged.
        auto built = holding_write(write.start, write.values);
        if (!built) return refuse(built.error().message());
        request = std::move(*built);
    } else if (n == 1) {
        request = Request{Request::WriteSingleCoil{write.start, write.values.front() != 0}};
    } else {
        // The single-coil and holding branches do without these two checks: one coil always fits,
        // and holding writes leave their range to the PDU builder.
        if (n > mb_core::pdu::max_write_coils)
            return refuse(PduError{PduError::Quantity{mb_core::pdu::max_write_coils, n}}.message());
        if (std::size_t{write.start} + n > 65536) return refuse(PduError{PduError::Overrun{write.start, n}}.message());
        std::vector<bool> states;
        for (std::uint16_t v : write.values) states.push_back(v != 0);
        request = Request{Request::WriteMultipleCoils{write.start, std::move(states)}};
    }
    // Tested after the request is built, so a malformed write reports its own error even on a
    // read-only connection.
    if (c.read_only) return refuse(read_only_text);
    if (cmd.unit == 0 && !c.allow_broadcast) return refuse("unit 0 is broadcast: allow it in the connection first");
    // Units above 247 are reserved: a device that answers to one is not a Modbus device to write.
    if (auto issue = unit_issue(cmd.unit, true)) return refuse(*issue);
    const std::uint16_t start = write.start;
    accept(c, cmd.unit, start, std::move(write.values), cmd.request_id,
           Job{Job::RawWrite{cmd.unit, cmd.request_id, std::move(*request)}});
}

}  // namespace mb_engine::conn
