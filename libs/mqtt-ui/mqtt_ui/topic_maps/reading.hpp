// A JSON value inside the last message of a topic, read by a path such as "$.a.b[2]": what the
// topic-map page shows for an entry and what a project tag reads. It only reads the topic table.
#pragma once

#include <mqtt_engine/topic_table.hpp>

#include <halvex/compare_values.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mqtt_ui::topic_maps {

using ReadValue = halvex::TagValue;

struct EntryReading {
    std::optional<std::int64_t> received_ms;  // arrival of the message read; none when nothing was selected
    std::optional<std::int64_t> source_ms;    // the payload's own "ts"
    std::optional<std::string> problem;       // why there is no value, or the staleness note
    std::optional<std::string> json_text;     // the selected value as compact JSON, null included
    std::optional<ReadValue> value;           // none for JSON null and when nothing was selected
    bool stale = false;
};

// The map page never calls a reading stale; the tag reader gives 15 s.
inline constexpr std::int64_t never_stale_ms = (std::int64_t(1) << 61) - 1;

EntryReading diagnose_entry(const mqtt_engine::TopicTable& topics, std::string_view topic, std::string_view path,
                            std::int64_t now_ms, std::int64_t stale_after_ms);

// "45 s", "3 min", "2 h": whole units, truncated.
std::string age_text(std::int64_t ms);

// Unix milliseconds of "2024-01-02T03:04:05Z", "2024-01-02 03:04:05.5+01:00" and the like.
std::optional<std::int64_t> parse_date_time_ms(std::string_view text);

}  // namespace mqtt_ui::topic_maps
