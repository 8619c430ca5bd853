/*
 * Converts single cells of a register-map CSV between text and model values. The kind, order and
 * scale readers see only the cell text and return a bare message, so their caller has to add the
 * column and line; the number and sentinel readers build the full row error themselves. Scale and
 * number cells share one number parser that accepts infinities and NaN: the scale reader refuses
 * them afterwards, the number reader lets them pass.
 */
#include <mb_core/map_csv.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace mb_core {
namespace {

// An index at the end of the text gives 0, so callers can look behind a final "." or "e" without a
// check of their own.
std::size_t digit_run(std::string_view s, std::size_t i) {
    std::size_t n = 0;
    while (i + n < s.size() && s[i + n] >= '0' && s[i + n] <= '9') ++n;
    return n;
}

// A decimal number: optional sign, digits with an optional fraction (".5" and "5." too), optional
// exponent; or "inf" / "NaN" with an optional sign. Too large reads as infinity, too small as 0,
// as a spreadsheet would show them.
std::optional<double> parse_number(std::string_view s) {
    std::string_view body = s;
    bool negative = false;
    // The sign comes off here because from_chars refuses a leading "+". A second sign, as in
    // "+-5", leaves no digit at the front and is refused below.
    if (body.starts_with('+') || body.starts_with('-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (body == "inf") return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (body == "NaN") return std::numeric_limits<double>::quiet_NaN();

    const std::size_t int_digits = digit_run(body, 0);
    std::size_t i = int_digits, frac_digits = 0;
    if (i < body.size() && body[i] == '.') {
        frac_digits = digit_run(body, i + 1);
        i += 1 + frac_digits;
    }
    // Besides "." and "e5" this stops spellings from_chars would accept by itself, such as "nan"
    // and "infinity".
    if (int_digits + frac_digits == 0) return std::nullopt;
    long exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) exp_negative = body[i++] == '-';
        const std::size_t n = digit_run(body, i);
        if (n == 0) return std::nullopt;
        // The cap applies after each digit, so an exponent of any length cannot overflow:
        // "1e999999999" ends at 100000.
        for (std::size_t k = 0; k < n; ++k) exponent = std::min(exponent * 10 + (body[i + k] - '0'), 100000L);
        if (exp_negative) exponent = -exponent;
        i += n;
    }
    if (i != body.size()) return std::nullopt;

    double v = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    // from_chars reports too large and too small with the same code and leaves v unchanged, so the
    // direction is worked out here. "1e400" has magnitude 0 and exponent 400, a sum above 0, and
    // becomes infinity; "0.001e-400" has magnitude -3 and a sum of -403, and becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // The power of ten of the first significant digit decides between overflow and underflow.
        const std::string_view whole = body.substr(0, int_digits);
        const std::size_t lead = whole.find_first_not_of('0');
        long magnitude = 0;
        if (lead != std::string_view::npos) {
            magnitude = static_cast<long>(whole.size() - lead) - 1;
        } else {
            // The integer part is empty or all zeros here. Zeros alone never cause a range error,
            // so the fraction must hold another digit and the search below finds it.
            const std::string_view fraction = body.substr(int_digits + 1, frac_digits);
            magnitude = -static_cast<long>(fraction.find_first_not_of('0')) - 1;
        }
        v = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{} || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

// The cell of the first column named `column`; empty when the row has no such cell.
std::string_view cell_of(const CsvRow& row, std::string_view column) {
    for (std::size_t i = 0; i < row.header.size(); ++i)
        if (row.header[i] == column) return i < row.cells.size() ? std::string_view(row.cells[i]) : std::string_view();
    return {};
}

}  // namespace

void csv_write_cell(std::string_view text, std::string& out) {
    const bool quote = text.find_first_of("\n\r\",;") != std::string_view::npos || text.starts_with(' ') ||
                       text.ends_with(' ');
    if (!quote) {
        out += text;
        return;
    }
    out.push_back('"');
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

CsvRowError csv_column(const CsvRow& row) {
    // The address itself is not tested here; the caller builds this error once its own check has
    // failed.
    return {fmt::format("\"{}\" is not an address 0..=65535", hvx_core::unicode::trim(cell_of(row, "address"))), "address",
            row.line};
}

std::expected<RegisterKind, std::string> parse_kind_cell(std::string_view cell) {
    const std::string t = hvx_core::ascii::lower(hvx_core::unicode::trim(cell));
    if (t.empty() || t == "holding" || t == "holding_register" || t == "hr") return RegisterKind::Holding;
    if (t == "coil" || t == "co") return RegisterKind::Coil;
    if (t == "discrete" || t == "discrete_input" || t == "di") return RegisterKind::Discrete;
    if (t == "input" || t == "input_register" || t == "ir") return RegisterKind::Input;
    // The message quotes the trimmed, lower-cased text, not the cell as typed.
    return std::unexpected(fmt::format("unknown kind \"{}\" (holding, input, coil, discrete)", t));
}

std::expected<WordOrder, std::string> parse_order_cell(std::string_view cell) {
    const std::string t = hvx_core::ascii::upper(hvx_core::unicode::trim(cell));
    if (t.empty() || t == "ABCD") return WordOrder::ABCD;
    if (t == "CDAB") return WordOrder::CDAB;
    if (t == "BADC") return WordOrder::BADC;
    if (t == "DCBA") return WordOrder::DCBA;
    return std::unexpected(fmt::format("unknown word order \"{}\" (ABCD, CDAB, BADC, DCBA)", t));
}

std::expected<Scale, std::string> parse_scale_cell(std::string_view cell) {
    const std::string_view t = hvx_core::unicode::trim(cell);
    if (t.empty()) return Scale::mul(1.0);
    struct Prefix {
        std::string_view text;
        Scale::Op op;
    };
    // The forms with a colon before the bare words, so "mul:" never leaves a stray colon.
    static constexpr Prefix prefixes[] = {
        {"\u00D7", Scale::Op::Mul}, {"*", Scale::Op::Mul},    {"x", Scale::Op::Mul},    {"X", Scale::Op::Mul},
        {"mul:", Scale::Op::Mul},   {"mul", Scale::Op::Mul},  {"\u00F7", Scale::Op::Div}, {"/", Scale::Op::Div},
        {"div:", Scale::Op::Div},   {"div", Scale::Op::Div},
    };
    Scale::Op op = Scale::Op::Mul;
    std::string_view rest = t;
    for (const auto& p : prefixes)
        if (t.starts_with(p.text)) {
            op = p.op;
            rest = t.substr(p.text.size());
            break;
        }
    // The second trim drops the blank left by "div 10" or "mul: 0.1". "/10" ends as Div with 10,
    // which Scale::factor turns into 0.1.
    const std::optional<double> v = parse_number(hvx_core::unicode::trim(rest));
    // The test is on the value because the parser returns infinity for "inf" and 0 for "1e-400". A
    // zero divisor would leave Scale::factor without a finite result.
    if (!v || !std::isfinite(*v) || *v == 0.0)
        return std::unexpected(fmt::format("bad scale \"{}\" (use \u00D70.1 or \u00F7100)", t));
    return Scale{op, *v};
}

std::expected<std::optional<double>, CsvRowError> number_cell(const CsvRow& row, std::string_view column) {
    std::string t(hvx_core::unicode::trim(cell_of(row, column)));
    if (t.empty()) return std::nullopt;
    // "1,5" becomes 1.5, but "1.234,5" becomes "1.234.5" and is refused, so thousands separators
    // are not understood. The error message shows the text after this replacement.
    if (row.semicolon)
        for (char& c : t)
            if (c == ',') c = '.';
    if (const auto v = parse_number(t)) return *v;
    return std::unexpected(CsvRowError{fmt::format("\"{}\" is not a number", t), std::string(column), row.line});
}

std::expected<std::vector<std::int64_t>, CsvRowError> sentinel_items(std::string_view cell, std::size_t line) {
    std::vector<std::int64_t> values;
    std::size_t i = 0;
    while (i < cell.size()) {
        // Without a further separator find_first_of returns npos, and min turns that into the end
        // of the cell.
        const std::size_t end = std::min(cell.find_first_of("; |", i), cell.size());
        const std::string_view item = cell.substr(i, end - i);
        i = end + 1;
        // Neighbouring separators leave empty items, so "7; -1|0" gives 7, -1, 0 and an empty cell
        // gives an empty list.
        if (item.empty()) continue;
        std::string_view digits = item;
        if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
        std::int64_t v = 0;
        // A lone sign has no digits and "+-5" keeps a second sign; both fail here before any
        // conversion.
        bool ok = !digits.empty() && digit_run(digits, 0) == digits.size();
        if (ok) {
            // from_chars takes the minus sign itself, so -9223372036854775808 fits.
            const std::string_view number = item.starts_with('+') ? digits : item;
            auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
            ok = ec == std::errc{} && p == number.data() + number.size();
        }
        if (!ok) return std::unexpected(CsvRowError{fmt::format("\"{}\" is not an integer", item), "sentinel", line});
        values.push_back(v);
    }
    return values;
}

}  // namespace mb_core
