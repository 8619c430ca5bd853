#include <mqtt_engine/payload_number.hpp>

#include <mqtt_core/text.hpp>

#include <hvx_core/utf8.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace mqtt_engine {
namespace {

namespace text = mqtt_core::text;

// The text without Unicode white space at either end; the text is valid UTF-8.
std::string_view trim(std::string_view s) {
    const auto bytes = text::as_bytes(s);
    std::size_t begin = s.size(), end = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const text::Scalar c = text::decode_at(bytes, i);
        const std::size_t step = c.length ? c.length : 1;
        if (!text::is_white_space(c.value)) {
            begin = std::min(begin, i);
            end = i + step;
        }
        i += step;
    }
    return begin < end ? s.substr(begin, end - begin) : std::string_view{};
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != b[i]) return false;
    return true;
}

enum class Decimal { NotANumber, NonFinite, Finite };

// An optional sign, digits with an optional fraction (at least one digit on either side of the
// point), an optional exponent; "inf", "infinity" and "nan" read too, as numbers that are not finite.
Decimal parse_decimal(std::string_view s, double& out) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (ascii_iequals(s, "inf") || ascii_iequals(s, "infinity") || ascii_iequals(s, "nan")) return Decimal::NonFinite;
    std::size_t i = 0, int_digits = 0, frac_digits = 0, first_nonzero = std::string_view::npos, digit_index = 0;
    const auto digits = [&](std::size_t& count) {
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            if (s[i] != '0' && first_nonzero == std::string_view::npos) first_nonzero = digit_index;
            ++digit_index, ++count, ++i;
        }
    };
    digits(int_digits);
    if (i < s.size() && s[i] == '.') {
        ++i;
        digits(frac_digits);
    }
    if (int_digits + frac_digits == 0) return Decimal::NotANumber;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (i == start) return Decimal::NotANumber;
        if (exp_negative) exponent = -exponent;
    }
    if (i != s.size()) return Decimal::NotANumber;

    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    if (r.ec == std::errc::result_out_of_range) {
        // Past the double range: too large is not finite, too small is zero.
        if (first_nonzero == std::string_view::npos) {
            out = 0;
        } else {
            const long long magnitude = static_cast<long long>(int_digits) - static_cast<long long>(first_nonzero) + exponent;
            if (magnitude > 0) return Decimal::NonFinite;
            out = 0;
        }
    } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return Decimal::NotANumber;
    }
    if (negative) out = -out;
    return std::isfinite(out) ? Decimal::Finite : Decimal::NonFinite;
}

// Walks the members of the top-level object in document order: the first member other than "ts" whose
// value is a number gives the result; every value is still read completely, and any error fails.
class FirstNumber : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<double> found;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t v) override { return number(static_cast<double>(v)); }
    bool number_unsigned(number_unsigned_t v) override { return number(static_cast<double>(v)); }
    bool number_float(number_float_t v, const string_t&) override {
        if (!std::isfinite(v)) return false;  // a number past the double range is refused, not infinite
        return number(v);
    }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override {
        value();
        ++depth_;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        value();
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool key(string_t& k) override {
        if (depth_ == 1) {
            member_ = true;
            skip_ = k == "ts";
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    int depth_ = 0;
    bool member_ = false;  // the next value event at depth 1 is a member's value
    bool skip_ = false;

    bool value() {
        if (depth_ == 1) member_ = false;
        return true;
    }
    bool number(double v) {
        if (depth_ == 1 && member_ && !skip_ && !found) found = v;
        return value();
    }
};

}  // namespace

std::optional<double> payload_number(std::span<const std::uint8_t> payload) {
    const std::string_view all(reinterpret_cast<const char*>(payload.data()), payload.size());
    if (!hvx_core::utf8::valid(all)) return std::nullopt;
    const std::string_view s = trim(all);
    double v = 0;
    switch (parse_decimal(s, v)) {
        case Decimal::Finite: return v;
        case Decimal::NonFinite: return std::nullopt;  // a number, just not a usable one: no JSON step
        case Decimal::NotANumber: break;
    }
    if (s.empty() || s.front() != '{') return std::nullopt;
    FirstNumber sax;
    try {
        const bool ok = nlohmann::json::sax_parse(s.begin(), s.end(), &sax, nlohmann::json::input_format_t::json, true);
        return ok ? sax.found : std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace mqtt_engine
