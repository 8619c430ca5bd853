// Topic names and filters (MQTT 5.0 §4.7, shared subscriptions §4.8.2): the check of a name to publish
// to, the check of a filter (with the share group of "$share/<group>/<filter>"), and filter matching.
// Pure functions over borrowed text.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace mqtt_core::topic {

struct TopicError {
    enum class Kind : std::uint8_t {
        Empty = 0,
        Oversized = 1,
        NulCharacter = 2,
        WildcardInName = 3,
        PlusNotWholeLevel = 4,
        HashNotLastLevel = 5,
        SharedSubscription = 6,
    };
    Kind kind = Kind::Empty;
    std::string_view shared_message;  // the static message of a SharedSubscription error

    // The text shown to the user ("+ must be a whole level").
    std::string fmt() const;
    friend bool operator==(const TopicError&, const TopicError&) = default;
};

// A checked filter; both parts borrow from the text given to `parse_filter`.
struct ParsedFilter {
    std::string_view filter;                     // the filter proper
    std::optional<std::string_view> share_group; // present for a shared subscription
};

std::expected<void, TopicError> check_topic_name(std::string_view name);
std::expected<void, TopicError> check_filter(std::string_view filter);
std::expected<ParsedFilter, TopicError> parse_filter(std::string_view text);

// Whether a plain (already checked) filter matches a topic name. A filter that starts with a wildcard
// never matches a topic starting with "$" (MQTT 5.0 §4.7.2).
bool filter_matches(std::string_view filter, std::string_view topic);

// The text after the topic's last "/", all of it without one.
std::string_view last_level(std::string_view topic);

}  // namespace mqtt_core::topic
