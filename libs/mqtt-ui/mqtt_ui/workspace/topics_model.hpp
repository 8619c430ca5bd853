// What the topics page shows, apart from drawing: the kind of each topic, the kind chips' filters,
// the search (a substring, or an MQTT filter when it holds "+" or "#"), the sorted visible list, the
// rate texts and the CSV export. Everything works on pointers into the session's topic table.
#pragma once

#include <mqtt_engine/topic_table.hpp>

#include <hvx_core/result.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::views::topics {

enum class KindFilter : std::uint8_t { All = 0, Sparkplug = 1, Json = 2, Retained = 3, Sys = 4 };

inline constexpr std::uint8_t kind_plain = 0;
inline constexpr std::uint8_t kind_sparkplug = 1;
inline constexpr std::uint8_t kind_json = 2;
inline constexpr std::uint8_t kind_sys = 4;

bool is_sys(std::string_view topic);
// 4 "$SYS/", 1 a Sparkplug B message topic, 2 a last payload that looks like JSON, else 0.
std::uint8_t topic_kind(const mqtt_engine::TopicEntry& entry);
bool passes_kind(const mqtt_engine::TopicEntry& entry, KindFilter kind);

// The search as typed, once per frame: trimmed, and parsed as a filter when it holds a wildcard.
class Search {
public:
    explicit Search(std::string_view typed);
    bool wildcard() const { return wildcard_; }
    const std::string& text() const { return text_; }
    bool passes(std::string_view topic) const;

private:
    std::string text_;
    std::string lowered_;
    std::optional<std::vector<std::string>> filter_;  // the filter's levels; none for an invalid one
    bool wildcard_ = false;
};

// The topics that pass both, non-"$SYS/" before "$SYS/", then by name.
std::vector<const mqtt_engine::TopicEntry*> visible_topics(const mqtt_engine::TopicTable& topics, KindFilter kind,
                                                           const Search& search);
// How many topics of the whole table each of the five chips passes.
std::array<std::size_t, 5> kind_counts(const mqtt_engine::TopicTable& topics);

// The topic's arrivals in the last 30 s per second: "0", "0.50", "1.5".
std::string rate_text(const mqtt_engine::TopicEntry& entry, std::int64_t now_ms);

// The selection after this frame: the kept one when visible, else a cold-room DDATA topic, else the
// first; none when nothing is visible.
std::optional<std::string> settle_selection(const std::vector<const mqtt_engine::TopicEntry*>& visible,
                                            const std::optional<std::string>& selected);

// The whole export text, header first.
std::string csv_text(const std::vector<const mqtt_engine::TopicEntry*>& visible);
// "{conn}-topics-{seconds}.csv" in `folder`, the connection id made safe for a file name.
std::filesystem::path export_path(const std::filesystem::path& folder, std::string_view conn, std::int64_t now_ms);
// Writes the export (temporary file and rename); the path written, or why not.
hvx_core::Result<std::filesystem::path> export_csv(const std::vector<const mqtt_engine::TopicEntry*>& visible,
                                                   const std::filesystem::path& folder, std::string_view conn,
                                                   std::int64_t now_ms);

}  // namespace mqtt_ui::views::topics
