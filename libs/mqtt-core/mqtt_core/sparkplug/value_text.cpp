/*
 * Renders decoded Sparkplug values as short display text. Timestamps go through day and calendar
 * arithmetic on plain integers, without the system's time zone or locale. Typed values are
 * dispatched by their variant alternative, and DataSet and Template values are reduced to one-line
 * summaries with counts. The raw integer text relies on the same typed conversion and timestamp
 * format, so a number and its interpretation can stand side by side. The functions keep no state.
 */
#include <mqtt_core/sparkplug/value_text.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>

#include <array>

namespace mqtt_core {
namespace {

// C++ division cuts toward zero, which would put -1 ms in day 0; this rounds down, so -1 /
// 86400000 gives -1. The correction applies when there is a remainder and the signs differ.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
struct Civil {
    std::int64_t year;
    unsigned month, day;
};
constexpr Civil civil_from_days(std::int64_t z) {
    // Moves day 0 to 0000-03-01. With years that start in March the leap day comes last, so month
    // lengths need no leap-year case. An era is 400 years, 146097 days, after which the calendar
    // repeats.
    z += 719468;
    const std::int64_t era = floor_div(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The year within the era, 0 to 399; the divisions take out the leap days before dividing by
    // 365. For 1970-01-01, doe is 135080 and yoe is (135080 - 92 + 3 - 0) / 365 = 369, which with
    // era 4 gives y = 1969.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0. Continuing the example, doy is 306, mp is 1532 / 153 = 10, d
    // is 306 - 306 + 1 = 1 and m is 1.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the added year: 1969
    // becomes 1970.
    return {m <= 2 ? y + 1 : y, m, d};
}
static_assert(civil_from_days(0).year == 1970 && civil_from_days(0).month == 1 && civil_from_days(0).day == 1);
static_assert(civil_from_days(-1).year == 1969 && civil_from_days(-1).month == 12 && civil_from_days(-1).day == 31);

}  // namespace

std::string format_epoch_ms(std::uint64_t raw) {
    // Sparkplug timestamps are taken as signed so that values before 1970 read as such.
    const auto ms = static_cast<std::int64_t>(raw);
    constexpr std::int64_t day_ms = 86'400'000;
    const std::int64_t days = floor_div(ms, day_ms);
    // From the remainder: days * day_ms overflows for the earliest days an int64 reaches.
    const std::int64_t rest = ms % day_ms;
    // Brings a negative remainder into 0 to 86399999, matching the rounded-down day: -1 ms is day
    // -1 with 86399999 ms, 1969-12-31T23:59:59.999Z.
    const std::int64_t in_day = rest < 0 ? rest + day_ms : rest;
    const Civil c = civil_from_days(days);
    const std::int64_t secs = in_day / 1000;
    // The sign is written apart because a width of 4 would count it: year -5 reads "-0005", not
    // "-005".
    const std::string year = c.year < 0 ? fmt::format("-{:04}", -c.year) : fmt::format("{:04}", c.year);
    return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", year, c.month, c.day, secs / 3600, secs / 60 % 60,
                       secs % 60, in_day % 1000);
}

}  // namespace mqtt_core

namespace mqtt_core::sparkplug {
namespace {

// The names of sparkplug_b.proto's DataType enumeration, by code.
constexpr std::array<std::string_view, 35> datatype_names{
    "Unknown",     "Int8",         "Int16",       "Int32",       "Int64",         "UInt8",        "UInt16",
    "UInt32",      "UInt64",       "Float",       "Double",      "Boolean",       "String",       "DateTime",
    "Text",        "UUID",         "DataSet",     "Bytes",       "File",          "Template",     "PropertySet",
    "PropertySetList", "Int8Array", "Int16Array", "Int32Array",  "Int64Array",    "UInt8Array",   "UInt16Array",
    "UInt32Array", "UInt64Array",  "FloatArray",  "DoubleArray", "BooleanArray",  "StringArray",  "DateTimeArray"};

std::string plural(std::size_t n, std::string_view noun) { return fmt::format("{} {}{}", n, noun, n == 1 ? "" : "s"); }

}  // namespace

std::string datatype_name(DataType code) {
    return code <= datatype::last_known ? std::string(datatype_names[code]) : fmt::format("unknown datatype {}", code);
}

std::string value_text(const TypedValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using X = std::remove_cvref_t<decltype(x)>;
            // An alternative not named in these branches must offer kind_text(), or the visitor
            // does not compile.
            if constexpr (std::is_same_v<X, TypedValue::Int> || std::is_same_v<X, TypedValue::UInt>)
                return std::to_string(x.value);
            else if constexpr (std::is_same_v<X, TypedValue::Float> || std::is_same_v<X, TypedValue::Double>)
                return hvx_core::shortest_decimal::plain(x.value);
            else if constexpr (std::is_same_v<X, TypedValue::Boolean>) return x.value ? "true" : "false";
            else if constexpr (std::is_same_v<X, TypedValue::Text>) return fmt::format("\"{}\"", x.value);
            else if constexpr (std::is_same_v<X, TypedValue::Bytes>) return fmt::format("{} bytes", x.value.size());
            else if constexpr (std::is_same_v<X, TypedValue::DateTime>) return format_epoch_ms(x.value);
            else if constexpr (std::is_same_v<X, DataSet>) return dataset_summary(x);
            else return x.kind_text();
        },
        v.value);
}

std::string dataset_summary(const DataSet& d) {
    std::size_t columns = d.columns.size();
    // The declared count may exceed the column names present, and the larger is shown: a declared
    // 3 with no names reads "3 columns".
    if (d.num_of_columns)
        columns = std::max<std::uint64_t>(*d.num_of_columns, columns);
    return fmt::format("DataSet {} × {}", plural(columns, "column"), plural(d.rows.size(), "row"));
}

std::string Template::kind_text() const {
    std::string kind = is_definition ? "definition" : template_ref ? *template_ref : "instance";
    std::string ver;
    if (version) {
        // Leading letters v are dropped because one is added back: versions "1.2" and "v1.2" both
        // read " v1.2".
        std::string_view v = *version;
        while (!v.empty() && (v.front() == 'v' || v.front() == 'V')) v.remove_prefix(1);
        ver = fmt::format(" v{}", v);
    }
    return fmt::format("Template {}{} · {}", kind, ver, plural(metrics.size(), "metric"));
}

std::string raw_integer_text(std::uint64_t raw, std::optional<DataType> datatype) {
    if (!datatype) return std::to_string(raw);
    const TypedValue t = typed_value(LongValue{raw}, *datatype);
    // Compared as numbers: a negative value (a sign extension, or an Int64 with its top bit set) or a
    // narrowed one differs from the raw unsigned number.
    if (const auto* i = t.get_if<TypedValue::Int>(); i && (i->value < 0 || static_cast<std::uint64_t>(i->value) != raw))
        return fmt::format("{} = {} ({})", raw, i->value, datatype_name(*datatype));
    if (*datatype == datatype::DateTime) return fmt::format("{} · {}", raw, format_epoch_ms(raw));
    return std::to_string(raw);
}

std::string seq_text(std::uint64_t seq) {
    // Sparkplug 3.0 §6.4.20: seq runs 0-255 and wraps.
    return seq < 256 ? std::to_string(seq) : fmt::format("{} (Sparkplug seq is 0–255)", seq);
}

std::string metric_summary(const Metric& m) {
    // A name takes precedence over an alias; a metric with only alias 7 reads "alias 7".
    std::string name = m.name ? *m.name : m.alias ? fmt::format("alias {}", *m.alias) : std::string("no name");
    std::string type = m.datatype ? datatype_name(*m.datatype) : std::string("no datatype");
    return fmt::format("{} · {}", name, type);
}

}  // namespace mqtt_core::sparkplug
