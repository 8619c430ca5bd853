// The rows of the project tags page and of the tags CSV export: one per project tag whose
// connection a plug-in lists.
#pragma once

#include "app_helpers/rows.hpp"
#include "registry/registry.hpp"

#include <halvex/tag_reading.hpp>

#include <cstdint>
#include <span>
#include <string>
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

// In the order of `tags`; tags whose connection is not in the merged list give no row.
std::vector<TagValueRow> tag_rows(const Registry& registry, std::span<const TagPlugin> tags);

}  // namespace halvex::fusion::tags
