/*
 * Builds the tags grid's rows and the key and value lines of one end of a pair from what the
 * registry reports. The row functions all go through assign_tag_row, which fills one row or
 * refuses a tag whose plug-in or connection is not found. Refused tags leave no gap, so a row's
 * index need not match its tag's index in the list; the id ties them together.
 */
#include "fusion/tags.hpp"

#include "app_helpers/colour.hpp"
#include "fusion/value_text.hpp"

#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace halvex::fusion::tags {

bool assign_tag_row(TagValueRow& row, const Registry& registry, const TagPlugin& tagged) {
    const project::ProjectTag& tag = *tagged.tag;
    Protocol* plugin = registry.plugin(tagged.plugin);
    const ConnectionSummary* connection = registry.summary(tag.connection);
    // Leaves before anything is written, so a refused row still holds its old content.
    if (!plugin || !connection) return false;
    // Rows are reused between refreshes, so a field not set from here on would keep the value of
    // the tag that had the row before.
    row.address = plugin->address_text(tag);
    // A connection the registry lists is never without an answer here.
    row.reading = registry.tag_reading(tag).value_or(TagReading{tag_state::NoValueYet{}});
    row.has_source = plugin->describe_address(tag).has_value();
    row.id = tag.id;
    row.label = tag.label;
    row.eu = tag.eu;
    row.connection = connection->name;
    row.protocol = protocol_name(connection->kind);
    row.colour = parse_hex_colour(connection->color);
    return true;
}

std::optional<TagValueRow> tag_row(const Registry& registry, const TagPlugin& tagged) {
    TagValueRow row;
    if (!assign_tag_row(row, registry, tagged)) return std::nullopt;
    return row;
}

void refresh_tag_rows(std::vector<TagValueRow>& rows, const Registry& registry, std::span<const TagPlugin> tags) {
    std::size_t kept = 0;
    for (const TagPlugin& tagged : tags) {
        // With three tags and the second refused, the third takes slot 1, kept ends at 2 and the
        // resize drops what is left over.
        if (kept == rows.size()) rows.emplace_back();
        if (assign_tag_row(rows[kept], registry, tagged)) ++kept;
    }
    rows.resize(kept);
}

std::vector<TagValueRow> tag_rows(const Registry& registry, std::span<const TagPlugin> tags) {
    std::vector<TagValueRow> out;
    out.reserve(tags.size());
    refresh_tag_rows(out, registry, tags);
    return out;
}

std::string time_of_day_text(std::int64_t ms) {
    constexpr std::int64_t day_ms = 86'400'000;
    // The remainder of a negative time is negative, so a day is added: -1 gives 86,399,999, which
    // is 23:59:59.999. No time zone is applied.
    const std::int64_t d = (ms % day_ms + day_ms) % day_ms;
    return ::fmt::format("{:02}:{:02}:{:02}.{:03}", d / 3'600'000, d / 60'000 % 60, d / 1000 % 60, d % 1000);
}

std::vector<ValueLine> value_table_lines(const registry::TagDetail& end, std::int64_t now_ms) {
    std::vector<ValueLine> lines;
    lines.push_back({"Connection", end.connection_name, Tone::Strong, std::string(protocol_name(end.kind))});
    lines.push_back({"Address", end.address, Tone::Strong, std::nullopt});
    std::optional<std::string> unit;
    if (!end.tag.eu.empty()) unit = end.tag.eu;
    lines.push_back({"Value", halvex::display::value_text(end.reading), Tone::Value, std::move(unit)});
    const Reading* reading = std::get_if<Reading>(&end.reading);
    if (!reading) {
        lines.push_back({"Updated", "\u2014", Tone::Muted, std::nullopt});
        return lines;
    }
    if (reading->raw) lines.push_back({"Raw", *reading->raw, Tone::Strong, std::nullopt});
    lines.push_back({"Updated", age_text(age_ms(now_ms, reading->read_at)) + " ago", Tone::Strong, time_of_day_text(reading->read_at)});
    return lines;
}

void value_table(tessel_ui::Ui& ui, std::string_view title, const registry::TagDetail& end, std::int64_t now_ms) {
    tessel_ui::widgets::section_header(ui, title, std::nullopt, false);
    for (const ValueLine& line : value_table_lines(end, now_ms)) {
        std::optional<std::string_view> note;
        // The note is a view into `line`, so it must not be used after this turn of the loop.
        if (line.note) note = *line.note;
        tessel_ui::widgets::value_row(ui, 0, line.key, line.value, tone_colour(ui.colours(), line.tone), note);
    }
}

}  // namespace halvex::fusion::tags
