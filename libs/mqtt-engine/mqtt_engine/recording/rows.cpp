#include <mqtt_engine/recording/rows.hpp>

#include <mqtt_core/sparkplug/value_text.hpp>

#include <hvx_core/csv_field.hpp>
#include <hvx_core/hex_text.hpp>
#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_engine::recording {
namespace {

constexpr std::size_t clip_at = 1024;
constexpr std::size_t hex_bytes = 512;

}  // namespace

std::string time_text(std::int64_t ms) { return mqtt_core::format_epoch_ms(static_cast<std::uint64_t>(std::max<std::int64_t>(ms, 0))); }

std::string number_text(double value) { return hvx_core::shortest_decimal::plain(value); }

std::string clip_value_text(std::string_view text) {
    // Count scalar values by their lead bytes; the texts here are valid UTF-8.
    std::size_t chars = 0;
    std::size_t cut = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == clip_at - 1) cut = i;
        ++chars;
    }
    if (chars <= clip_at) return std::string(text);
    return std::string(text.substr(0, cut)) + "\u2026";
}

std::string hex_text(std::span<const std::uint8_t> bytes) {
    return "0x" + hvx_core::hex::spaced(bytes.first(std::min(bytes.size(), hex_bytes)), "");
}

std::string packet_comment(std::uint64_t seq, std::optional<std::string_view> alias_topic) {
    if (alias_topic) return fmt::format("#{} topic={}", seq, *alias_topic);
    return fmt::format("#{}", seq);
}

void write_value_line(const ValueRow& row, std::string& line) {
    line += time_text(row.time_ms);
    line += ',';
    line += row.dir;
    line += ',';
    // Topics, metric names and value texts come from the broker's clients: a spreadsheet must not
    // take them for formulas.
    hvx_core::append_text_field(line, row.topic);
    line += ',';
    hvx_core::append_text_field(line, row.metric);
    line += ',';
    hvx_core::append_value_field(line, row.value);
    line += ',';
    if (row.number) line += number_text(*row.number);
    line += ',';
    hvx_core::append_csv_field(line, row.type);
    line += ',';
    if (row.source_time_ms) line += time_text(*row.source_time_ms);
    line += '\n';
}

void write_event_line(const EventRow& row, std::string& line) {
    line += time_text(row.time_ms);
    line += ',';
    hvx_core::append_csv_field(line, row.event);
    line += ',';
    hvx_core::append_text_field(line, row.topic);
    line += ',';
    hvx_core::append_text_field(line, row.detail);
    line += ',';
    if (row.packet) line += fmt::format("{}", *row.packet);
    line += '\n';
}

}  // namespace mqtt_engine::recording
