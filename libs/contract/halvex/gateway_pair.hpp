// One gateway pair as the shell checks it every sampling round: the pair's texts, both tags resolved
// to their readings, and the comparison of the published value with its source.
#pragma once

#include <halvex/project_records.hpp>
#include <halvex/tag_reading.hpp>

#include <halvex/compare_values.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace halvex {

// A project tag with the plug-in that lists its connection and its reading.
struct ResolvedTag {
    project::ProjectTag tag;
    std::optional<std::size_t> plugin;  // the registry index; none when no plug-in lists the connection
    std::optional<TagReading> reading;  // none when no plug-in lists the connection
};

struct GatewayPairRow {
    std::optional<double> tolerance;
    std::string id;
    std::string label;
    std::string source;     // the source tag's id
    std::string published;  // the published tag's id
    std::string via;
    ResolvedTag source_tag;
    ResolvedTag published_tag;
    halvex::Comparison comparison;
};

}  // namespace halvex
