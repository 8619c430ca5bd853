// The jobs of the write path: a write goes out once and is read back when the connection asks for
// it; a one-off read is retried like a poll.
#include <mb_engine/poll.hpp>
#include <mb_engine/port.hpp>
#include <mb_engine/write_log.hpp>
#include <mb_engine/write_path.hpp>

namespace mb_engine::conn {
namespace {

using mb_core::pdu::Request;
using mb_core::pdu::Response;
using model::WriteResult;

// The read that shows what a write left: coils with FC01, registers with FC03, same range.
std::optional<Request> read_back_request(const Request& write) {
    // A request holds one kind at a time, so at most one of these tests matches. A single coil or
    // register has a range of one.
    if (const auto* r = std::get_if<Request::WriteSingleCoil>(&write.value)) return Request{Request::ReadCoils{r->addr, 1}};
    // The count comes from the values sent: ten coils written from address 20 are read back as
    // ReadCoils{20, 10}.
    if (const auto* r = std::get_if<Request::WriteMultipleCoils>(&write.value))
        return Request{Request::ReadCoils{r->addr, static_cast<std::uint16_t>(r->values.size())}};
    if (const auto* r = std::get_if<Request::WriteSingleRegister>(&write.value))
        return Request{Request::ReadHoldingRegisters{r->addr, 1}};
    if (const auto* r = std::get_if<Request::WriteMultipleRegisters>(&write.value))
        return Request{Request::ReadHoldingRegisters{r->addr, static_cast<std::uint16_t>(r->values.size())}};
    // Other kinds have no written range to read; execute_write then reports the write as Written
    // without a second exchange.
    return std::nullopt;
}

// Flattens a reply to plain words: registers as they are, bits as one word each, so true, false,
// true gives 1, 0, 1. No reply, or one of another kind, gives nullopt, which differs from a reply
// with an empty list: callers treat the two separately.
std::optional<std::vector<std::uint16_t>> words_of(const std::optional<Response>& reply) {
    if (!reply) return std::nullopt;
    if (const auto* regs = std::get_if<Response::Registers>(&reply->value)) return regs->values;
    if (const auto* bits = std::get_if<Response::Bits>(&reply->value)) {
        std::vector<std::uint16_t> words;
        for (bool b : bits->values) words.push_back(b ? 1 : 0);
        return words;
    }
    return std::nullopt;
}

const char* const lost_text = "connection lost";

}  // namespace

// Error means that the write itself failed or the link was lost; once the device has accepted the
// write, the result is Written or ReadBack. `request` is a reference held across suspensions, so
// the caller has to keep it alive until this coroutine ends.
asio::awaitable<WriteResult> execute_write(Conn& c, std::uint8_t unit, const Request& request,
                                           std::optional<std::size_t> register_index) {
    // A configured timeout of 0 becomes 1 ms.
    const auto timeout = std::chrono::milliseconds(std::max<std::uint32_t>(c.timeout_ms, 1));
    std::optional<port::Exchange> ex = co_await port::transact(timeout, c, request, unit == 0, purpose::write, unit);
    if (!ex) co_return WriteResult{WriteResult::Error{lost_text}};
    // Nobody answers a broadcast, so its outcome is not examined, its latency is 0 and nothing is
    // read back.
    if (unit == 0) co_return WriteResult{WriteResult::Written{0}};
    if (!std::holds_alternative<FrameOutcome::Ok>(ex->outcome.value))
        co_return WriteResult{WriteResult::Error{outcome_text(ex->outcome, c.timeout_ms)}};
    // Taken from the write's exchange, so the read-back does not add to the reported latency.
    const std::uint32_t latency = ex->latency_us();
    const std::optional<Request> read = read_back_request(request);
    if (!c.readback || !read) co_return WriteResult{WriteResult::Written{latency}};

    std::optional<port::Exchange> back = co_await port::transact(timeout, c, *read, false, purpose::read_back, unit);
    // A read-back that fails is given up: the write itself was accepted.
    if (!back || !std::holds_alternative<FrameOutcome::Ok>(back->outcome.value))
        co_return WriteResult{WriteResult::Written{latency}};
    std::optional<std::vector<std::uint16_t>> words = words_of(back->reply);
    if (!words || words->empty()) co_return WriteResult{WriteResult::Written{latency}};

    // Only a mapped register write passes an index. The device is looked up after the last
    // suspension, by unit, and its place in c.devices serves as its place in the model's units.
    if (register_index) {
        const std::uint64_t now_us = shared::engine_now_us();
        std::optional<std::size_t> device;
        for (std::size_t i = 0; i < c.devices.size() && !device; ++i)
            if (c.devices[i].unit == unit) device = i;
        if (device) {
            // The lambda borrows locals and relies on publish running it before returning. Both
            // indexes are checked against the model, which may have fewer units or readings than
            // the connection has devices and registers.
            c.shared->publish([&](shared::EngineState& s) {
                auto* m = s.connection(c.id);
                if (!m || *device >= m->units.size()) return;
                model::UnitModel& u = m->units[*device];
                if (*register_index >= u.readings.size()) return;
                // The words are copied here because the result below still moves them out.
                u.readings[*register_index] = model::Reading{*words, now_us};
                const std::uint32_t written = std::uint32_t(*register_index);
                u.changes.note(std::span(&written, 1));
            });
        }
    }
    co_return WriteResult{WriteResult::ReadBack{std::move(*words), latency}};
}

// The job is taken by value: it lives in the coroutine's frame, so the requests that the exchanges
// refer to stay valid across suspensions.
asio::awaitable<void> run_job(Conn& c, Job job) {
    if (auto* read = std::get_if<Job::ReadRequest>(&job.value)) {
        std::optional<port::Exchange> ex = co_await transact_with_retries(c, read->request, read->unit, purpose::requested);
        model::RequestResult result;
        if (!ex) {
            result.value = model::RequestResult::Error{lost_text};
        } else if (!std::holds_alternative<FrameOutcome::Ok>(ex->outcome.value)) {
            result.value = model::RequestResult::Error{outcome_text(ex->outcome, c.timeout_ms)};
        } else if (auto words = words_of(ex->reply)) {
            // An empty list of words still counts as Done here, unlike in a read-back.
            result.value = model::RequestResult::Done{std::move(*words), ex->latency_us()};
        } else {
            result.value = model::RequestResult::Error{"unexpected reply " + reply_debug_text(ex->reply)};
        }
        complete_request(c, read->request_id, std::move(result));
    } else if (auto* w = std::get_if<Job::WriteRegister>(&job.value)) {
        WriteResult result = co_await execute_write(c, w->unit, w->request, w->register_index);
        // Block 0 matches the default place log_write gave the entry when the write was accepted.
        complete_write(c, w->request_id, 0, std::move(result));
    } else if (auto* raw = std::get_if<Job::RawWrite>(&job.value)) {
        // Without a register index the read-back words appear only in the write's result, not in a
        // reading.
        WriteResult result = co_await execute_write(c, raw->unit, raw->request, std::nullopt);
        complete_write(c, raw->request_id, 0, std::move(result));
    } else if (auto* blocks = std::get_if<Job::WriteBlocks>(&job.value)) {
        // Blocks go out in order until one fails. If the second of three fails, the first keeps
        // its result, the second gets its error and the third is marked as not sent. A failed
        // read-back is not an Error, so it does not stop the rest.
        bool failed = false;
        for (std::size_t k = 0; k < blocks->blocks.size(); ++k) {
            // Goes on through the loop rather than leaving it, so that no later block's entry
            // stays pending.
            if (failed) {
                complete_write(c, blocks->request_id, k, WriteResult{WriteResult::Error{"not sent: an earlier block failed"}});
                continue;
            }
            const auto& b = blocks->blocks[k];
            WriteResult result = co_await execute_write(c, b.unit, b.request, std::nullopt);
            failed = std::holds_alternative<WriteResult::Error>(result.value);
            complete_write(c, blocks->request_id, k, std::move(result));
        }
    }
    // A queued poll request is the poll cycle's, not a job of the write path.
}

}  // namespace mb_engine::conn
