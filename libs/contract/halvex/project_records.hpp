// The project records that cross the plug-in contract: sites, tags with their addresses in each
// protocol, and gateway pairs. Plain values, so that a plug-in can read the open project's sites and
// tags without linking the project file's reader; the project itself (project/project.hpp) stays
// with the application.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace halvex::project {

struct ProjectSite {
    std::string id;    // unique among the sites
    std::string name;  // not empty

    bool operator==(const ProjectSite&) const = default;
};

struct ModbusAddress {
    std::uint8_t unit = 0;
    std::uint16_t reg = 0;

    bool operator==(const ModbusAddress&) const = default;
};

struct OpcUaAddress {
    std::string node;  // a NodeId in text form; namespace 0 by index, every other namespace by URI

    bool operator==(const OpcUaAddress&) const = default;
};

struct MqttAddress {
    std::string topic;
    std::optional<std::string> metric;  // a Sparkplug B metric name
    std::optional<std::string> path;    // a JSON path into the payload; never together with `metric`

    bool operator==(const MqttAddress&) const = default;
};

using TagAddress = std::variant<ModbusAddress, OpcUaAddress, MqttAddress>;

struct ProjectTag {
    std::string id;          // unique among the tags
    std::string label;       // the id when the file gives none
    std::string connection;  // the id of a saved connection of any protocol (not checked here)
    std::string eu;          // engineering unit, may be empty
    TagAddress address;

    bool operator==(const ProjectTag&) const = default;
};

struct ProjectPair {
    std::string id;         // unique among the pairs
    std::string label;      // the id when the file gives none
    std::string source;     // a tag id
    std::string published;  // a tag id
    std::string via;        // how the value travels, for display; may be empty
    std::optional<double> tolerance;  // finite and not below zero

    bool operator==(const ProjectPair&) const = default;
};

// Where the site with that id stands among `sites`; none when no site has it.
std::optional<std::size_t> site_index(std::span<const ProjectSite> sites, std::string_view id);

// The name a site id is shown under: its site's name, else the id itself.
std::string_view site_name(std::span<const ProjectSite> sites, std::string_view id);

}  // namespace halvex::project
