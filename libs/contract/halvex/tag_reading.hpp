// How a project tag's value travels through the shell: a protocol's reading, the reason there is
// none, or nothing yet.
#pragma once

#include <halvex/compare_values.hpp>

#include <string>
#include <variant>

namespace halvex {

namespace tag_state {
// Why no value could be read: the connection is down, the protocol refused the address, ...
struct Offline {
    std::string message;
    bool operator==(const Offline&) const = default;
};
// The connection is up but the protocol has no value for the tag yet.
struct NoValueYet {
    bool operator==(const NoValueYet&) const = default;
};
}  // namespace tag_state

using TagReading = std::variant<Reading, tag_state::Offline, tag_state::NoValueYet>;

}  // namespace halvex
