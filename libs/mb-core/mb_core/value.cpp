// Byte layout of multi-word values. A, B, C, ... name the value's bytes from the most significant;
// the words w0, w1, ... are in address order, each sent high byte first (Modbus Application
// Protocol V1.1b3 §4.2):
//
//   ABCD  w0 = A B, w1 = C D     big-endian, high word first
//   CDAB  w0 = C D, w1 = A B     words swapped ("little endian" in many manuals)
//   BADC  w0 = B A, w1 = D C     bytes swapped inside each word
//   DCBA  w0 = D C, w1 = B A     fully little-endian
//
// One-word values follow the same rule, so BADC and DCBA swap their two bytes.
#include <mb_core/value.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace mb_core::value {
namespace {

// 2^63 is exact as a double, while the largest int64 is not and would round up to it. encode_value
// therefore refuses x >= this bound before it casts to int64.
constexpr double two_pow_63 = 9223372036854775808.0;
constexpr double float_max = 3.4028234663852886e38;  // std::numeric_limits<float>::max() as a double

// The value's bytes, most significant first, from `n` register words in `order`.
std::vector<std::uint8_t> value_bytes(std::span<const std::uint16_t> words, unsigned n, WordOrder order) {
    // CDAB only reverses the words, BADC only swaps the bytes inside each word, and DCBA does
    // both; ABCD does neither.
    const bool reversed = order == WordOrder::CDAB || order == WordOrder::DCBA;
    const bool swapped = order == WordOrder::BADC || order == WordOrder::DCBA;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * n);
    for (unsigned p = 0; p < n; ++p) {
        // The words 0x5678, 0x1234 in CDAB order: p = 0 takes source 1 and pushes 12 34, p = 1
        // takes source 0 and pushes 56 78, so the value is 0x12345678.
        const unsigned source = reversed ? n - 1 - p : p;
        // A word that is not there reads as 0, so a short span decodes to something instead of
        // being read past its end. Words beyond `n` are ignored.
        const std::uint16_t w = source < words.size() ? words[source] : 0;
        const auto high = static_cast<std::uint8_t>(w >> 8), low = static_cast<std::uint8_t>(w & 0xFF);
        bytes.push_back(swapped ? low : high);
        bytes.push_back(swapped ? high : low);
    }
    return bytes;
}

// The low `count` bytes of `bits`, most significant first.
std::vector<std::uint8_t> big_endian_bytes(std::uint64_t bits, unsigned count) {
    std::vector<std::uint8_t> bytes;
    // The test runs before the decrement, so the unsigned index never wraps inside the body. For a
    // count of 4 the shifts are 24, 16, 8 and 0.
    for (unsigned i = count; i-- > 0;) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return bytes;
}

// Folds the bytes into one integer, first byte highest. Beyond eight bytes the earliest ones are
// shifted out, so a long Ascii value must be read from its bytes and not from this result.
std::uint64_t big_endian(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t v = 0;
    for (std::uint8_t b : bytes) v = v << 8 | b;
    return v;
}

// Register words from the value's bytes (most significant first), in `order`: the inverse of
// `value_bytes`.
std::vector<std::uint16_t> register_words(const std::vector<std::uint8_t>& bytes, WordOrder order) {
    // Two bytes make a word, so the callers pass an even number of bytes; an odd last byte would
    // be dropped.
    const std::size_t n = bytes.size() / 2;
    const bool reversed = order == WordOrder::CDAB || order == WordOrder::DCBA;
    const bool swapped = order == WordOrder::BADC || order == WordOrder::DCBA;
    std::vector<std::uint16_t> words(n);
    for (std::size_t p = 0; p < n; ++p) {
        // Reversing is its own inverse, so the index rule is the same as in `value_bytes`. The
        // bytes 12 34 56 78 in CDAB order give word 0 = 0x5678 and word 1 = 0x1234.
        const std::size_t i = reversed ? n - 1 - p : p;
        const std::uint8_t high = bytes[2 * i], low = bytes[2 * i + 1];
        words[p] = static_cast<std::uint16_t>(swapped ? (low << 8 | high) : (high << 8 | low));
    }
    return words;
}

// The characters of an Ascii value. Unprintable bytes show as "."; trailing NULs and blanks are
// padding and go. A NUL inside stays unprintable too: a raw 0 would end the text early in every
// C-string consumer (the drawing layer among them).
std::string ascii_text(const std::vector<std::uint8_t>& bytes, std::size_t len) {
    std::string s;
    // Words come in byte pairs, so there can be one byte more than the text is long: with `len` 5
    // and six bytes, the sixth is left out.
    for (std::size_t i = 0; i < len && i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        // NUL is kept for now so that the trimming below can tell padding from other unprintable
        // bytes. The bytes 41 00 42 00 20 end up as "A.B".
        s.push_back(b == 0 ? '\0' : (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.');
    }
    while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.pop_back();
    // This must follow the trimming; done earlier, NUL padding would show as a row of dots.
    for (char& c : s)
        if (c == '\0') c = '.';
    return s;
}

// The types that format_value shows as a whole number or scales. Bits, Enum and TimeOfDay are also
// stored as integers but have branches of their own there, which apply no scale.
bool is_integer_type(ValueType::Tag t) {
    switch (t) {
        case ValueType::I16: case ValueType::U16: case ValueType::I32: case ValueType::U32:
        case ValueType::I64: case ValueType::U64: case ValueType::Bcd16: return true;
        default: return false;
    }
}

// Lists the set bits from bit 0 upwards. With the names "run", "", "fault" the word 0x0007 gives
// "run, bit 1, fault"; a word with no bit set gives "none". A register without names shows all 16
// binary digits.
std::string bit_names(const Register& reg, std::uint16_t word) {
    if (reg.bits.empty()) return fmt::format("{:016b}", word);
    std::string out;
    for (unsigned bit = 0; bit < 16; ++bit) {
        if (((word >> bit) & 1) == 0) continue;
        if (!out.empty()) out += ", ";
        if (bit < reg.bits.size() && !reg.bits[bit].empty())
            out += reg.bits[bit];
        else
            out += fmt::format("bit {}", bit);
    }
    return out.empty() ? "none" : out;
}

// Bounds on the raw number that goes into the register, after offset and scale are undone. Both
// ends are inclusive, except that encode_value refuses 2^63 itself.
struct Range {
    double min, max;
};

// The range of an integer-encoded type, after rounding.
Range range_of(ValueType::Tag t) {
    switch (t) {
        case ValueType::I16: return {-32768.0, 32767.0};
        case ValueType::U16: return {0.0, 65535.0};
        case ValueType::I32: return {-2147483648.0, 2147483647.0};
        case ValueType::U32: return {0.0, 4294967295.0};
        // Both 64-bit types stop below 2^63 because encode_value passes the number through an
        // int64. Larger patterns are written with encode_raw64.
        case ValueType::I64: return {-two_pow_63, two_pow_63};
        case ValueType::U64: return {0.0, two_pow_63};
        case ValueType::Bits: return {0.0, 65535.0};
        // An enum code may be given signed or unsigned: -1 and 65535 both end up as the word
        // 0xFFFF. enum_code makes the matching choice on reading.
        case ValueType::Enum: return {-32768.0, 65535.0};
        case ValueType::TimeOfDay: return {0.0, 65535.0};
        case ValueType::Bcd16: return {0.0, 9999.0};
        // The remaining types never ask for a range: encode_value deals with Bool, Ascii and the
        // floats before it gets here.
        default: return {0.0, 65535.0};
    }
}

}  // namespace

// A word is decoded unsigned, while a map may label negative codes. 65535 becomes -1 only when -1
// has a label and 65535 has none; a label on the unsigned code wins, and a word with neither label
// stays as it is.
std::int64_t enum_code(const Register& reg, std::int64_t word) {
    if (word > 32767 && !reg.enum_labels.contains(word) && reg.enum_labels.contains(word - 65536)) return word - 65536;
    return word;
}

std::string Value::fmt() const {
    struct {
        std::string operator()(const Int& v) const { return std::to_string(v.value); }
        std::string operator()(const UInt& v) const { return std::to_string(v.value); }
        std::string operator()(const Float& v) const { return hvx_core::shortest_decimal::plain(v.value); }
        std::string operator()(const Flags& v) const { return ::fmt::format("0b{:016b}", v.value); }
        std::string operator()(const Text& v) const { return v.value; }
    } visit;
    return std::visit(visit, value);
}

// Text gives no number rather than 0, and that includes a Bcd16 word with an invalid digit.
// Integers beyond 2^53 are rounded to a nearby double.
std::optional<double> Eng::numeric() const {
    struct {
        std::optional<double> operator()(const Bool& v) const { return v.value ? 1.0 : 0.0; }
        std::optional<double> operator()(const Int& v) const { return static_cast<double>(v.value); }
        std::optional<double> operator()(const Number& v) const { return v.value; }
        std::optional<double> operator()(const Flags& v) const { return v.value; }
        std::optional<double> operator()(const Enum& v) const { return static_cast<double>(v.value); }
        std::optional<double> operator()(const Minutes& v) const { return v.value; }
        std::optional<double> operator()(const Text&) const { return std::nullopt; }
    } visit;
    return std::visit(visit, value);
}

// Puts the words into most-significant-first bytes, folds those into one integer and reinterprets
// it by type. The result is the raw value: scale, offset and labels are applied later, by
// format_value.
Value decode_words(std::span<const std::uint16_t> words, ValueType type, WordOrder order) {
    const unsigned n = type.word_count();
    const std::vector<std::uint8_t> bytes = value_bytes(words, n, order);
    const std::uint64_t bits = big_endian(bytes);
    switch (type.tag) {
        // Any nonzero word counts as on, whichever of its bits are set, so the byte order makes no
        // difference here.
        case ValueType::Bool: return {Value::UInt{bits != 0 ? 1u : 0u}};
        // The narrowing cast brings the sign back: 0xFFFE arrives as 65534 and becomes -2.
        case ValueType::I16: return {Value::Int{static_cast<std::int16_t>(bits)}};
        case ValueType::U16: return {Value::UInt{bits}};
        case ValueType::I32: return {Value::Int{static_cast<std::int32_t>(bits)}};
        case ValueType::U32: return {Value::UInt{bits}};
        case ValueType::F32: return {Value::Float{std::bit_cast<float>(static_cast<std::uint32_t>(bits))}};
        case ValueType::I64: return {Value::Int{static_cast<std::int64_t>(bits)}};
        case ValueType::U64: return {Value::UInt{bits}};
        case ValueType::F64: return {Value::Float{std::bit_cast<double>(bits)}};
        case ValueType::Bits: return {Value::Flags{static_cast<std::uint16_t>(bits)}};
        // Stays unsigned here because the sign depends on the register's labels; enum_code settles
        // it.
        case ValueType::Enum: return {Value::Int{static_cast<std::int64_t>(bits)}};
        case ValueType::TimeOfDay: return {Value::UInt{bits}};
        case ValueType::Bcd16: {
            std::uint64_t decimal = 0;
            // Walks the four digits from the highest: 0x1234 builds 1, 12, 123, 1234.
            for (int shift = 12; shift >= 0; shift -= 4) {
                const unsigned digit = (bits >> shift) & 0xF;
                // A nibble above 9 is not a decimal digit, so the word is passed on as hex text:
                // 0x12A4 gives "0x12A4". Callers must expect Text as well as UInt from a Bcd16.
                if (digit > 9) return {Value::Text{::fmt::format("0x{:04X}", bits)}};
                decimal = decimal * 10 + digit;
            }
            return {Value::UInt{decimal}};
        }
        case ValueType::Ascii: return {Value::Text{ascii_text(bytes, type.len)}};
    }
    return {Value::UInt{bits}};
}

std::string format_decimal(double number, unsigned decimals) {
    if (!std::isfinite(number)) return hvx_core::shortest_decimal::plain(number);
    std::string buf(330 + decimals, '\0');  // 309 integer digits, sign, point, the decimals
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), number, std::chars_format::fixed,
                                   static_cast<int>(decimals));
    // Should the number not fit the buffer, the shortest form is returned instead of a cut one.
    if (ec != std::errc{}) return hvx_core::shortest_decimal::plain(number);
    buf.resize(static_cast<std::size_t>(end - buf.data()));
    // A small negative number can round to zero and keep its sign: -0.04 with one decimal prints
    // "-0.0" and is returned as "0.0". "-0.1" keeps its sign because a digit other than 0 is
    // found.
    if (buf.starts_with('-') && buf.find_first_not_of("0.", 1) == std::string::npos) buf.erase(0, 1);
    return buf;
}

std::string NumberRule::text(double number) const {
    switch (form) {
        case Form::Fixed: return format_decimal(number, decimals);
        // Narrowing first matters: the single 0.1 held as a double would print as
        // 0.10000000149011612, but as a float it prints 0.1.
        case Form::ShortestSingle: return hvx_core::shortest_decimal::plain(static_cast<float>(number));
        case Form::Shortest: break;
    }
    return hvx_core::shortest_decimal::plain(number);
}

// Shows a limit by the register's rule only if that loses nothing. With one decimal 2.5 stays
// "2.5", but 2.37 would show as "2.4", which reads back as another number, so the full "2.37" is
// returned.
std::string NumberRule::limit_text(double limit) const {
    std::string shown = text(limit);
    if (!std::isfinite(limit)) return shown;
    double back = 0;
    const auto [end, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), back);
    if (ec != std::errc{} || back != limit) return hvx_core::shortest_decimal::plain(limit);
    return shown;
}

NumberRule number_rule(const Register& reg) {
    const double f = reg.scale.factor();
    const bool unscaled = reg.offset == 0.0 && f == 1.0;
    unsigned d = 0;
    // One decimal for each power of ten in the factor, at most 4: 0.1 gives 1 and 0.001 gives 3.
    // Zero and non-finite factors are kept away from the logarithm.
    if (std::isfinite(f) && f != 0.0 && std::fabs(f) < 1.0)
        d = static_cast<unsigned>(std::clamp(std::round(-std::log10(std::fabs(f))), 0.0, 4.0));
    const ValueType::Tag tag = reg.type.tag;
    if (tag == ValueType::F32 || tag == ValueType::F64) {
        if (unscaled)
            return {tag == ValueType::F32 ? NumberRule::Form::ShortestSingle : NumberRule::Form::Shortest, 0};
        // A scaled float shows at least one decimal, even when the factor is 1 or more and `d` is
        // 0.
        return {NumberRule::Form::Fixed, std::max(d, 1u)};
    }
    return {NumberRule::Form::Fixed, d};
}

// Builds three views of one reading: the decoded raw value, the engineering value and the display
// text. Each branch relies on the alternative decode_words returns for that type; std::get throws
// if the two disagree.
Formatted format_value(const Register& reg, std::span<const std::uint16_t> words) {
    Formatted out;
    out.raw = decode_words(words, reg.type, reg.order);
    const double f = reg.scale.factor();
    const bool unscaled = reg.offset == 0.0 && f == 1.0;
    auto scaled = [&](double raw) {
        // Dividing directly avoids the error of a rounded reciprocal: 3 / 10 gives 0.3, while 3 *
        // 0.1 gives 0.30000000000000004.
        const double v = reg.scale.op == Scale::Op::Div ? raw / reg.scale.value : raw * reg.scale.value;
        return v + reg.offset;
    };
    const NumberRule rule = number_rule(reg);

    const auto& raw = out.raw.value;
    const ValueType::Tag tag = reg.type.tag;
    if (tag == ValueType::Bool) {
        const bool on = std::get<Value::UInt>(raw).value != 0;
        out.text = on ? "ON" : "OFF";
        out.eng = {Eng::Bool{on}};
    } else if (is_integer_type(tag)) {
        // A Bcd16 word with an invalid digit has no number to scale, so its hex text is shown as
        // it is.
        if (const auto* text = std::get_if<Value::Text>(&raw)) {
            out.text = text->value;
            out.eng = {Eng::Text{text->value}};
            return out;
        }
        const auto* u = std::get_if<Value::UInt>(&raw);
        // Eng::Int holds an int64, so an unsigned value from 2^63 up has to take the
        // floating-point branch even when unscaled.
        const bool too_big = u && u->value >= (std::uint64_t{1} << 63);
        // Unscaled integers stay out of double, which keeps every digit of values beyond 2^53.
        if (unscaled && !too_big) {
            const std::int64_t i = u ? static_cast<std::int64_t>(u->value) : std::get<Value::Int>(raw).value;
            out.text = std::to_string(i);
            out.eng = {Eng::Int{i}};
        } else {
            const double r = u ? static_cast<double>(u->value) : static_cast<double>(std::get<Value::Int>(raw).value);
            const double v = scaled(r);
            out.text = rule.text(v);  // no decimals for the unscaled values past 2^63
            out.eng = {Eng::Number{v}};
        }
    } else if (tag == ValueType::F32 || tag == ValueType::F64) {
        const double r = std::get<Value::Float>(raw).value;
        const double v = unscaled ? r : scaled(r);
        out.text = rule.text(v);
        out.eng = {Eng::Number{v}};
    } else if (tag == ValueType::Bits) {
        const std::uint16_t w = std::get<Value::Flags>(raw).value;
        out.text = bit_names(reg, w);
        out.eng = {Eng::Flags{w}};
    } else if (tag == ValueType::Enum) {
        // The label lookup and the engineering value both use the settled code, so a word 0xFFFF
        // labelled as -1 is reported as -1.
        const std::int64_t v = enum_code(reg, std::get<Value::Int>(raw).value);
        const auto label = reg.enum_labels.find(v);
        out.text = label != reg.enum_labels.end() ? label->second : fmt::format("unknown ({})", v);
        out.eng = {Eng::Enum{v}};
    } else if (tag == ValueType::TimeOfDay) {
        // The word counts minutes since midnight: 510 gives "08:30".
        const auto minutes = static_cast<std::uint16_t>(std::get<Value::UInt>(raw).value & 0xFFFF);
        out.text = fmt::format("{:02}:{:02}", minutes / 60, minutes % 60);
        out.eng = {Eng::Minutes{minutes}};
    } else {
        const std::string& text = std::get<Value::Text>(raw).value;
        out.text = text;
        out.eng = {Eng::Text{text}};
    }
    return out;
}

std::string EncodeError::fmt() const {
    if (const auto* r = std::get_if<OutOfRange>(&value))
        return ::fmt::format("{} is outside {}..={} for {}", hvx_core::shortest_decimal::plain(r->value),
                             hvx_core::shortest_decimal::plain(r->min), hvx_core::shortest_decimal::plain(r->max),
                             r->type.fmt());
    if (const auto* n = std::get_if<NotEncodable>(&value))
        return ::fmt::format("{} values cannot be written as a number", n->type.fmt());
    return "value is not a finite number";
}

// Takes an engineering value, undoes what format_value applied, checks the result against the type
// and returns the words in the register's own order, ready to send.
std::expected<std::vector<std::uint16_t>, EncodeError> encode_value(const Register& reg, double value) {
    const ValueType type = reg.type;
    if (!std::isfinite(value)) return std::unexpected(EncodeError{EncodeError::NotFinite{}});
    // Any nonzero value writes the word 1. The word order is not applied, and decoding does not
    // need it, since a Bool is on for any nonzero word.
    if (type.tag == ValueType::Bool) return std::vector<std::uint16_t>{static_cast<std::uint16_t>(value != 0.0)};
    if (type.tag == ValueType::Ascii) return std::unexpected(EncodeError{EncodeError::NotEncodable{type}});

    // Bits, enum codes and minutes are counts, not measurements: scale and offset leave them alone.
    double x = value;
    if (type.tag != ValueType::Bits && type.tag != ValueType::Enum && type.tag != ValueType::TimeOfDay) {
        // The offset goes first because reading adds it last. With a multiplier of 0.1 and an
        // offset of -40, the value 25 becomes 65 and then 650.
        x = value - reg.offset;
        x = reg.scale.op == Scale::Op::Div ? x * reg.scale.value : x / reg.scale.value;
        // A multiplier of 0, or an overflow, makes the result infinite or NaN; it is refused here,
        // before any rounding or cast.
        if (!std::isfinite(x)) return std::unexpected(EncodeError{EncodeError::NotFinite{}});
    }

    std::vector<std::uint8_t> bytes;
    auto put = [&](std::uint64_t bits, unsigned count) { bytes = big_endian_bytes(bits, count); };
    if (type.tag == ValueType::F32) {
        // The check has to come before the cast, since converting a double outside the range of
        // float is undefined.
        if (std::fabs(x) > float_max)
            return std::unexpected(EncodeError{EncodeError::OutOfRange{type, x, -float_max, float_max}});
        put(std::bit_cast<std::uint32_t>(static_cast<float>(x)), 4);
    } else if (type.tag == ValueType::F64) {
        put(std::bit_cast<std::uint64_t>(x), 8);
    } else {
        // Rounding comes before the range check, so for a U16 65535.4 passes as 65535, while
        // 65535.5 becomes 65536 and is refused.
        x = std::round(x);  // halves away from zero
        const Range range = range_of(type.tag);
        // The error reports the raw number after unscaling and rounding, not the value the caller
        // passed, so it can be compared with the type's range.
        if (x < range.min || x >= two_pow_63 || x > range.max)
            return std::unexpected(EncodeError{EncodeError::OutOfRange{type, x, range.min, range.max}});
        const auto n = static_cast<std::int64_t>(x);
        // A negative number becomes its two's complement pattern, of which `put` keeps the low
        // bytes: -2 in an I16 is sent as FF FE.
        std::uint64_t bits = static_cast<std::uint64_t>(n);
        // Puts each decimal digit into a nibble of its own, so 1234 becomes 0x1234. The range
        // limit of 9999 guarantees that four digits are enough.
        if (type.tag == ValueType::Bcd16)
            bits = static_cast<std::uint64_t>((n / 1000) << 12 | (n / 100 % 10) << 8 | (n / 10 % 10) << 4 | n % 10);
        put(bits, 2 * type.word_count());
    }
    return register_words(bytes, reg.order);
}

// Writes a 64-bit pattern exactly, including values a double cannot hold. It applies no scale,
// offset or range check and returns four words whatever the register's type, so the caller must
// pass a 64-bit register and a finished raw value.
std::vector<std::uint16_t> encode_raw64(const Register& reg, std::uint64_t bits) {
    return register_words(big_endian_bytes(bits, 8), reg.order);
}

}  // namespace mb_core::value
