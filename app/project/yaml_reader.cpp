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

YamlResult<std::vector<YamlLine>> read_lines(std::string_view text) {
    return as_project(hvx_core::yaml::read_lines(text));
}

YamlResult<YamlNode> parse_value(std::string_view text, std::size_t line) {
    return as_project(hvx_core::yaml::parse_inline_value(text, line));
}

}  // namespace halvex::project::yaml
