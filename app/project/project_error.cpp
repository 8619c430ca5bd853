/*
 * Turns reader failures into project errors and renders each variant as one line of text that
 * starts with its line number.
 */
#include "project/project_error.hpp"

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

namespace halvex::project::yaml {

ProjectError ProjectError::from_reader(const hvx_core::yaml::ReadError& error) {
    // Every reader kind other than Unsupported becomes a syntax error; line and text are kept in
    // both cases.
    if (error.kind == hvx_core::yaml::ReadError::Kind::Unsupported) return unsupported(error.line, error.text);
    return syntax(error.line, error.text);
}

std::size_t ProjectError::line() const {
    // The generic lambda needs a `line` member in each alternative, so a new one without it does
    // not compile.
    return std::visit([](const auto& d) { return d.line; }, detail);
}

std::string ProjectError::display() const {
    // No catch-all is given, so a new alternative needs its own lambda here before this compiles.
    return std::visit(
        hvx_core::overloaded{
            [](const Syntax& d) { return ::fmt::format("line {}: {}", d.line, d.message); },
            [](const Unsupported& d) {
                return ::fmt::format("line {}: {} is not supported in a project file", d.line, d.what);
            },
            [](const Missing& d) { return ::fmt::format("line {}: `{}` is missing", d.line, d.key); },
            [](const Field& d) { return ::fmt::format("line {}: `{}`: {}", d.line, d.key, d.message); },
            [](const UnknownKey& d) { return ::fmt::format("line {}: `{}` is not a key of {}", d.line, d.key, d.owner); },
            [](const NewerVersion& d) {
                return ::fmt::format("line {}: version {} was made by a newer Halvex (this one reads version 1)", d.line,
                                     d.version);
            },
        },
        detail);
}

}  // namespace halvex::project::yaml
