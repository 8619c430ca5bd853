#include "fusion/tags.hpp"

#include "app_helpers/colour.hpp"

namespace halvex::fusion::tags {

std::vector<TagValueRow> tag_rows(const Registry& registry, std::span<const TagPlugin> tags) {
    std::vector<TagValueRow> out;
    for (const auto& [tag, index] : tags) {
        Protocol* plugin = registry.plugin(index);
        const ConnectionSummary* connection = registry.summary(tag->connection);
        if (!plugin || !connection) continue;
        TagValueRow row;
        row.address = plugin->address_text(*tag);
        // A connection the registry lists is never without an answer here.
        row.reading = registry.tag_reading(*tag).value_or(TagReading{tag_state::NoValueYet{}});
        row.has_source = plugin->describe_address(*tag).has_value();
        row.id = tag->id;
        row.label = tag->label;
        row.eu = tag->eu;
        row.connection = connection->name;
        row.protocol = std::string(protocol_name(connection->kind));
        row.colour = parse_hex_colour(connection->color);
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace halvex::fusion::tags
