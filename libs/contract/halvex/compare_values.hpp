// A protocol's reading of a project tag, and the gateway check that compares a published value with
// its source within a tolerance.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace halvex {

// A tag's value: a boolean, a signed integer, a float, a text or a byte string.
using TagValue = std::variant<bool, std::int64_t, double, std::string, std::vector<std::uint8_t>>;

enum class Quality : std::uint8_t { Good = 0, Uncertain = 1, Bad = 2, Idle = 3 };  // Idle: no value

// Another way to read the same source data (a word order and type) and the number it gives.
struct Decoding {
    std::string label;
    double value = 0;
    bool operator==(const Decoding&) const = default;
};

// A protocol's reading of a tag: value, quality, staleness, the time it was taken (`read_at`),
// `detail` as the remark that replaces the value when the quality is idle, and the protocol's
// extras (`updated`, `decodings`, `raw`, `value_text`), which the shell passes through untouched.
// Times are in the clock and unit of the protocol's reader.
struct Reading {
    std::optional<std::int64_t> updated;     // when the value last changed at its origin
    std::vector<Decoding> decodings;
    std::optional<std::string> raw;          // the raw data as text
    std::optional<std::string> detail;       // why there is no usable value, in words for the user
    std::optional<std::string> value_text;   // the plug-in's own display text of the value
    TagValue value = false;
    std::int64_t read_at = 0;                // when the reading was taken
    bool stale = false;
    Quality quality = Quality::Good;
    bool operator==(const Reading&) const = default;
};

// One earlier value of a pair's source, as the shell keeps it in its history.
struct SourceSample {
    std::vector<Decoding> decodings;
    std::int64_t at = 0;  // when the shell sampled it, in ms on its monotonic clock
    double value = 0;
};

namespace outcome {
struct Agree {
    bool operator==(const Agree&) const = default;
};
struct Disagree {
    std::optional<std::string> decoded_as;  // the label of a source decoding the published value equals
    bool operator==(const Disagree&) const = default;
};
struct PublishedMissing {
    std::optional<std::string> detail;
    bool operator==(const PublishedMissing&) const = default;
};
struct SourceMissing {
    std::optional<std::string> detail;
    bool operator==(const SourceMissing&) const = default;
};
struct NotNumbers {
    bool operator==(const NotNumbers&) const = default;
};
}  // namespace outcome

// In verdict order: the index of an outcome is its verdict number (0 match, 1 disagree, 2 stale,
// 3 no source, 4 not numbers), which is what the change check between two rounds compares.
using Outcome = std::variant<outcome::Agree, outcome::Disagree, outcome::PublishedMissing, outcome::SourceMissing,
                             outcome::NotNumbers>;

inline std::uint8_t verdict_number(const Outcome& outcome) { return std::uint8_t(outcome.index()); }

struct Comparison {
    std::optional<double> delta;      // published minus current source, when both are numbers
    std::optional<std::int64_t> age;  // the published reading's read_at minus its updated time
    Outcome outcome;
};

// The value as a number: a boolean as 1 or 0, an integer or a float as it stands; none for a text
// or a byte string.
std::optional<double> number_of(const TagValue& value);

// Tolerance used when a pair has none.
constexpr double default_tolerance = 0.05;

// Compares the published reading with the source reading and the source's recent history (oldest
// first): a published value that equals the current or a recent source value agrees. The published
// end is judged first (none, idle or stale: published missing), then the source end (none, idle or
// stale: source missing), then the kinds of the values.
Comparison compare_values(std::optional<double> tolerance, const Reading* source, const Reading* published,
                          std::span<const SourceSample> history);

}  // namespace halvex
