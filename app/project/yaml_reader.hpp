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
using hvx_core::yaml::YamlNode;

// The document's root; for a document without significant lines, Null on line 1.
YamlResult<YamlNode> read_document(std::string_view text);

}  // namespace halvex::project::yaml
