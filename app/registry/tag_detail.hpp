// Everything the shell shows about one project tag: its reading, the tag, its connection and its
// address. Owned copies throughout: a detail borrows nothing from the registry or the project.
#pragma once

#include "project/project.hpp"
#include "registry/registry.hpp"

#include <halvex/records.hpp>
#include <halvex/tag_reading.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halvex::registry {

struct TagDetail {
    TagReading reading;
    project::ProjectTag tag;
    std::string connection_id;
    std::string connection_name;
    std::string initials;
    std::string colour;  // the connection's colour text
    std::string site;    // the connection's site id
    bool live_plant = false;
    bool read_only = false;
    ProtocolKind kind = ProtocolKind::Modbus;
    LinkState state = LinkState::NotConnected;
    std::string address;  // the tag's address as its protocol writes it
};

// The first tag with this id, with its connection and reading; none when the id names no tag, no
// plug-in lists the tag's connection, or there is no reading.
std::optional<TagDetail> tag_detail(std::span<const project::ProjectTag> tags, const Registry& registry,
                                    std::string_view tag_id);
// The same for a tag already found: none when no plug-in lists its connection or there is no reading.
std::optional<TagDetail> tag_detail(const project::ProjectTag& tag, const Registry& registry);
// The same into an existing detail, whose texts keep their storage: false (and the detail left
// half-written) when the tag does not resolve. For lists rebuilt many times a second.
bool assign_tag_detail(TagDetail& detail, const project::ProjectTag& tag, const Registry& registry);

}  // namespace halvex::registry
