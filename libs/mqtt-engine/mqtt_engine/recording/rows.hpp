// The rows of a recording's two CSV files and the text forms they share: time text, CSV fields,
// number text, clipped value text and hex text of binary payloads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mqtt_engine::recording {

inline constexpr std::string_view values_header = "time,dir,topic,metric,value,number,type,source_time\n";
inline constexpr std::string_view events_header = "time,event,topic,detail,packet\n";

// One values.csv line.
struct ValueRow {
    std::int64_t time_ms = 0;
    std::string_view dir;  // "in", "out" or "initial"
    std::string topic;
    std::string metric;
    std::string value;  // already clipped
    std::optional<double> number;  // finite only
    std::string type;
    std::optional<std::int64_t> source_time_ms;
    friend bool operator==(const ValueRow&, const ValueRow&) = default;
};

// One events.csv line.
struct EventRow {
    std::int64_t time_ms = 0;
    std::string event;
    std::string topic;
    std::string detail;
    std::optional<std::uint64_t> packet;
    friend bool operator==(const EventRow&, const EventRow&) = default;
};

// 1970-01-01T00:00:01.500Z; times before 1970 count as 1970.
std::string time_text(std::int64_t ms);
// The shortest decimal that reads back as the same double, never with an exponent.
std::string number_text(double value);
// More than 1024 characters: the first 1023 and "…".
std::string clip_value_text(std::string_view text);
// "0x" and two upper-case digits per byte of the first 512 bytes.
std::string hex_text(std::span<const std::uint8_t> bytes);
// "#{seq}", or "#{seq} topic={topic}" for a packet whose topic came from an alias.
std::string packet_comment(std::uint64_t seq, std::optional<std::string_view> alias_topic);

void write_value_line(const ValueRow& row, std::string& line);
void write_event_line(const EventRow& row, std::string& line);

}  // namespace mqtt_engine::recording
