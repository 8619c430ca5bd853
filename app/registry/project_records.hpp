// The project's site, tag and pair records as the plug-in contract and the shell's lookups read
// them. A site groups saved connections, a tag names one value of one connection (a Modbus register,
// an OPC UA node or an MQTT topic), and a pair states that one tag repeats another within a
// tolerance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

}  // namespace halvex::project
