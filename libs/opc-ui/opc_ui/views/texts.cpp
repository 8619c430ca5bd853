#include <opc_ui/views/texts.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/host_port.hpp>
#include <hvx_core/ip_literal.hpp>
#include <hvx_core/thousands.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>
#include <opc_core/codec/variant_bytes.hpp>

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

namespace opc_ui::views {

std::string format_grouped(double value, std::uint8_t decimals) {
    // NaN and the infinities have no digits to group, so they leave first; a negative infinity
    // also reads "inf".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return "inf";
    // Formatting the magnitude keeps a minus out of the digits to be grouped: -1234.5 with 1
    // decimal gives "1234.5", then "-" + "1,234" + ".5".
    const std::string text = fmt::format("{:.{}f}", std::fabs(value), decimals);
    const auto point = text.find('.');
    const std::string_view whole = std::string_view(text).substr(0, point);
    // The sign is decided on the rounded text: -0.004 with 2 decimals becomes "0.00", holds no
    // digit from 1 to 9 and so gets no "-".
    std::string out = value < 0 && text.find_first_of("123456789") != std::string::npos ? "-" : "";
    out += hvx_core::thousands::grouped_digits(whole);
    // With 0 decimals there is no point: the whole part above is then the entire text, and
    // substr(npos) here would throw.
    if (point != std::string::npos) out += text.substr(point);
    return out;
}

std::string value_type_text(const opc_core::Value& value) {
    if (const auto* scalar = value.scalar()) return opc_core::codec::text::variant_type_name(*scalar);
    if (const auto* array = value.array())
        return std::string(opc_core::codec::text::builtin_type_name(array->element_type)) + "[]";
    return "Null";
}

std::vector<std::uint8_t> value_bytes(const opc_core::DataValue& value) {
    // An absent value is encoded as a null Value, which still takes one byte, so the empty vector
    // returned below means that encoding failed.
    auto bytes = opc_core::codec::writer::encode_variant_bytes(value.value.value_or(opc_core::Value{}));
    if (!bytes) return {};
    return std::move(*bytes);
}

std::string endpoint_label(std::string_view host, std::uint16_t port) {
    const std::string_view shown = hvx_core::is_ip_literal(host) ? host : host.substr(0, host.find('.'));
    return hvx_core::host_port(shown, port);
}

namespace {

// These serve both as the limits between the forms of format_age and as its divisors, all in
// seconds.
constexpr std::int64_t minute_s = 60;
constexpr std::int64_t hour_s = 3'600;
constexpr std::int64_t day_s = 86'400;
// Up to 47 h 59 min the hours stay readable beside the minutes; from 48 h whole days say more.
constexpr std::int64_t hours_until_s = 2 * day_s;

}  // namespace

std::string format_age(std::int64_t ms) {
    const std::int64_t s = ms < 0 ? 0 : ms / 1'000;
    if (s < minute_s) return fmt::format("{} s", s);
    if (s < hour_s) return fmt::format("{} min", s / minute_s);
    // The remainder is taken before the division: 7,500,000 ms is 7,500 s, so 2 h and 300 / 60 = 5
    // min.
    if (s < hours_until_s) return fmt::format("{} h {} min", s / hour_s, s % hour_s / minute_s);
    // At least 2 days are left by this point, so the plural always fits.
    return fmt::format("{} days", s / day_s);
}

using opc_core::codec::text::unix_ms_fields;

std::string format_clock_ms(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    // No fields come back for a time outside the DateTime range, so this test must precede every
    // read through f, here and in the other clock texts.
    if (!f) return "-";
    return fmt::format("{:02}:{:02}:{:02}.{:03}", f->hour, f->minute, f->second, f->millisecond);
}

std::string format_clock(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    if (!f) return "-";
    return fmt::format("{:02}:{:02}:{:02}", f->hour, f->minute, f->second);
}

std::string format_date_time(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    if (!f) return "-";
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", f->year, f->month, f->day, f->hour, f->minute, f->second);
}

std::string format_date_time_ms(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    if (!f) return "-";
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", f->year, f->month, f->day, f->hour, f->minute,
                       f->second, f->millisecond);
}

std::string format_hour_minute(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    if (!f) return "-";
    return fmt::format("{:02}:{:02}", f->hour, f->minute);
}

std::string hex_pairs(std::span<const std::uint8_t> bytes) { return hvx_core::hex::spaced(bytes); }

std::string count_noun(std::uint64_t count, std::string_view singular, std::string_view plural) {
    return fmt::format("{} {}", hvx_core::thousands::grouped(count), count == 1 ? singular : plural);
}

std::string hex_preview(std::span<const std::uint8_t> bytes, std::size_t max) {
    // This return also guarantees max < bytes.size() below, which first(max) needs.
    if (bytes.size() <= max) return hex_pairs(bytes);
    return fmt::format("{} \u2026 ({} bytes)", hex_pairs(bytes.first(max)), bytes.size());
}

std::string format_ms(std::uint32_t ms) {
    if (ms < 1000) return fmt::format("{} ms", ms);
    if (ms < 60'000) {
        // Only exact multiples lose the decimal: 2,000 gives "2 s" and 1,500 gives "1.5 s".
        // Minutes follow the same rule, so 90,000 gives "1.5 min".
        if (ms % 1000 == 0) return fmt::format("{} s", ms / 1000);
        return fmt::format("{:.1f} s", static_cast<double>(ms) / 1000.0);
    }
    if (ms % 60'000 == 0) return fmt::format("{} min", ms / 60'000);
    return fmt::format("{:.1f} min", static_cast<double>(ms) / 60'000.0);
}

std::string interval_text(double ms) {
    constexpr double top = std::numeric_limits<std::uint32_t>::max();
    const double rounded = std::round(ms);  // halves away from zero
    // Written as a negated comparison because every comparison with NaN is false; `rounded <= 0`
    // would let NaN through to the cast.
    if (!(rounded > 0)) return format_ms(0);  // negative, and not a number
    // The limit is tested before the cast, since converting a double beyond the 32-bit range is
    // undefined; positive infinity ends at the maximum too.
    return format_ms(rounded >= top ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(rounded));
}

// Chooses text and kind together by the scalar's type. Only numbers take the override; a Boolean,
// a string, a null or an array ignores it.
ValueText value_text(const opc_core::Value& value, const std::optional<std::string>& text_override,
                     std::uint8_t decimals) {
    if (value.is_null()) return {"null", ValueTextKind::Placeholder};
    const opc_core::Variant* scalar = value.scalar();
    if (!scalar) return {"...", ValueTextKind::Placeholder};
    return std::visit(
        [&](const auto& v) -> ValueText {
            using T = std::decay_t<decltype(v)>;
            // bool has to be tested before is_arithmetic_v, which is true for bool as well;
            // otherwise true would be printed as a number.
            if constexpr (std::is_same_v<T, bool>) {
                return {v ? "true" : "false", ValueTextKind::Text};
            } else if constexpr (std::is_arithmetic_v<T>) {
                if (text_override) return {*text_override, ValueTextKind::Text};
                return {views::format_grouped(static_cast<double>(v), decimals), ValueTextKind::Number};
            } else if constexpr (std::is_same_v<T, opc_core::NullableString>) {
                // A null string looks like an empty one here, and quotes inside the text are not
                // escaped.
                return {'"' + v.value_or("") + '"', ValueTextKind::Quoted};
            } else {
                return {"...", ValueTextKind::Placeholder};
            }
        },
        static_cast<const opc_core::VariantData&>(*scalar));
}

namespace {

namespace codec_text = opc_core::codec::text;

// Booleans and numbers by the codec's number text, every type without a short form by its name;
// strings are the callers' business, since each shows them its own way.
std::string number_or_type_name(const opc_core::Variant& variant) {
    if (auto text = codec_text::number_text(variant)) return std::move(*text);
    return codec_text::variant_type_name(variant);
}

std::string in_quotes(std::string_view text) { return fmt::format("\"{}\"", text); }

}  // namespace

std::string plain_variant_text(const opc_core::Variant& variant) {
    if (const auto* text = std::get_if<opc_core::NullableString>(&variant)) return text->value_or("");
    return number_or_type_name(variant);
}

std::string plain_value_text(const opc_core::Value& value, std::string_view separator) {
    if (const auto* scalar = value.scalar()) return plain_variant_text(*scalar);
    const auto* array = value.array();
    // Covers both a null value, which has neither scalar nor array, and an array whose element
    // list is absent.
    if (array == nullptr || !array->values) return "";
    const std::vector<opc_core::Variant>& elements = *array->values;
    std::string out;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) out += separator;
        out += plain_variant_text(elements[i]);
    }
    return out;
}

// Nulls and arrays go to plain_value_text with its default separator, so array elements are
// neither grouped nor quoted; a scalar 1234.5 with 2 decimals gives "1,234.50".
std::string message_value_text(const opc_core::Value& value, std::uint8_t decimals) {
    const auto* scalar = value.scalar();
    if (scalar == nullptr) return plain_value_text(value);
    if (auto number = opc_core::numeric_value(*scalar)) return format_grouped(*number, decimals);
    if (const auto* text = std::get_if<opc_core::NullableString>(scalar)) return in_quotes(text->value_or(""));
    return plain_variant_text(*scalar);
}

std::string variant_text(const opc_core::Variant& variant) {
    // The null is left unquoted, which keeps it apart from both an empty string and a string that
    // spells null.
    if (const auto* text = std::get_if<opc_core::NullableString>(&variant)) return text->has_value() ? in_quotes(**text) : "null";
    return number_or_type_name(variant);
}

std::string status_suffix(std::optional<opc_core::StatusCode> status) {
    if (!status) return "";
    // The leading blank lets callers append the result directly to a sentence, with or without a
    // status.
    return fmt::format(" ({} 0x{:08X})", codec_text::status_code_text(status->code).view(), status->code);
}

std::string bit_names(std::uint8_t flags, std::span<const FlagName> table) {
    std::string out;
    for (const FlagName& entry : table) {
        // The modulo keeps the shift within the byte: an entry with bit 9 tests bit 1. With the
        // AccessLevel table, flags 0x05 give "CurrentRead, HistoryRead" and 0x80 alone gives
        // "none".
        if ((flags & (1u << (entry.bit % 8))) == 0) continue;
        if (!out.empty()) out += ", ";
        out += entry.name;
    }
    return out.empty() ? "none" : out;
}

std::string access_level_names(std::uint8_t access_level) { return bit_names(access_level, access_level_flags); }

namespace {

// Tone by type alone; coloured_value_text calls it only after the status has been ruled out. As in
// value_text, bool must precede the arithmetic test.
ValueTone type_tone(const opc_core::Value& value, bool annotated) {
    const opc_core::Variant* scalar = value.scalar();
    if (scalar == nullptr) return ValueTone::Muted;
    return std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) return ValueTone::Keyword;
            else if constexpr (std::is_arithmetic_v<T>) return annotated ? ValueTone::Keyword : ValueTone::Number;
            else if constexpr (std::is_same_v<T, opc_core::NullableString>) return ValueTone::String;
            else return ValueTone::Muted;
        },
        static_cast<const opc_core::VariantData&>(*scalar));
}

// plain_value_text turns null into an empty text, so null is named here first.
std::string own_text(const opc_core::Value& value) {
    return value.is_null() ? std::string("null") : plain_value_text(value);
}

}  // namespace

ColouredValue coloured_value_text(const opc_core::Value& value, std::string_view display_text, std::uint32_t status,
                                  bool annotated) {
    std::string text = display_text.empty() ? own_text(value) : std::string(display_text);
    // Bad and Uncertain return before the type is looked at, so the tone warns even when a
    // prepared display text is shown.
    if (opc_core::is_bad(status)) return {std::move(text), ValueTone::Bad};
    if (opc_core::is_uncertain(status)) return {std::move(text), ValueTone::Warning};
    return {std::move(text), type_tone(value, annotated)};
}

}  // namespace opc_ui::views
