/*
 * Walks a payload as protobuf fields, without descending into the metrics, and formats the
 * timestamp as UTC text. walk collects rows and counts metrics until the bytes end or a field
 * cannot be read; sparkplug_rows then puts the verdict in front of whatever was collected. So a
 * broken message still shows the fields met before the break.
 */
#include <halvex/demo/decoder/sparkplug.hpp>

#include <fmt/format.h>

#include <bit>
#include <cstddef>

namespace halvex::demo::decode {
namespace {

// Floor division: a time before 1970 keeps a remainder from 0 to divisor - 1.
struct Split {
    std::int64_t quotient;
    std::int64_t remainder;
};
// The divisor must be positive. C++ division truncates towards zero: -1 by 1000 gives 0 and -1,
// corrected here to -1 and 999.
Split floor_div(std::int64_t value, std::int64_t divisor) {
    std::int64_t q = value / divisor;
    std::int64_t r = value % divisor;
    if (r < 0) {
        r += divisor;
        --q;
    }
    return {q, r};
}

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// The date `days` after 1970-01-01 (the proleptic Gregorian calendar in 400-year eras of 146097
// days), for any 64-bit day count the millisecond range allows.
CivilDate civil_from_days(std::int64_t days) {
    // Years are counted from 1 March, which puts the leap day at the end of the year. For day 0, z
    // is 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, hence 1 January, and the year is 369
    // + 1600 + 1 = 1970.
    const std::int64_t z = days + 719468;  // days since 0000-03-01
    const auto [era, doe] = floor_div(z, 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era, 146096, which would otherwise give year 400 instead of 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto day = unsigned(doy - (153 * mp + 2) / 5 + 1);
    const auto month = unsigned(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// What the walk adds to the rows and whether it ended as a whole message.
struct Walk {
    std::size_t metrics = 0;
    bool whole = false;
};

constexpr std::uint64_t timestamp_field = 1;
constexpr std::uint64_t metric_field = 2;
constexpr std::uint64_t seq_field = 3;

Walk walk(Rows& fields, Bytes bytes) {
    Walk out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto key = read_varint(bytes, at);
        if (!key) return out;
        at += key->length;
        // The low three bits of a key are the wire type, the rest the field number: 0x12 is field
        // 2 with wire type 2.
        const std::uint64_t field = key->value >> 3;
        switch (key->value & 7) {
            case 0: {
                const auto value = read_varint(bytes, at);
                if (!value) return out;
                if (field == timestamp_field) push_row(fields, "timestamp", utc_millis_text(std::bit_cast<std::int64_t>(value->value)));
                if (field == seq_field) push_row(fields, "seq", std::to_string(value->value));
                at += value->length;
                break;
            }
            case 1: at = add_saturated(at, 8); break;
            case 5: at = add_saturated(at, 4); break;
            case 2: {
                const auto length = read_varint(bytes, at);
                if (!length) return out;
                if (field == metric_field) ++out.metrics;
                // Skips the content unread. A length past the end puts at beyond the size, which
                // ends the loop and leaves whole false.
                at = add_saturated(at + length->length, length->value);
                break;
            }
            default: return out;  // groups (3, 4) and the unused wire types 6 and 7
        }
    }
    out.whole = at == bytes.size();
    return out;
}

}  // namespace

std::string utc_millis_text(std::int64_t ms) {
    // For -1 ms this gives second -1 and 999 ms, then day -1 and second 86399:
    // 1969-12-31T23:59:59.999Z.
    const auto [seconds, millis] = floor_div(ms, 1000);
    const auto [days, second_of_day] = floor_div(seconds, 86400);
    const CivilDate date = civil_from_days(days);
    return ::fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", date.year, date.month, date.day, second_of_day / 3600,
                         second_of_day / 60 % 60, second_of_day % 60, millis);
}

Rows sparkplug_rows(Bytes bytes) {
    // Collected apart, because the verdict must be the first row and is known only after the walk.
    Rows fields;
    const Walk result = walk(fields, bytes);
    Rows rows = verdict_only(result.whole ? "Sparkplug B payload" : "not a whole protobuf message");
    for (Row& row : fields) rows.push_back(std::move(row));
    push_row(rows, "metrics", std::to_string(result.metrics));
    return rows;
}

}  // namespace halvex::demo::decode
