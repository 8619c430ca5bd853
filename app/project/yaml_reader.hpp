// The project file's use of the shared YAML-subset reader (hvx_core/yaml_reader.hpp): the same
// tree, with the reader's refusals turned into project errors, whose texts say "in a project file".
#pragma once

#include "project/project_error.hpp"

#include <hvx_core/yaml_reader.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace halvex::project::yaml {

using hvx_core::yaml::YamlEntry;
using hvx_core::yaml::YamlLine;
using hvx_core::yaml::YamlNode;

// The document's root; for a document without significant lines, Null on line 1.
YamlResult<YamlNode> read_document(std::string_view text);

// The significant lines of `text`.
YamlResult<std::vector<YamlLine>> read_lines(std::string_view text);

// An inline value: a scalar, a flow collection or null.
YamlResult<YamlNode> parse_value(std::string_view text, std::size_t line);

// True for a lone dash or a text that begins with a dash and a space.
inline bool is_item_line(std::string_view text) { return hvx_core::yaml::is_sequence_item(text); }

}  // namespace halvex::project::yaml
