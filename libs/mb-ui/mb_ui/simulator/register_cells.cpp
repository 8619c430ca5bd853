/*
 * Produces the texts of the register grid's cells and tells whether a value is one the register
 * marks as invalid. sim_value_text formats the number itself, while raw_text and
 * invalid_when_value first encode it into register words and work from those. params_text writes a
 * generator's numbers in the order in which the edit rules read them back, so the two have to
 * change together.
 */
#include <mb_ui/simulator/register_cells.hpp>

#include <mb_ui/views/view_utils.hpp>
#include <mb_ui/views/value_text.hpp>

#include <mb_core/value.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mb_ui::simulator {
namespace {

using Tag = mb_core::ValueType::Tag;
using mb_engine::sim::device::Generator;
using mb_engine::sim::device::GeneratorKind;

// Rounded half away from zero; NaN gives 0, out of range saturates.
std::int64_t rounded(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::round(value);
    // The limit is 2^63, the first double above the int64 range; the largest int64 itself has no
    // exact double. Both limits are tested before the cast, which would be undefined beyond them.
    if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

bool is_float(const mb_core::Register& reg) { return reg.type.tag == Tag::F32 || reg.type.tag == Tag::F64; }

}  // namespace

bool clock_register(const mb_core::Register& reg) {
    // The group counts as well as the type, so a plain number register in the "clock" group is
    // treated as a clock register too.
    return reg.type.tag == Tag::TimeOfDay || reg.group == std::optional<std::string>("clock");
}

std::string type_tag(const mb_core::Register& reg) {
    return reg.type.tag == Tag::TimeOfDay ? std::string("tod") : reg.type.fmt();
}

std::string sim_value_text(const mb_core::Register& reg, double value) {
    const Tag tag = reg.type.tag;
    if (tag == Tag::Bits) {
        // NaN is replaced first because clamp would pass it through, and casting it to an integer
        // is undefined. The cast below drops any fraction: 2.9 is shown as 2.
        const double held = std::isnan(value) ? 0 : std::clamp(value, 0.0, 65535.0);
        const auto bits = static_cast<std::uint16_t>(held);
        std::string out;
        // The width follows the value, not the type: 5 gives 00000101, while 256 needs all 16
        // digits.
        for (int i = bits <= 255 ? 7 : 15; i >= 0; --i) out += ((bits >> i) & 1) ? '1' : '0';
        return out;
    }
    if (tag == Tag::TimeOfDay) {
        // The value is in minutes: 495 gives 08:15.
        const auto minutes = std::clamp<std::int64_t>(rounded(value), 0, 65535);
        return fmt::format("{:02}:{:02}", minutes / 60, minutes % 60);
    }
    if (tag == Tag::Bool || tag == Tag::Enum || clock_register(reg)) return fmt::format("{}", rounded(value));
    unsigned decimals = views::value_decimals(reg);
    // A float register shows at least one decimal even where value_decimals asks for none.
    if (is_float(reg)) decimals = std::max(decimals, 1u);
    return mb_core::value::format_decimal(value, decimals);
}

std::string raw_text(const mb_core::Register& reg, double value) {
    const auto words = mb_core::value::encode_value(reg, value);
    // A value the register's type and scale cannot carry has no words, so the text stays empty.
    if (!words) return {};
    std::string out;
    // Each word takes four hexadecimal digits with a space between words, such as "0001 86A0".
    for (std::size_t i = 0; i < words->size(); ++i) fmt::format_to(std::back_inserter(out), "{}{:04X}", i ? " " : "", (*words)[i]);
    return out;
}

bool invalid_when_value(const mb_core::Register& reg, double value) {
    if (reg.sentinel.empty()) return false;
    const auto words = mb_core::value::encode_value(reg, value);
    if (!words || words->empty()) return false;
    // As the device view decides it: the decoded integer, or the raw word of a one-word register,
    // so an int16 sentinel of -32768 matches its word 0x8000 too.
    const auto decoded = mb_core::value::decode_words(*words, reg.type, reg.order);
    const auto* i = std::get_if<mb_core::value::Value::Int>(&decoded.value);
    const auto* u = std::get_if<mb_core::value::Value::UInt>(&decoded.value);
    const auto* f = std::get_if<mb_core::value::Value::Flags>(&decoded.value);
    for (const std::int64_t s : reg.sentinel) {
        // The test for s >= 0 protects the cast: a sentinel of -1 would otherwise turn into the
        // largest unsigned number and could match it.
        if ((i && i->value == s) || (u && s >= 0 && u->value == std::uint64_t(s)) || (f && f->value == s)) return true;
        // An int16 register holding the word FFFF decodes to -1, so a sentinel written as 65535
        // matches only here. In longer registers the first word is just part of the value and is
        // not compared.
        if (reg.type.word_count() == 1 && (*words)[0] == s) return true;
    }
    return false;
}

std::string params_text(const Generator& g, double centre, const mb_core::Register& reg) {
    std::string out;
    auto signed_amount = [&] {
        // Zero and positive amounts get an explicit plus, which marks the number as a change and
        // not a level.
        if (g.parameter >= 0) out += '+';
        views::sim::push_number(out, g.parameter);
    };
    switch (g.kind) {
        case GeneratorKind::Fixed: return "—";
        case GeneratorKind::Ramp:
            signed_amount();
            out += reg.unit.empty() ? std::string("/min") : fmt::format(" {}/min", reg.unit);
            break;
        case GeneratorKind::Noise:
        case GeneratorKind::Sine:
            // Centre, amount and period stand in the order params_commands expects, so a committed
            // text that starts with the centre can be read back number by number.
            views::sim::push_number(out, centre);
            out += " ± ";
            views::sim::push_number(out, g.parameter);
            if (g.kind == GeneratorKind::Sine) fmt::format_to(std::back_inserter(out), " · {} s", g.period);
            break;
        case GeneratorKind::Step:
            signed_amount();
            fmt::format_to(std::back_inserter(out), " every {} s", g.period);
            break;
    }
    return out;
}

}  // namespace mb_ui::simulator
