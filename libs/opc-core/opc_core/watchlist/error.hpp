// The one error type of watch lists: the YAML reader's refusals, the document reader's checks and
// the writer's checks. Each names the line it stands on (0 for the writer, which has no file yet)
// and reads as one line of text.
#pragma once

#include <hvx_core/yaml_reader.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace opc_core::watchlist {

struct WatchListError {
    // The text is not the YAML subset's syntax.
    struct Syntax {
        std::string message;
        std::size_t line;
        friend bool operator==(const Syntax&, const Syntax&) = default;
    };
    // A YAML feature outside the subset; `what` is a noun phrase ("an anchor").
    struct Unsupported {
        std::string what;
        std::size_t line;
        friend bool operator==(const Unsupported&, const Unsupported&) = default;
    };
    // A required key is absent from the mapping that starts on `line`.
    struct Missing {
        std::string key;
        std::size_t line;
        friend bool operator==(const Missing&, const Missing&) = default;
    };
    // The value of `key` is not acceptable.
    struct Field {
        std::string message;
        std::string key;
        std::size_t line;
        friend bool operator==(const Field&, const Field&) = default;
    };
    // The file is of a format version this reader does not read.
    struct Version {
        std::uint32_t version;
        std::size_t line;
        friend bool operator==(const Version&, const Version&) = default;
    };

    std::variant<Syntax, Unsupported, Missing, Field, Version> kind;

    static WatchListError syntax(std::string message, std::size_t line) { return {Syntax{std::move(message), line}}; }
    static WatchListError missing(std::string key, std::size_t line) { return {Missing{std::move(key), line}}; }
    static WatchListError field(std::string key, std::string message, std::size_t line) {
        return {Field{std::move(message), std::move(key), line}};
    }
    // A refusal of the YAML-subset reader, as `Syntax` or `Unsupported`.
    static WatchListError from_reader(const hvx_core::yaml::ReadError& error);

    std::size_t line() const;
    // "line 3: `version` is missing".
    std::string message() const;

    friend bool operator==(const WatchListError&, const WatchListError&) = default;
};

}  // namespace opc_core::watchlist
