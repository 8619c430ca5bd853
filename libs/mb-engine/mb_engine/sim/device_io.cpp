// The device's side of a Modbus request: reading bits and words out of the banks, and writing
// coils and holding registers with the map's limits, all or nothing.
#include <mb_engine/sim/device.hpp>

#include <mb_core/value.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace mb_engine::sim::device {
namespace {

using mb_core::RegisterKind;
using mb_core::ValueType;
namespace chr = std::chrono;

// Modbus exception codes. An address outside the bank, a zero quantity, a register that is not
// writable and a write that cuts a register all answer 2; a value that cannot be accepted answers
// 3.
constexpr Refusal illegal_address = 2;
constexpr Refusal illegal_value = 3;

// The whole number nearest to v (halves away from zero), within 0 ..= 2^32 - 1.
std::uint32_t clock_number(double v) {
    const double r = std::round(v);
    // The negated test also catches NaN, so the cast below only ever sees a number it can
    // represent.
    if (!(r > 0)) return 0;
    if (r >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(r);
}

// The write's new device clock from the current one and the components in request order; none
// when the result is not a valid date and time of day.
std::optional<LocalTime> set_clock(const LocalTime& clock, std::span<const std::pair<ClockRole, double>> parts) {
    // The current clock is split into fields first, so that a component the write does not mention
    // keeps its running value.
    const chr::year_month_day date{chr::sys_days(chr::days(clock.days))};
    std::int64_t year = static_cast<int>(date.year());
    std::int64_t month = static_cast<unsigned>(date.month());
    std::int64_t day = static_cast<unsigned>(date.day());
    std::int64_t hour = clock.seconds / 3600;
    std::int64_t minute = clock.seconds / 60 % 60;
    const std::uint32_t second = clock.seconds % 60;
    // Later parts overwrite earlier ones: a minute of day of 605 gives 10:05, and an hour of 7
    // after it makes that 07:05.
    for (const auto& [role, v] : parts) {
        const std::int64_t c = clock_number(v);
        switch (role) {
            case ClockRole::MinuteOfDay:
                if (c >= 1440) return std::nullopt;
                hour = c / 60;
                minute = c % 60;
                break;
            case ClockRole::Day: day = c; break;
            case ClockRole::Month: month = c; break;
            // The century stays.
            case ClockRole::Year: {
                // Division rounded down, also for negative years. With the clock in 2024 the
                // century is 20, so a written 25 gives 2025; year -50 belongs to century -1.
                const std::int64_t century = year >= 0 ? year / 100 : -((-year + 99) / 100);
                year = c + 100 * century;
                break;
            }
            case ClockRole::Hour: hour = c; break;
            case ClockRole::Minute: minute = c; break;
        }
    }
    // The ranges are checked on the wide integers, before the casts: chrono keeps a day or month
    // in a single byte, where 257 could turn into a valid looking 1.
    if (hour > 23 || minute > 59 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    if (year < static_cast<int>(chr::year::min()) || year > static_cast<int>(chr::year::max())) return std::nullopt;
    const chr::year_month_day set{chr::year(static_cast<int>(year)), chr::month(static_cast<unsigned>(month)),
                                  chr::day(static_cast<unsigned>(day))};
    // Catches days the month does not have, such as 30 February, which pass the range checks
    // above.
    if (!set.ok()) return std::nullopt;
    // No clock role carries seconds, so the second and nanosecond of the running clock are kept.
    return LocalTime{chr::sys_days(set).time_since_epoch().count(),
                     static_cast<std::uint32_t>(hour * 3600 + minute * 60 + second), clock.nanos};
}

// a minus b with the nanoseconds brought into 0 to 999,999,999, so only the seconds carry a sign.
// For 10.2 s minus 12.5 s the raw parts are -2 s and -300,000,000 ns, which become -3 s and
// 700,000,000 ns.
ClockOffset difference(const LocalTime& a, const LocalTime& b) {
    std::int64_t secs = (a.days - b.days) * 86400 + (std::int64_t{a.seconds} - b.seconds);
    std::int64_t nanos = std::int64_t{a.nanos} - b.nanos;
    if (nanos < 0) {
        nanos += 1'000'000'000;
        --secs;
    }
    return ClockOffset{secs, static_cast<std::int32_t>(nanos)};
}

}  // namespace

Refusal SimDevice::read_bits(RegisterKind kind, std::uint8_t fc, std::uint16_t address, std::uint16_t q,
                             std::vector<std::uint8_t>& out) const {
    const Bank& b = bank(kind);
    // Only the bounds of the bank count for a read: an address inside them that no register owns
    // is answered with its stored word. Refusing zero here also keeps q - 1 below from wrapping.
    if (q == 0 || !b.contains(address, q)) return illegal_address;
    // Bits rounded up to whole bytes, the first address in the lowest bit: 10 bits take 2 bytes,
    // and the tenth lands in bit 1 of the second.
    const std::size_t count = ((q - 1u) >> 3) + 1;
    out.push_back(fc);
    out.push_back(static_cast<std::uint8_t>(count));
    const std::size_t first = out.size();
    out.resize(first + count, 0);
    for (std::size_t i = 0; i < q; ++i)
        if (b.words[address - b.start + i] != 0) out[first + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    return 0;
}

Refusal SimDevice::read_registers(RegisterKind kind, std::uint8_t fc, std::uint16_t address, std::uint16_t q,
                                  std::vector<std::uint8_t>& out) const {
    const Bank& b = bank(kind);
    if (q == 0 || !b.contains(address, q)) return illegal_address;
    // Sized once and written in place: a reply carries up to 125 registers.
    const std::size_t at = out.size();
    out.resize(at + 2 + 2 * std::size_t{q});
    // Taken after the resize, which may move the buffer.
    std::uint8_t* p = out.data() + at;
    *p++ = fc;
    *p++ = static_cast<std::uint8_t>(2 * q);
    // The index into the bank is relative to its start address; each word goes out high byte
    // first, as Modbus requires.
    const std::uint16_t* words = b.words.data() + (address - b.start);
    for (std::size_t i = 0; i < q; ++i) {
        *p++ = static_cast<std::uint8_t>(words[i] >> 8);
        *p++ = static_cast<std::uint8_t>(words[i] & 0xFF);
    }
    return 0;
}

Refusal SimDevice::write_coils(std::uint16_t address, const std::vector<bool>& states) {
    Bank& b = bank(RegisterKind::Coil);
    const std::size_t n = states.size();
    if (n == 0 || !b.contains(address, n)) return illegal_address;
    // A full pass over the owners before the first change, so that one read-only or unowned coil
    // refuses the whole request with no coil switched.
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint32_t owner = b.owners[address - b.start + p];
        if (owner == Bank::no_owner || !reg(owner).writable) return illegal_address;
    }
    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t at = address - b.start + p;
        const std::uint32_t owner = b.owners[at];
        values[owner] = states[p] ? 1.0 : 0.0;
        base_values[owner] = values[owner];
        b.words[at] = states[p] ? 1 : 0;
    }
    return 0;
}

Refusal SimDevice::write_coil(std::uint16_t address, bool on) {
    Bank& b = bank(RegisterKind::Coil);
    if (!b.contains(address, 1)) return illegal_address;
    const std::size_t at = address - b.start;
    const std::uint32_t owner = b.owners[at];
    if (owner == Bank::no_owner || !reg(owner).writable) return illegal_address;
    values[owner] = on ? 1.0 : 0.0;
    base_values[owner] = values[owner];
    b.words[at] = on ? 1 : 0;
    return 0;
}

// Works in two phases. The first loop decodes and checks each register and only fills the scratch
// lists; the device itself changes after the last possible refusal. A new check therefore belongs
// before the apply loop.
Refusal SimDevice::write_registers(std::uint16_t address, std::span<const std::uint16_t> words) {
    Bank& b = bank(RegisterKind::Holding);
    const std::size_t n = words.size();
    if (n == 0 || !b.contains(address, n)) return illegal_address;
    // A refused write leaves its entries behind, so the scratch is emptied at the start and not at
    // the end.
    pending.clear();
    clock_parts.clear();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Check every register of the request before anything changes.
    for (std::size_t p = 0; p < n;) {
        const std::uint32_t owner = b.owners[address - b.start + p];
        if (owner == Bank::no_owner) return illegal_address;
        const auto& r = reg(owner);
        const std::size_t w = r.word_count();
        // A write may neither start nor end inside a multi-word register.
        if (r.address != address + p || p + w > n || !r.writable) return illegal_address;
        const auto part = words.subspan(p, w);
        // Text has no number and no limits. The NaN only fills the slot: the apply loop looks at
        // the type first and copies the raw words instead.
        if (r.type.tag == ValueType::Ascii) {
            pending.emplace_back(owner, std::numeric_limits<double>::quiet_NaN());
            p += w;
            continue;
        }
        const auto number = mb_core::value::format_value(r, part).eng.numeric();
        if (!number) return illegal_value;
        double v = *number;
        double lo = r.min.value_or(-inf);
        double hi = r.max.value_or(inf);
        // Both ranges apply, so the narrower bound wins on each side.
        if (r.accepts) {
            lo = std::max(lo, r.accepts->first);
            hi = std::min(hi, r.accepts->second);
        }
        // The tolerance is a billionth of the limit, and at least 1e-9, so that rounding in the
        // decoded value does not break a limit: 0.30000000000000004 passes a maximum of 0.3. An
        // absent limit is infinite and never trips.
        const bool low = v < lo - std::max(std::fabs(lo), 1.0) * 1e-9;
        const bool high = v > hi + std::max(std::fabs(hi), 1.0) * 1e-9;
        if (low || high) {
            // The fault setting picks the behaviour: with it on, a value outside the limits is
            // refused; otherwise it is clamped and the write succeeds. With a maximum of 30, a
            // written 45 is stored as 30.
            if (faults.exception03) return illegal_value;
            v = low ? lo : hi;
        }
        // A clock register is not stored like the others: its value becomes a part of one new
        // device time, worked out once all parts are known.
        if (clock_roles[owner]) {
            clock_parts.emplace_back(*clock_roles[owner], v);
        } else {
            // A value the register cannot hold (limits wider than its type) is refused: the value
            // and the words a poll reads must never disagree.
            if (!mb_core::value::encode_value(r, v)) return illegal_value;
            pending.emplace_back(owner, v);
        }
        p += w;
    }
    std::optional<LocalTime> clock;
    if (!clock_parts.empty()) {
        // The parts are judged together, so a month of 2 written along with a day of 30 refuses
        // the request, ordinary registers included.
        clock = set_clock(device_clock(), clock_parts);
        if (!clock) return illegal_value;
    }
    // Every register accepted: apply in request order.
    for (const auto& [owner, v] : pending) {
        const auto& r = reg(owner);
        if (r.type.tag == ValueType::Ascii) {
            const std::size_t at = r.address - b.start;
            const std::size_t count = std::min<std::size_t>(r.word_count(), b.words.size() - at);
            std::copy_n(words.begin() + (r.address - address), count, b.words.begin() + static_cast<std::ptrdiff_t>(at));
            held[owner] = false;
            continue;
        }
        values[owner] = v;
        base_values[owner] = v;
        // The written value ends the hold, so the generators may move the register again.
        held[owner] = false;
        // The result needs no check, because this same value, after any clamping, was already
        // encoded in the first phase.
        encode_register(owner);
    }
    if (clock) {
        // Storing the distance to local time, not the time itself, lets the clock run on. The
        // refresh then updates the clock registers the write did not name as well, so that they
        // all show the same time.
        clock_offset = difference(*clock, now);
        refresh_clock();
    }
    return 0;
}

}  // namespace mb_engine::sim::device
