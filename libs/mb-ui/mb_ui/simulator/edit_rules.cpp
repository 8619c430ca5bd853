/*
 * Turns one edit of the register grid into the engine commands that carry it out, or into a
 * refusal. edit_commands is the way in: a generator choice takes its settings from
 * default_generator, while a committed text is trimmed, gets plain minus signs and then goes by
 * its column to params_commands or parse_value_text. A typed value must also pass holds before a
 * command is built. Where two commands result, the value comes before the generator, and that
 * order matters to the simulator. The functions keep no state between calls.
 */
#include <mb_ui/simulator/edit_rules.hpp>

#include <mb_ui/simulator/register_cells.hpp>

#include <mb_engine/sim/device.hpp>

#include <mb_core/value.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace mb_ui::simulator {
namespace {

using mb_engine::engine::Command;

// "-" for every typographic minus sign (U+2212).
std::string plain_minus(std::string_view text) {
    // These three bytes are the UTF-8 form of the sign, so the scan compares three-byte pieces.
    // Near the end substr returns a shorter piece, which cannot match and is copied byte by byte.
    constexpr std::string_view minus = "\xE2\x88\x92";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, minus.size()) == minus) {
            out += '-';
            i += minus.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The usual floating-point syntax over the whole text; from_chars takes no leading "+".
std::optional<double> whole_number(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // Without this test "+-5" would pass as -5, because from_chars accepts a minus once the
        // plus is gone.
        if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses texts with a tail, such as "12abc". from_chars also accepts "inf" and
    // "nan", so callers must test for a finite result themselves.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool bit_kind(mb_core::RegisterKind kind) {
    return kind == mb_core::RegisterKind::Coil || kind == mb_core::RegisterKind::Discrete;
}

// The simulator takes the value: a coil or discrete input any number (it keeps 0 or 1), a register
// only a value its type and scale can carry.
bool holds(const mb_core::Register& reg, double value) {
    return bit_kind(reg.kind) || mb_core::value::encode_value(reg, value).has_value();
}

// Nearest whole number, halves away from zero, held to 0..4294967295.
std::uint32_t period_of(double seconds) {
    const double r = std::round(seconds);
    // Written as a negation so that NaN also gives 0, along with negatives and anything that
    // rounds to zero, such as 0.4. The upper limit is tested before the cast because converting a
    // double that is out of range is undefined.
    if (!(r > 0)) return 0;
    return r >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(r);
}

Command set_value(std::uint64_t row, double value, const std::string& id) {
    return Command{Command::SimSetValue{row, value, id}};
}
Command set_generator(std::uint64_t row, const Generator& g, const std::string& id) {
    return Command{Command::SimSetGenerator{row, g, id}};
}

// Starts from the row's current generator and replaces just what the text names, so a shorter text
// keeps the rest: with a step of 1 every 60 s, "2" gives 2 every 60 s. A text without numbers is
// refused, whereas one that changes nothing gives an empty list.
std::expected<std::vector<Command>, Refused> params_commands(const RowEdit& e, std::string_view text,
                                                             const std::string& id) {
    const auto numbers = params_numbers(text);
    if (numbers.empty()) return std::unexpected(Refused{});
    const Generator& g = e.generator;
    std::vector<Command> out;
    Generator next = g;
    switch (g.kind) {
        case GeneratorKind::Fixed: return std::unexpected(Refused{});
        case GeneratorKind::Ramp: next.parameter = numbers[0]; break;
        case GeneratorKind::Step:
            next.parameter = numbers[0];
            if (numbers.size() > 1) next.period = period_of(numbers[1]);
            // Tests the resulting period, not the typed one, so it catches both a typed 0.3, which
            // rounds to 0, and a zero period the generator already had.
            if (next.period < 1) return std::unexpected(Refused{});
            break;
        case GeneratorKind::Noise:
        case GeneratorKind::Sine: {
            // The numbers are read as centre, amount and, for a sine, period: "21.5 ± 0.4 · 300 s"
            // gives 21.5, 0.4 and 300. The amount is a distance to either side of the centre, so
            // its sign is dropped.
            next.parameter = std::fabs(numbers.size() > 1 ? numbers[1] : g.parameter);
            if (g.kind == GeneratorKind::Sine) {
                if (numbers.size() > 2) next.period = period_of(numbers[2]);
                if (next.period < 1) return std::unexpected(Refused{});
            }
            // The simulator centres a generator on the register's value when the generator is set,
            // and a value set stops the generator: so any change sends the centre as the value, then
            // the generator again. Unchanged, the centre is the one the generator had, not wherever
            // the register is in its swing.
            if (numbers[0] == e.centre && next == g) return out;
            out.push_back(set_value(e.row, numbers[0], id));
            out.push_back(set_generator(e.row, next, id));
            return out;
        }
    }
    // Only ramp and step get here; they have no centre, so the generator alone is sent.
    if (next != g) out.push_back(set_generator(e.row, next, id));
    return out;
}

}  // namespace

std::string_view generator_name(GeneratorKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < generator_names.size() ? generator_names[i] : generator_names[0];
}

Generator default_generator(GeneratorKind kind, double value, bool has_value) {
    // A value of 50 gives a share of 1.0; a value of 3 would give 0.06 and is raised to 0.1.
    const double share = has_value ? std::max(std::fabs(value) * 0.02, 0.1) : 0.1;
    switch (kind) {
        case GeneratorKind::Fixed: return {};
        case GeneratorKind::Ramp: return {kind, 0, 0.1};
        case GeneratorKind::Noise: return {kind, 0, share};
        case GeneratorKind::Step: return {kind, 60, 1.0};
        case GeneratorKind::Sine: return {kind, 300, share};
    }
    return {};
}

bool takes_generators(const mb_core::Register& reg) {
    // The clock test is needed as well as the numeric one, since a register of a numeric type can
    // belong to the "clock" group.
    return mb_engine::sim::device::numeric_register(reg) && !clock_register(reg);
}

std::vector<double> params_numbers(std::string_view text) {
    std::vector<double> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // A sign counts only with a digit right behind it, so "5-3" yields 5 and -3, while the
        // dash in "a - 3" is skipped.
        const bool signed_start = (text[i] == '+' || text[i] == '-') && i + 1 < text.size() && is_digit(text[i + 1]);
        if (!signed_start && !is_digit(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i + (signed_start ? 1 : 0);
        while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
        // A run such as "1.2.3" is taken as one piece, fails in whole_number and is dropped whole.
        // Each run holds at least one digit, so setting i to its end always moves the scan
        // forward.
        if (const auto n = whole_number(text.substr(i, end - i)); n && std::isfinite(*n)) out.push_back(*n);
        i = end;
    }
    return out;
}

std::expected<double, Refused> parse_value_text(const mb_core::Register& reg, std::string_view text) {
    if (reg.type.tag == mb_core::ValueType::Bits) {
        std::string digits;
        for (char c : text)
            if (c != ' ' && c != '_') digits += c;
        std::string_view body = digits;
        bool prefixed = false;
        if (body.starts_with("0b")) {
            body.remove_prefix(2);
            prefixed = true;
        }
        const bool binary = !body.empty() && std::all_of(body.begin(), body.end(), [](char c) { return c == '0' || c == '1'; });
        // "0b1" is too short to be read as base 2, and without a prefix a single digit is decimal.
        if (binary && (prefixed ? digits.size() >= 4 : digits.size() >= 2)) {
            // Leading zeros do not count towards the 16 digits, so a longer text padded with zeros
            // is still accepted.
            const auto first_one = body.find('1');
            const std::size_t significant = first_one == std::string_view::npos ? 0 : body.size() - first_one;
            if (significant > 16) return std::unexpected(Refused{});
            double value = 0;
            // Builds the value from the highest digit down: "101" goes 1, 2, 5.
            for (char c : body) value = value * 2 + (c == '1' ? 1 : 0);
            return value;
        }
        // Reached by prefixed texts that were not read as base 2, such as "0b1" or "0b12". Texts
        // without a prefix go on to the decimal reading, which uses the text as given, so "1 2" is
        // refused there.
        if (prefixed) return std::unexpected(Refused{});
    }
    const auto n = whole_number(text);
    if (!n || !std::isfinite(*n)) return std::unexpected(Refused{});
    return *n;
}

std::expected<std::vector<Command>, Refused> edit_commands(const RowEdit& e, const std::string& id) {
    if (const auto* choice = std::get_if<GeneratorChoice>(&e.edit)) {
        const auto kind = static_cast<GeneratorKind>(choice->option < generator_names.size() ? choice->option : 0);
        // Picking the kind that is already running sends nothing; otherwise its adjusted settings
        // would be replaced by the defaults.
        if (kind == e.generator.kind) return std::vector<Command>{};
        return std::vector<Command>{set_generator(e.row, default_generator(kind, e.value, e.has_value), id)};
    }
    // Has to come before the text handling, which dereferences reg. A generator choice does not
    // need the register and is dealt with above.
    if (!e.reg) return std::vector<Command>{};
    const auto& committed = std::get<CommittedText>(e.edit);
    const std::string text = plain_minus(hvx_core::unicode::trim(committed.text));
    if (committed.column == params_column) return params_commands(e, text, id);
    if (committed.column != value_column) return std::vector<Command>{};
    const auto value = parse_value_text(*e.reg, text);
    if (!value) return std::unexpected(value.error());
    if (!holds(*e.reg, *value)) return std::unexpected(Refused{});
    std::vector<Command> out{set_value(e.row, *value, id)};
    // A typed value ends a running generator: the value goes first, then the fixed generator. A
    // row that is already fixed gets the value alone.
    if (e.generator.kind != GeneratorKind::Fixed) out.push_back(set_generator(e.row, Generator{}, id));
    return out;
}

}  // namespace mb_ui::simulator
