/*
 * Builds the CSV text of the tags page by appending to one string, row by row, in the column order
 * of the header. The value and quality columns both come from the row's TagReading, through two
 * helpers that keep no state and can be called on their own. A row without a reading still gets
 * all its commas, so the columns stay aligned.
 */
#include "fusion/tags_csv.hpp"

#include "fmt/display.hpp"

#include <hvx_core/csv_field.hpp>
#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>

namespace halvex::fusion::tags {

namespace {

constexpr std::string_view line_end = "\r\n";

}  // namespace

std::string csv_value_text(const TagReading& reading) {
    const Reading* r = std::get_if<Reading>(&reading);
    if (!r) return {};
    const TagValue& value = r->value;
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "1" : "0";
    // Integers keep every digit: a trip through a double would change 9007199254740993.
    if (const auto* i = std::get_if<std::int64_t>(&value)) return ::fmt::format("{}", *i);
    if (const double* f = std::get_if<double>(&value)) return hvx_core::shortest_decimal::plain(*f);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    // Bytes are taken without a test, so a new alternative in TagValue needs its own branch above,
    // or std::get throws std::bad_variant_access.
    return display::hex_with_spaces(std::get<std::vector<std::uint8_t>>(value));
}

std::string_view csv_quality_word(const TagReading& reading) {
    if (std::holds_alternative<tag_state::Offline>(reading)) return "offline";
    const Reading* r = std::get_if<Reading>(&reading);
    if (!r) return {};
    if (r->stale) return "stale";
    switch (r->quality) {
        case Quality::Good: return "good";
        case Quality::Uncertain: return "uncertain";
        case Quality::Bad: return "bad";
        case Quality::Idle: break;
    }
    // Idle leaves the switch by its break and ends here, as would a value outside the four cases.
    return "idle";
}

std::string tags_csv(std::span<const TagValueRow> rows) {
    std::string out(csv_header);
    out += line_end;
    for (const TagValueRow& row : rows) {
        const Reading* reading = std::get_if<Reading>(&row.reading);
        hvx_core::append_text_field(out, row.label);
        out += ',';
        hvx_core::append_text_field(out, row.connection);
        out += ',';
        hvx_core::append_csv_field(out, row.protocol);
        out += ',';
        hvx_core::append_text_field(out, row.address);
        out += ',';
        hvx_core::append_value_field(out, csv_value_text(row.reading));
        out += ',';
        hvx_core::append_text_field(out, row.eu);
        out += ',';
        // Appended without a field helper: the words are fixed and hold no comma, quote or line
        // break.
        out += csv_quality_word(row.reading);
        out += ',';
        // Offline and no value yet carry no read_at, so the last column stays empty.
        if (reading) out += display::utc_timestamp(reading->read_at);
        out += line_end;
    }
    return out;
}

}  // namespace halvex::fusion::tags
