// The error of reading a project file: where it is (a line number, counting from 1) and what is
// wrong, with a fixed text for each kind.
#pragma once

#include <hvx_core/yaml_reader.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <variant>

namespace halvex::project::yaml {

struct ProjectError {
    // The text is not the subset's syntax.
    struct Syntax {
        std::size_t line;
        std::string message;
    };
    // A YAML feature outside the subset; `what` is a noun phrase ("an anchor").
    struct Unsupported {
        std::size_t line;
        std::string what;
    };
    // A required key is absent from the mapping on `line`.
    struct Missing {
        std::size_t line;
        std::string key;
    };
    // The value of `key` is not acceptable.
    struct Field {
        std::size_t line;
        std::string key;
        std::string message;
    };
    // `key` is not a key of `owner` ("the project", "a site", "a tag", "a pair").
    struct UnknownKey {
        std::size_t line;
        std::string key;
        std::string owner;
    };
    // The file declares a format version this program does not know.
    struct NewerVersion {
        std::size_t line;
        std::uint64_t version;
    };

    std::variant<Syntax, Unsupported, Missing, Field, UnknownKey, NewerVersion> detail;

    std::size_t line() const;
    // The text the user reads: "line 7: a tab is used for indentation; use spaces".
    std::string display() const;

    // A refusal of the YAML-subset reader, as a `Syntax` or `Unsupported` error.
    static ProjectError from_reader(const hvx_core::yaml::ReadError& error);

    static ProjectError syntax(std::size_t line, std::string message) {
        return {Syntax{line, std::move(message)}};
    }
    static ProjectError unsupported(std::size_t line, std::string what) {
        return {Unsupported{line, std::move(what)}};
    }
    static ProjectError missing(std::size_t line, std::string key) { return {Missing{line, std::move(key)}}; }
    static ProjectError field(std::size_t line, std::string key, std::string message) {
        return {Field{line, std::move(key), std::move(message)}};
    }
    static ProjectError unknown_key(std::size_t line, std::string key, std::string owner) {
        return {UnknownKey{line, std::move(key), std::move(owner)}};
    }
    static ProjectError newer_version(std::size_t line, std::uint64_t version) {
        return {NewerVersion{line, version}};
    }
};

template <class T>
using YamlResult = std::expected<T, ProjectError>;

}  // namespace halvex::project::yaml
