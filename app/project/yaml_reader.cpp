/*
 * Hands the text to the shared reader and converts its error type, so project code deals with
 * `ProjectError` alone.
 */
#include "project/yaml_reader.hpp"

namespace halvex::project::yaml {
namespace {

template <class T>
YamlResult<T> as_project(hvx_core::yaml::ReadResult<T> read) {
    if (!read) return std::unexpected(ProjectError::from_reader(read.error()));
    return std::move(*read);
}

}  // namespace

YamlResult<YamlNode> read_document(std::string_view text) { return as_project(hvx_core::yaml::parse_document(text)); }

}  // namespace halvex::project::yaml
