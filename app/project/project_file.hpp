// The ".hvx.yaml" project file: building a `Project` from the YAML tree with every schema check,
// and writing a project back as text. The writer's output reads back to an equal project, and
// writing the sample project gives the sample text byte for byte.
//
//     # Halvex project
//     version: 1
//     name: Plant floor
//     sites:
//       - { id: bench, name: Bench }
//     tags:
//       - id: cr1.temp
//         label: cold_room_1.temp
//         connection: linea
//         unit: 1
//         reg: 0
//         eu: "°C"
//     pairs:
//       - id: g1
//         ...
//         tolerance: 0.1
#pragma once

#include "project/project.hpp"
#include "project/yaml_reader.hpp"

#include <hvx_core/yaml_scalar.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::project::yaml {

// The project in `text`. The result has no file path, no default file name and is not dirty.
YamlResult<Project> parse(std::string_view text);

// The file text of `project`; every line ends with a single LF.
std::string write(const Project& project);

// Appends `value` plain when it reads back as the same text, else double-quoted with escapes.
inline void quote_scalar(std::string& out, std::string_view value) { hvx_core::yaml::write_scalar(out, value); }

// Appends one line of a list item: "  - " for the item's first key, four spaces for the others,
// then the key, ": ", the quoted value and a line feed.
void write_field(std::string& out, std::string_view key, std::string_view value, bool first = false);

// The records of one list item each.
YamlResult<ProjectSite> build_site(const YamlNode& node);
YamlResult<ProjectTag> build_tag(const YamlNode& node);
YamlResult<ProjectPair> build_pair(const YamlNode& node);

// The entry of `key` in `mapping` (its value and the key's line), or nullptr.
const YamlEntry* entry_value(const YamlNode& mapping, std::string_view key);

// Value readers; their errors name the key, on the key's line.
// A scalar's text (Null gives the empty text); nullopt when the key is absent.
YamlResult<std::optional<std::string>> optional_text(const YamlNode& mapping, std::string_view key);
// A scalar that is not empty; an absent key is `Missing` on the mapping's line.
YamlResult<std::string> required_text(const YamlNode& mapping, std::string_view key);
// The items of a sequence; absent or Null give no items.
YamlResult<std::vector<YamlNode>> optional_list(const YamlNode& mapping, std::string_view key);
// Decimal digits, optionally led by "+", that fit in 64 bits.
YamlResult<std::uint64_t> whole_number(const YamlEntry& entry);
// A 64-bit float in decimal, or inf, infinity or nan in any case.
YamlResult<double> number(const YamlEntry& entry);

}  // namespace halvex::project::yaml
