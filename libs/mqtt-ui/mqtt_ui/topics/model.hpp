// What the topics page shows, apart from drawing: the kind of each topic, the kind chips' filters,
// the search (a substring, or an MQTT filter when it holds "+" or "#"), the sorted visible list, the
// rate texts and the CSV export. Everything works on pointers into the session's topic table.
#pragma once

#include <mqtt_ui/views/view_action.hpp>

#include <mqtt_engine/topic_table.hpp>

#include <hvx_core/result.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::topics {

enum class KindFilter : std::uint8_t { All = 0, Sparkplug = 1, Json = 2, Retained = 3, Sys = 4 };

// The numbers are those of the chip that lists the kind; no kind goes with "Retained" (3).
enum class TopicKind : std::uint8_t { Other = 0, Sparkplug = 1, Json = 2, Sys = 4 };

bool is_sys(std::string_view topic);
// "$SYS/" first, then a Sparkplug B message topic (a STATE topic is not one), then a last payload
// that looks like JSON; a topic without a payload yet is Other.
TopicKind topic_kind(const mqtt_engine::TopicEntry& entry);
bool passes_kind(const mqtt_engine::TopicEntry& entry, KindFilter kind);

// The search as typed, once per frame: trimmed, and parsed as a filter when it holds a wildcard.
class Search {
public:
    explicit Search(std::string_view typed);
    bool wildcard() const { return wildcard_; }
    const std::string& text() const { return text_; }
    // A substring search's text lower-cased (empty for a filter).
    const std::string& lowered() const { return lowered_; }
    // A wildcard search's filter, without a shared subscription's prefix; none when it is invalid
    // (or no filter).
    const std::string* filter() const { return filter_ ? &filter_->front() : nullptr; }
    bool passes(std::string_view topic) const;

private:
    std::string text_;
    std::string lowered_;
    std::optional<std::vector<std::string>> filter_;  // the filter's levels; none for an invalid one
    bool wildcard_ = false;
};

// The walk over the topic table, in name order, that yields the topics passing the kind chip and
// the search. The table must outlive it and stay unchanged while it walks.
struct VisibleTopics {
    VisibleTopics(const mqtt_engine::TopicTable& table, KindFilter kind, Search search);
    mqtt_engine::TopicTable::const_iterator at;
    mqtt_engine::TopicTable::const_iterator end;
    KindFilter kind;
    Search search;
};

// The next passing topic, or none at the end.
const mqtt_engine::TopicEntry* next_visible_topic(VisibleTopics& walk);

// Every topic the walk yields, in name order.
std::vector<const mqtt_engine::TopicEntry*> visible_topics(const mqtt_engine::TopicTable& topics, KindFilter kind,
                                                           const Search& search);
// How many topics of the whole table each of the five chips passes.
std::array<std::size_t, 5> kind_counts(const mqtt_engine::TopicTable& topics);

// The topic's arrivals t with now - 30 s < t <= now, per second: "0", "0.03", "2.5"; `active` says
// whether anything arrived (the grid draws "0" muted).
struct RateText {
    std::string text;
    bool active = false;
};
RateText rate_text(const mqtt_engine::TopicEntry& entry, std::int64_t now_ms);

// Where `topic` is in a list in name order, by a binary search; none when it is not there.
std::optional<std::size_t> position_of(const std::vector<const mqtt_engine::TopicEntry*>& visible, std::string_view topic);

// The selection after this frame (`visible` in name order): the kept one when visible, else a
// cold-room DDATA topic, else the first; none when nothing is visible.
std::optional<std::string> settle_selection(const std::vector<const mqtt_engine::TopicEntry*>& visible,
                                            const std::optional<std::string>& selected);

// The whole export text, header first.
std::string csv_text(const std::vector<const mqtt_engine::TopicEntry*>& visible);
// "{conn}-topics-{seconds}.csv" in `folder`, the connection id made safe for a file name.
std::filesystem::path export_path(const std::filesystem::path& folder, std::string_view conn, std::int64_t now_ms);
// Where "Export CSV" writes: the user's download folder, else the process's working folder.
std::filesystem::path export_folder();
// The export of the visible topics, to be saved where the user picks, the dialog opening in
// `folder` with the name of export_path.
views::SaveFileAction export_csv(const std::vector<const mqtt_engine::TopicEntry*>& visible, const std::filesystem::path& folder,
                          std::string_view conn, std::int64_t now_ms);

}  // namespace mqtt_ui::topics
