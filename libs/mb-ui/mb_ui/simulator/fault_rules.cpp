/*
 * Decides what the fault fields accept, what they fall back to and how the fault texts read. A
 * typed text runs through parse_field_text and field_range before store writes it to the record; a
 * refused one is overwritten with the number the record holds. apply_fault_defaults works on the
 * record instead and then refreshes the texts from it, so the record stays the source that the
 * texts follow.
 */
#include <mb_ui/simulator/fault_rules.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace mb_ui::simulator {

FieldRange field_range(FaultField field) {
    switch (field) {
        case FaultField::DelayMs: return {1, 60000};
        case FaultField::SilenceEvery: return {2, 10000};
        // The upper limit of 100 also keeps both percentages within the eight bits that store
        // narrows them to.
        case FaultField::DelayPercent:
        case FaultField::BadCrcPercent: return {1, 100};
    }
    return {};
}

std::optional<std::uint32_t> parse_field_text(std::string_view text) {
    text = hvx_core::unicode::trim(text);
    while (text.ends_with('%')) text.remove_suffix(1);
    // The second trim removes the space that "10 %" leaves once its percent sign is gone.
    text = hvx_core::unicode::trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    // Requiring a digit first stops an empty text, a lone sign, "+-5" and "+ 5" before the
    // conversion.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 4294967296 fails with a range error, and "12ms" stops short of the end; both give no value.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace {

std::uint32_t stored(FaultField field, const Faults& f) {
    switch (field) {
        case FaultField::DelayMs: return f.delay_ms;
        case FaultField::DelayPercent: return f.delay_pct;
        case FaultField::SilenceEvery: return f.silence_n;
        case FaultField::BadCrcPercent: return f.crc_pct;
    }
    return 0;
}

void store(FaultField field, Faults& f, std::uint32_t value) {
    switch (field) {
        case FaultField::DelayMs: f.delay_ms = value; break;
        case FaultField::DelayPercent: f.delay_pct = static_cast<std::uint8_t>(value); break;
        case FaultField::SilenceEvery: f.silence_n = value; break;
        case FaultField::BadCrcPercent: f.crc_pct = static_cast<std::uint8_t>(value); break;
    }
}

}  // namespace

bool apply_field_text(FaultField field, std::string& text, Faults& faults) {
    const auto value = parse_field_text(text);
    const auto range = field_range(field);
    // A number out of range is refused, not moved to the nearest limit: 1 typed for the silence
    // brings back the stored number.
    if (!value || *value < range.min || *value > range.max) {
        text = fmt::format("{}", stored(field, faults));
        return false;
    }
    // Compared before store overwrites the old number; afterwards the two would always be equal.
    const bool changed = *value != stored(field, faults);
    store(field, faults, *value);
    return changed;
}

FaultTexts fault_texts_of(const Faults& f) {
    return {fmt::format("{}", f.delay_ms), fmt::format("{}", f.delay_pct), fmt::format("{}", f.silence_n),
            fmt::format("{}", f.crc_pct)};
}

bool apply_fault_defaults(Faults& f, FaultTexts& texts) {
    bool applied = false;
    // Each setting is tested by itself, so a delay switched on with 0 ms and 25 % becomes 250 ms
    // and keeps its 25 %.
    auto set = [&](bool when, auto& field, auto value) {
        if (!when) return;
        field = value;
        applied = true;
    };
    set(f.delay_on && f.delay_ms == 0, f.delay_ms, 250u);
    set(f.delay_on && f.delay_pct == 0, f.delay_pct, std::uint8_t{10});
    set(f.silence_on && f.silence_n < 2, f.silence_n, 5u);
    set(f.crc_on && f.crc_pct == 0, f.crc_pct, std::uint8_t{1});
    // Without a default the texts are left alone, so a number still being typed is not
    // overwritten.
    if (applied) texts = fault_texts_of(f);
    return applied;
}

unsigned faults_on(const Faults& f) {
    return unsigned(f.exception03) + unsigned(f.delay_on) + unsigned(f.silence_on) + unsigned(f.crc_on);
}

std::uint32_t t35_us(std::uint32_t baud) {
    if (baud > 19200) return 1750;
    // The t3.5 gap is 3.5 characters of 11 bits, here in microseconds: at 9600 Bd 38,500,000 /
    // 9600 = 4010.4, which gives 4010.
    const double us = std::round(38'500'000.0 / double(baud == 0 ? 1 : baud));
    return us >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(us);
}

std::string t35_title(const mb_core::LineSettings& line) {
    return fmt::format("Waits t3.5 before replying · {:.2f} ms at {} {}", t35_us(line.baud) / 1000.0, line.baud,
                       line.fmt());
}

std::string exception_explanation(std::uint8_t unit) {
    // The unit is shown in hexadecimal, so unit 17 reads "11 86 03". In Modbus, 86 is function 06
    // with the exception bit set, and 03 is the code for an illegal data value.
    return fmt::format("Answers {:02X} 86 03 + CRC to a write outside the register's min … max, as a real "
                       "controller rejects it.",
                       unit);
}

}  // namespace mb_ui::simulator
