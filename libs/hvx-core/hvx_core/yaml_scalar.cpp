#include <hvx_core/yaml_scalar.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <unicode/uchar.h>

namespace hvx_core::yaml {
namespace {

// Unicode's Alphabetic property, or a number (general categories Nd, Nl and No).
bool is_letter_or_digit(char32_t c) {
    if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(UChar32(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

constexpr std::string_view plain_punctuation = "._-/()+=;%:,@!&*~$^?";
constexpr std::array<std::string_view, 12> reserved_words{"null", "true", "false", "yes", "no",  "on",
                                                          "off",  "y",    "n",     "~",   "nan", "inf"};

// The scalar at byte `i`; a byte that is not UTF-8 is one step of U+FFFD.
utf8::Scalar step_at(std::string_view s, std::size_t i) {
    utf8::Scalar step = utf8::scalar_at(s, i);
    if (!step.valid) step = {U'\uFFFD', 1, false};
    return step;
}

// Looks like a number in some YAML or programming dialect: 0x1F, 12:30, 1_000.
bool number_like(std::string_view value) {
    if (value.empty() || value[0] < '0' || value[0] > '9') return false;
    for (char c : value) {
        const bool hex_digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex_digit && std::string_view("OoXx+-.:_").find(c) == std::string_view::npos) return false;
    }
    return true;
}

// Plain scalars never start with a quote, bracket, brace, dash or indicator, never hold a "#" or
// ": ", never end in a space or colon, and are no word a reader gives a meaning to.
bool can_be_plain(std::string_view value) {
    if (value.empty()) return false;
    const char32_t first = step_at(value, 0).value;
    if (!is_letter_or_digit(first) && first != U'_' && first != U'/') return false;
    if (value.back() == ' ' || value.back() == ':') return false;
    if (value.find(": ") != std::string_view::npos || value.find("  ") != std::string_view::npos) return false;
    for (std::size_t i = 0; i < value.size();) {
        const utf8::Scalar step = step_at(value, i);
        const char32_t c = step.value;
        const bool allowed = c == U' ' || (c < 0x80 && plain_punctuation.find(char(c)) != std::string_view::npos) ||
                             is_letter_or_digit(c);
        if (!allowed) return false;
        i += step.length;
    }
    for (auto word : reserved_words)
        if (ascii::iequal(value, word)) return false;
    return !looks_like_number(value);
}

}  // namespace

std::optional<double> parse_float(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (ascii::iequal(body, "inf") || ascii::iequal(body, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (ascii::iequal(body, "nan")) return std::numeric_limits<double>::quiet_NaN();

    // Digits, an optional fraction, an optional exponent; at least one digit before the exponent.
    std::size_t i = 0;
    std::size_t digits = 0;
    auto skip_digits = [&] {
        std::size_t n = 0;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++n;
        return n;
    };
    digits += skip_digits();
    if (i < body.size() && body[i] == '.') {
        ++i;
        digits += skip_digits();
    }
    if (digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        if (skip_digits() == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;

    // strtod gives the correctly rounded value, also for results that overflow (infinity) or
    // underflow (zero or subnormal); the "C" locale keeps the decimal point a full stop.
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string copy(text);
    return ::strtod_l(copy.c_str(), nullptr, c_locale);
}

bool looks_like_number(std::string_view text) { return parse_float(text).has_value() || number_like(text); }

void write_scalar(std::string& out, std::string_view text) {
    if (can_be_plain(text))
        out.append(text);
    else
        write_double_quoted(out, text);
}

void write_double_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Scalar step = step_at(text, i);
        const char32_t c = step.value;
        switch (c) {
            case U'\0': out += "\\0"; break;
            case U'\t': out += "\\t"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF) {
                    out += ::fmt::format("\\u{:04X}", std::uint32_t(c));
                } else if (!step.valid) {
                    // A byte that is not UTF-8 would make the whole file unreadable; keep the
                    // replacement character in its place.
                    out += "\xEF\xBF\xBD";
                } else {
                    out.append(text.substr(i, step.length));
                }
        }
        i += step.length;
    }
    out += '"';
}

}  // namespace hvx_core::yaml
