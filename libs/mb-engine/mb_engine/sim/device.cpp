/*
 * Simulates a Modbus device from a register map. Every register has a numeric value and, in the
 * bank of its kind, the encoded words that `words_of` exposes; code that changes one must bring
 * the other along through `encode_register` or undo its change. `build` lays out the banks and
 * start values, and `tick` then moves the clock registers and the generators. Clock registers
 * follow the device clock alone, and held registers stay out of the generators until a value or
 * generator is set.
 */
#include <mb_engine/sim/device.hpp>

#include <mb_core/value.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace mb_engine::sim::device {
namespace {

using mb_core::RegisterKind;
using mb_core::ValueType;
namespace chr = std::chrono;

constexpr std::int64_t day_seconds = 86400;

// The calendar's range: the years std::chrono can name.
const std::int64_t first_day = chr::sys_days(chr::year::min() / chr::January / 1).time_since_epoch().count();
// With `first_day`, bounds what `device_clock` may return, so that `clock_component` can turn the
// day count into a calendar date.
const std::int64_t last_day = chr::sys_days(chr::year::max() / chr::December / 31).time_since_epoch().count();

bool is_bit(RegisterKind kind) { return kind == RegisterKind::Coil || kind == RegisterKind::Discrete; }

bool ends_with(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && std::string_view(s).substr(s.size() - tail.size()) == tail;
}

std::optional<ClockRole> clock_role_of(const mb_core::Register& r) {
    if (is_bit(r.kind)) return std::nullopt;
    if (r.group && *r.group == "clock") {
        if (ends_with(r.name, "minute")) return ClockRole::Minute;
        if (ends_with(r.name, "hour")) return ClockRole::Hour;
        if (ends_with(r.name, "month")) return ClockRole::Month;
        if (ends_with(r.name, "year")) return ClockRole::Year;
        if (ends_with(r.name, "day")) return ClockRole::Day;
        // A register of the clock group with another ending gets no role, even when its type is a
        // time of day.
        return std::nullopt;
    }
    // A writable time of day is a setting such as a start time, not the clock.
    if (r.type.tag == ValueType::TimeOfDay && !r.writable) return ClockRole::MinuteOfDay;
    return std::nullopt;
}

// The middle of the range when both limits exist: 10 and 30 give 20. With one limit it is the
// allowed value nearest 0: a minimum of 5 alone gives 5, a maximum of -3 alone gives -3.
double initial_value(const mb_core::Register& r) {
    if (r.min && r.max) return (*r.min + *r.max) * 0.5;
    double v = 0.0;
    if (r.min && *r.min > 0) v = *r.min;
    if (r.max && *r.max < 0) v = *r.max;
    return v;
}

double clock_component(ClockRole role, const LocalTime& t) {
    const chr::year_month_day date{chr::sys_days(chr::days(t.days))};
    const unsigned hour = t.seconds / 3600;
    // 45296 seconds are 12:34:56: 754 whole minutes, of which 34 remain after the hours.
    const unsigned minute = t.seconds / 60 % 60;
    switch (role) {
        case ClockRole::MinuteOfDay: return hour * 60.0 + minute;
        case ClockRole::Day: return static_cast<unsigned>(date.day());
        case ClockRole::Month: return static_cast<unsigned>(date.month());
        case ClockRole::Year: {
            // Two digits: 2024 gives 24. The remainder of a negative year is negative, so 100 is
            // added, and year -1 gives 99.
            const int y = static_cast<int>(date.year()) % 100;
            return y < 0 ? y + 100 : y;
        }
        case ClockRole::Hour: return hour;
        case ClockRole::Minute: return minute;
    }
    return 0.0;
}

// The words of a raw value: the register's type, length and order without scale and offset.
std::optional<std::vector<std::uint16_t>> raw_words(const mb_core::Register& r, double raw) {
    mb_core::Register plain = r;
    plain.scale = mb_core::Scale{};
    plain.offset = 0.0;
    auto words = mb_core::value::encode_value(plain, raw);
    if (!words) return std::nullopt;
    return std::move(*words);
}

}  // namespace

std::uint64_t start_seed() {
    const auto since = chr::system_clock::now().time_since_epoch();
    const auto ns = chr::duration_cast<chr::nanoseconds>(since).count();
    // A system clock at or before 1970 gives a fixed nonzero seed.
    if (ns <= 0) return 0x9E3779B97F4A7C15ULL;
    return static_cast<std::uint64_t>(ns);
}

// The draw order is part of the result: swapping the two would give a known seed different
// generator and fault sequences.
Seeds split_seed(std::uint64_t seed) {
    XorShift source{seed};
    Seeds s;
    s.generator = source.draw();
    s.fault = source.draw();
    return s;
}

LocalTime local_now() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    const std::time_t secs = ts.tv_sec;
    ::localtime_r(&secs, &tm);
    // `tm_year` counts from 1900 and `tm_mon` from 0. A leap second, reported as 60, is held at 59
    // to keep the seconds within the day.
    LocalTime t = local_time(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday),
                             static_cast<unsigned>(tm.tm_hour), static_cast<unsigned>(tm.tm_min),
                             static_cast<unsigned>(std::min(tm.tm_sec, 59)));
    t.nanos = static_cast<std::uint32_t>(ts.tv_nsec);
    return t;
}

// Days count from 1970-01-01 in the given calendar with no time zone applied, and the time becomes
// seconds of the day: 12:34:56 is 45296.
LocalTime local_time(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
    const chr::sys_days date{chr::year(year) / chr::month(month) / chr::day(day)};
    return LocalTime{date.time_since_epoch().count(), hour * 3600 + minute * 60 + second, 0};
}

// The order of the steps matters. Encoding needs the banks in place, the device kind must have had
// its say before values become words, and the clock is written last over the start values.
SimDevice SimDevice::build(std::shared_ptr<const mb_core::Map> map, std::uint8_t unit, std::uint64_t seed,
                           LocalTime now) {
    SimDevice d;
    d.map = std::move(map);
    d.unit = unit;
    d.random.state = seed;
    d.now = now;
    const auto& regs = d.map->registers;
    const std::size_t n = regs.size();

    // 1. Banks: one word per address from the lowest register to the end of the highest; where
    // registers overlap the later one in the map owns the address.
    for (int k = 0; k < 4; ++k) {
        const auto kind = static_cast<RegisterKind>(k);
        std::uint64_t lo = UINT64_MAX, hi = 0;
        for (const auto& r : regs) {
            if (r.kind != kind) continue;
            lo = std::min<std::uint64_t>(lo, r.address);
            // The end is cut at 65536, the size of the address space. Registers at 100 (two words)
            // and 110 (one word) give a bank of 11 words from 100, with 102 to 109 owned by
            // nobody.
            hi = std::max<std::uint64_t>(hi, std::min<std::uint64_t>(std::uint64_t{r.address} + r.word_count(), 65536));
        }
        Bank& b = d.banks[k];
        // A kind without registers keeps its default bank.
        if (lo == UINT64_MAX) continue;
        b.start = lo;
        b.words.assign(hi - lo, 0);
        b.owners.assign(hi - lo, Bank::no_owner);
        for (std::size_t i = 0; i < n; ++i) {
            if (regs[i].kind != kind) continue;
            const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{regs[i].address} + regs[i].word_count(), hi);
            for (std::uint64_t a = regs[i].address; a < end; ++a) b.owners[a - lo] = static_cast<std::uint32_t>(i);
        }
    }
    // 2-4. Initial values, generators, clock roles.
    d.values.resize(n);
    d.generators.assign(n, Generator{});
    d.held.assign(n, false);
    d.clock_roles.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        d.values[i] = initial_value(regs[i]);
        d.clock_roles[i] = clock_role_of(regs[i]);
    }
    // 5. The device kind of the map's title.
    apply_device_kind(d);
    // 6. Start values and words: a register with a sentinel starts at its first one and is held.
    for (std::size_t i = 0; i < n; ++i) {
        const auto& r = regs[i];
        if (!is_bit(r.kind) && !r.sentinel.empty()) {
            if (auto words = raw_words(r, static_cast<double>(r.sentinel.front()))) {
                Bank& b = d.bank(r.kind);
                const std::size_t at = r.address - b.start;
                const std::size_t count = std::min(words->size(), b.words.size() - at);
                std::copy_n(words->begin(), count, b.words.begin() + static_cast<std::ptrdiff_t>(at));
                // The value is read back from the words, so it carries the scale and offset that
                // `raw_words` left out; a reading that is not numeric counts as 0.
                d.values[i] = mb_core::value::format_value(r, *words).eng.numeric().value_or(0.0);
                d.held[i] = true;
                // Skips the normal encoding, which would overwrite the sentinel's words. A
                // sentinel that does not encode falls through to it instead.
                continue;
            }
        }
        // A start value that the register cannot hold is replaced by 0, and the words are encoded
        // again from that.
        if (!d.encode_register(i)) {
            d.values[i] = 0.0;
            d.encode_register(i);
        }
    }
    // 7, 8.
    d.base_values = d.values;
    d.refresh_clock();
    return d;
}

// Writes the words for `values[i]`. On false the bank is untouched, so a caller that has already
// changed the value must put the old one back.
bool SimDevice::encode_register(std::size_t i) {
    const auto& r = reg(i);
    Bank& b = bank(r.kind);
    const std::size_t at = r.address - b.start;
    if (is_bit(r.kind)) {
        b.words[at] = values[i] != 0.0 ? 1 : 0;
        return true;
    }
    auto words = mb_core::value::encode_value(r, values[i]);
    if (!words) return false;
    // Words past the end of the bank are cut off, as for a register running over address 65535.
    const std::size_t count = std::min(words->size(), b.words.size() - at);
    std::copy_n(words->begin(), count, b.words.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool numeric_register(const mb_core::Register& r) {
    if (is_bit(r.kind)) return false;
    switch (r.type.tag) {
        case ValueType::Bool:
        case ValueType::Bits:
        case ValueType::Enum:
        case ValueType::TimeOfDay:
        case ValueType::Ascii: return false;
        default: return true;
    }
}

bool SimDevice::numeric(std::size_t i) const { return numeric_register(reg(i)); }

// Everything that can be refused is checked before the first change, so a refused value leaves the
// register as it was. Success also stops its generator and ends the hold of a sentinel.
bool SimDevice::set_value(std::uint64_t index, double v) {
    if (index >= size()) return false;
    const std::size_t i = index;
    const auto& r = reg(i);
    if (clock_roles[i] || r.type.tag == ValueType::Ascii) return false;
    // Any nonzero value sets a bit: 7 is stored as 1.
    if (is_bit(r.kind)) v = v != 0.0 ? 1.0 : 0.0;
    else if (!mb_core::value::encode_value(r, v)) return false;
    values[i] = v;
    base_values[i] = v;
    generators[i].kind = GeneratorKind::Fixed;
    held[i] = false;
    return encode_register(i);
}

bool SimDevice::set_generator(std::uint64_t index, Generator g) {
    if (index >= size()) return false;
    const std::size_t i = index;
    // Fixed is accepted for every register, the moving kinds only for numeric ones without a clock
    // role.
    if (g.kind != GeneratorKind::Fixed && (!numeric(i) || clock_roles[i])) return false;
    generators[i] = g;
    // Noise and sine will swing around the value the register has now, not its start value.
    base_values[i] = values[i];
    held[i] = false;
    return true;
}

// Applies the offset to the last time given to the device. When the sum overflows or leaves the
// calendar's range, the time comes back without the offset.
LocalTime SimDevice::device_clock() const {
    std::int64_t total = 0;
    if (__builtin_mul_overflow(now.days, day_seconds, &total) ||
        __builtin_add_overflow(total, std::int64_t{now.seconds}, &total) ||
        __builtin_add_overflow(total, clock_offset.seconds, &total))
        return now;
    std::int64_t nanos = std::int64_t{now.nanos} + clock_offset.nanos;
    // Carries into the seconds: 300,000,000 ns with an offset of -500,000,000 become 800,000,000
    // and one second less.
    while (nanos < 0) {
        nanos += 1'000'000'000;
        --total;
    }
    while (nanos >= 1'000'000'000) {
        nanos -= 1'000'000'000;
        ++total;
    }
    std::int64_t days = total / day_seconds;
    std::int64_t secs = total % day_seconds;
    // Division rounds toward zero, so a negative total needs a borrow: -1 gives day 0 and second
    // -1, corrected to day -1 and second 86399.
    if (secs < 0) {
        secs += day_seconds;
        --days;
    }
    if (days < first_day || days > last_day) return now;
    return LocalTime{days, static_cast<std::uint32_t>(secs), static_cast<std::uint32_t>(nanos)};
}

bool SimDevice::refresh_clock() {
    const LocalTime clock = device_clock();
    bool changed = false;
    for (std::size_t i = 0; i < size(); ++i) {
        if (!clock_roles[i]) continue;
        const double v = clock_component(*clock_roles[i], clock);
        // Unchanged components are skipped, so the result is true only when a register really
        // moved.
        if (v == values[i]) continue;
        const double before = values[i];
        values[i] = v;
        // A component the register cannot hold (a scale too fine for its type) is not shown: the
        // value and the words a poll reads must never disagree.
        if (!encode_register(i)) {
            values[i] = before;
            continue;
        }
        changed = true;
    }
    return changed;
}

bool SimDevice::step_generators() {
    // Counted even if no register moves, because step and sine take their phase from this one
    // counter.
    ++ticks;
    bool changed = false;
    for (std::size_t i = 0; i < size(); ++i) {
        if (held[i] || !numeric(i) || clock_roles[i]) continue;
        const Generator& g = generators[i];
        const double c = values[i];
        const double b = base_values[i];
        double next = c;
        switch (g.kind) {
            case GeneratorKind::Fixed: continue;
            // The rate is per minute at one tick a second.
            case GeneratorKind::Ramp: next = c + g.parameter / 60.0; break;
            // Drawn around the base, not the current value, so noise does not wander off over
            // time.
            case GeneratorKind::Noise: next = b + g.parameter * (2.0 * random.uniform() - 1.0); break;
            case GeneratorKind::Step:
                // A period of 0 would divide by zero. With period 5 the value moves on ticks 5, 10
                // and so on.
                if (g.period == 0 || ticks % g.period != 0) continue;
                next = c + g.parameter;
                break;
            case GeneratorKind::Sine:
                if (g.period == 0) continue;
                // One full turn takes `period` ticks: with period 60, tick 15 is a quarter turn
                // and gives base plus parameter.
                next = b + g.parameter * std::sin(static_cast<double>(ticks) * 6.283185307179586 / g.period);
                break;
        }
        if (!std::isfinite(next) || next == c) continue;
        values[i] = next;
        // A value that does not encode is never stored: ramps and steps stop at the last one that did.
        if (!encode_register(i)) {
            values[i] = c;
            continue;
        }
        changed = true;
    }
    return changed;
}

bool SimDevice::tick(LocalTime at) {
    now = at;
    bool changed = refresh_clock();
    // The call stands left of `||` so that it runs even when the clock has already changed
    // something.
    changed = step_generators() || changed;
    changed = refresh_clock() || changed;
    return changed;
}

// The span points into the bank itself: later writes show through it, and it must not outlive the
// bank's storage. A register reaching past the bank's end gives fewer words than its type has.
std::span<const std::uint16_t> SimDevice::words_of(std::size_t i) const {
    const auto& r = reg(i);
    const Bank& b = bank(r.kind);
    const std::size_t at = r.address - b.start;
    const std::size_t count = std::min<std::size_t>(r.word_count(), b.words.size() - at);
    return std::span<const std::uint16_t>(b.words).subspan(at, count);
}

}  // namespace mb_engine::sim::device
