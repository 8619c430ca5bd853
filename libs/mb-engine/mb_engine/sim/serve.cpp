// How the simulated device answers one request, and how the faults bend the answer: silence one
// request in N, flip one bit of an RTU reply's CRC, delay a share of the replies.
#include <mb_engine/sim/sim.hpp>

#include <mb_core/frame.hpp>
#include <mb_core/pdu.hpp>

#include <variant>

namespace mb_engine::sim {
namespace {

using mb_core::RegisterKind;
using mb_core::pdu::PduError;
using mb_core::pdu::Request;

std::uint8_t exception_for(const PduError& e) {
    if (std::holds_alternative<PduError::Unsupported>(e.value)) return 1;
    if (std::holds_alternative<PduError::Overrun>(e.value)) return 2;
    return 3;
}

// Carries out a parsed request on the device; 0 with the reply PDU in `out`, or the exception code.
std::uint8_t carry_out(device::SimDevice& d, const Request& request, std::span<const std::uint8_t> pdu,
                       std::vector<std::uint8_t>& out) {
    const std::uint8_t fc = request.function_code();
    struct Visit {
        device::SimDevice& d;
        std::uint8_t fc;
        std::vector<std::uint8_t>& out;
        std::uint8_t operator()(const Request::ReadCoils& r) const {
            return d.read_bits(RegisterKind::Coil, fc, r.addr, r.qty, out);
        }
        std::uint8_t operator()(const Request::ReadDiscreteInputs& r) const {
            return d.read_bits(RegisterKind::Discrete, fc, r.addr, r.qty, out);
        }
        std::uint8_t operator()(const Request::ReadHoldingRegisters& r) const {
            return d.read_registers(RegisterKind::Holding, fc, r.addr, r.qty, out);
        }
        std::uint8_t operator()(const Request::ReadInputRegisters& r) const {
            return d.read_registers(RegisterKind::Input, fc, r.addr, r.qty, out);
        }
        std::uint8_t operator()(const Request::WriteSingleCoil& r) const { return d.write_coil(r.addr, r.on); }
        std::uint8_t operator()(const Request::WriteSingleRegister& r) const {
            const std::uint16_t word = r.value;
            return d.write_registers(r.addr, std::span<const std::uint16_t>(&word, 1));
        }
        std::uint8_t operator()(const Request::WriteMultipleCoils& r) const { return d.write_coils(r.addr, r.values); }
        std::uint8_t operator()(const Request::WriteMultipleRegisters& r) const {
            return d.write_registers(r.addr, r.values);
        }
    };
    const std::uint8_t code = std::visit(Visit{d, fc, out}, request.value);
    if (code != 0) return code;
    // Writes echo the request: whole for FC5 and FC6, its first five bytes for FC15 and FC16.
    switch (request.kind()) {
        case mb_core::pdu::Kind::WriteSingleCoil:
        case mb_core::pdu::Kind::WriteSingleRegister: out.assign(pdu.begin(), pdu.end()); break;
        case mb_core::pdu::Kind::WriteMultipleCoils:
        case mb_core::pdu::Kind::WriteMultipleRegisters: out.assign(pdu.begin(), pdu.begin() + 5); break;
        default: break;
    }
    return 0;
}

bool fires(device::XorShift& random, std::uint8_t pct) {
    if (pct >= 100) return true;
    return random.draw() % 100 < pct;
}

// The simulator whose record this thread is logging, and whether the publisher's waker left its
// wake to that logging.
struct Logging {
    const SimShared* sim = nullptr;
    bool deferred = false;
};
thread_local Logging logging;

}  // namespace

SimShared::SimShared(std::string id, std::function<void()> wake_handle, device::SimDevice dev, std::uint64_t fault_state)
    : connection_id(std::move(id)),
      wake(std::move(wake_handle)),
      epoch(shared::engine_epoch()),
      device(std::move(dev)),
      fault_random{fault_state} {}

void SimShared::raise_change() {
    if (!changed.exchange(true) && wake) wake();
}

std::uint64_t SimShared::now_us() const { return shared::engine_now_us(); }

ServeOutcome SimShared::serve(Side side, std::uint16_t transaction, std::uint8_t unit,
                              std::span<const std::uint8_t> frame, std::span<const std::uint8_t> pdu,
                              std::vector<std::uint8_t>& pdu_out, std::vector<std::uint8_t>& frame_out) {
    pdu_out.clear();
    frame_out.clear();
    ServeOutcome result;
    FrameRecord& rec = result.record;
    rec.purpose = purpose::served;
    rec.unit = unit;
    rec.fc = pdu.empty() ? 0 : pdu[0];
    rec.request.assign(frame.begin(), frame.end());
    rec.start_us = rec.end_us = now_us();

    std::lock_guard lock(mutex);
    ++request_counter;
    ++silence_counter;
    const device::Faults& faults = device.faults;
    auto finish = [&](FrameOutcome outcome) {
        rec.outcome = std::move(outcome);
        rec.seq = record_counter++;
        return result;
    };
    // A silenced request is not looked at: a silenced write changes nothing.
    if (faults.silence_on && faults.silence_n != 0 && silence_counter % faults.silence_n == 0)
        return finish({FrameOutcome::Timeout{}});

    // On TCP, unit 255 addresses the device whatever its unit id (Modbus Messaging on TCP/IP
    // V1.0b §4.4.2); on a serial line every unit id is explicit.
    const bool explicit_unit = side == Side::Rtu || unit != 255;
    const std::uint8_t effective = explicit_unit ? unit : device.unit;
    const bool broadcast = effective == 0;
    if (pdu.empty() || (explicit_unit && effective != device.unit && !broadcast))
        return finish(broadcast ? FrameOutcome{FrameOutcome::Ok{}} : FrameOutcome{FrameOutcome::Timeout{}});

    std::uint8_t code = 0;
    auto request = mb_core::pdu::parse_request(pdu);
    if (!request) code = exception_for(request.error());
    else code = carry_out(device, *request, pdu, pdu_out);
    // A broadcast takes effect but is never answered (Modbus over Serial Line V1.02 §2.1).
    if (broadcast) return finish({FrameOutcome::Ok{}});
    if (code != 0) {
        pdu_out.assign({static_cast<std::uint8_t>(pdu[0] | 0x80), code});
    }

    FrameOutcome outcome = code != 0 ? FrameOutcome{FrameOutcome::Exception{code}} : FrameOutcome{FrameOutcome::Ok{}};
    if (side == Side::Rtu) {
        frame_out.push_back(unit);
        frame_out.insert(frame_out.end(), pdu_out.begin(), pdu_out.end());
        const std::uint16_t crc = mb_core::frame::crc16(frame_out);
        std::uint16_t sent = crc;
        if (faults.crc_on && faults.crc_pct != 0 && frame_out.size() >= 2 && fires(fault_random, faults.crc_pct)) {
            const std::uint64_t s = fault_random.step();
            sent = static_cast<std::uint16_t>(crc ^ (1u << ((13 * s) % 16)));
            outcome = FrameOutcome{FrameOutcome::CrcMismatch{crc, sent}};
        }
        frame_out.push_back(static_cast<std::uint8_t>(sent & 0xFF));
        frame_out.push_back(static_cast<std::uint8_t>(sent >> 8));
    } else {
        const std::size_t length = pdu_out.size() + 1;
        frame_out.assign({static_cast<std::uint8_t>(transaction >> 8), static_cast<std::uint8_t>(transaction & 0xFF), 0,
                          0, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF), unit});
        frame_out.insert(frame_out.end(), pdu_out.begin(), pdu_out.end());
    }
    if (faults.delay_on && faults.delay_ms != 0 && faults.delay_pct != 0 && fires(fault_random, faults.delay_pct))
        result.delay = std::chrono::milliseconds(faults.delay_ms);
    result.reply = true;
    rec.response = frame_out;
    return finish(std::move(outcome));
}

bool SimShared::defer_wake() {
    if (logging.sim != this) return false;
    logging.deferred = true;
    return true;
}

void SimShared::log_record(FrameRecord record) {
    {
        std::lock_guard lock(mutex);
        record.end_us = now_us();
        if (log.size() >= max_log) log.pop_front();
        log.push_back(std::move(record));
    }
    const Logging outer = logging;
    logging = Logging{this, false};
    raise_change();
    const bool deferred = logging.deferred;
    logging = outer;
    if (deferred && publish_now) publish_now();
}

void SimShared::log_bad_frame(std::span<const std::uint8_t> frame, FrameOutcome outcome) {
    FrameRecord rec;
    {
        std::lock_guard lock(mutex);
        ++request_counter;
        rec.seq = record_counter++;
    }
    rec.request.assign(frame.begin(), frame.end());
    rec.outcome = std::move(outcome);
    rec.start_us = rec.end_us = now_us();
    rec.purpose = purpose::served;
    rec.unit = frame.empty() ? 0 : frame[0];
    rec.fc = frame.size() > 1 ? frame[1] : 0;
    log_record(std::move(rec));
}

}  // namespace mb_engine::sim
