// The rows of the project tags page and of the tags CSV export: one per project tag whose
// connection a plug-in lists; and the value table that shows one resolved tag.
#pragma once

#include "app_helpers/rows.hpp"
#include "fusion/row_texts.hpp"
#include "registry/registry.hpp"
#include "registry/tag_detail.hpp"

#include <halvex/tag_reading.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::fusion::tags {

struct TagValueRow {
    TagReading reading;  // the plug-in's reading, or why there is none
    std::string id;
    std::string label;
    std::string eu;
    std::string connection;  // the connection's name
    std::string address;     // the address text of the tag's protocol
    std::string protocol;    // "Modbus", "OPC UA", "MQTT"
    std::uint32_t colour = 0;  // the connection's colour, 0xAARRGGBB
    bool has_source = false;   // the plug-in can show the tag at its source
};

// The row of one tag whose connection the plug-in at `tag.plugin` lists; none when the connection
// is missing from the merged list.
std::optional<TagValueRow> tag_row(const Registry& registry, const TagPlugin& tag);

// tag_row into an existing row, whose texts keep their storage; false (the row left half-written)
// when the tag gives none.
bool assign_tag_row(TagValueRow& row, const Registry& registry, const TagPlugin& tag);

// In the order of `tags`; tags whose connection is not in the merged list give no row.
std::vector<TagValueRow> tag_rows(const Registry& registry, std::span<const TagPlugin> tags);
// tag_rows into the rows of an earlier build, each rewritten in place: a page that rebuilds its rows
// every frame allocates only what the plug-ins' readings and address texts do.
void refresh_tag_rows(std::vector<TagValueRow>& rows, const Registry& registry, std::span<const TagPlugin> tags);

// One key/value row of a value table.
struct ValueLine {
    std::string_view key;
    std::string value;
    Tone tone = Tone::Strong;
    std::optional<std::string> note;
    bool operator==(const ValueLine&) const = default;
};

// The value table's rows for one end, top to bottom: "Connection" (its name, the protocol as the
// note), "Address", "Value" (the value text in the value colour, the unit as the note when there is
// one), then for a reading "Raw" (when it has a raw text) and "Updated" ("{} ago", the time of day
// in UTC as the note), or without one "Updated" as a muted "—".
std::vector<ValueLine> value_table_lines(const registry::TagDetail& end, std::int64_t now_ms);

// "09:05:03.250": the time of day in UTC of a time in ms since the Unix epoch; a time before 1970
// counts back from midnight.
std::string time_of_day_text(std::int64_t ms);

// Draws the value table of one end under a section header with `title`; keeps no state.
void value_table(tessel_ui::Ui& ui, std::string_view title, const registry::TagDetail& end, std::int64_t now_ms);

}  // namespace halvex::fusion::tags
