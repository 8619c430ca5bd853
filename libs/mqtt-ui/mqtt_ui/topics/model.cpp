/*
 * Sorts the session's topics into kinds, filters them by chip and search text, and derives the
 * selection, the rate texts and the CSV export. The filtered list comes from a walk over the topic
 * table and holds pointers into it, so it is good only while those entries stay. The walk keeps
 * the table's name order, which the binary search behind the selection depends on. Nothing is
 * written to disk here: the export ends as an action that carries the finished text.
 */
#include <mqtt_ui/topics/model.hpp>

#include <mqtt_ui/plugin/download_folder.hpp>

#include <mqtt_core/sparkplug/explain.hpp>
#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/sparkplug/value_text.hpp>
#include <mqtt_core/topic.hpp>
#include <mqtt_core/wire_field.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/csv_field.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace mqtt_ui::topics {
bool is_sys(std::string_view topic) { return topic.starts_with("$SYS/"); }

// The order of the tests decides the kind, and the payload is looked at only when the name settles
// nothing. A STATE topic parses but is no message, so it falls through to the JSON test and is
// Json or Other by its payload.
TopicKind topic_kind(const mqtt_engine::TopicEntry& entry) {
    if (is_sys(entry.topic)) return TopicKind::Sys;
    if (const auto sp = mqtt_core::sparkplug::SparkplugTopic::parse(entry.topic); sp && sp->as_message()) return TopicKind::Sparkplug;
    if (entry.last && mqtt_core::looks_like_json(entry.last->payload)) return TopicKind::Json;
    return TopicKind::Other;
}

bool passes_kind(const mqtt_engine::TopicEntry& entry, KindFilter kind) {
    switch (kind) {
    case KindFilter::All: return !is_sys(entry.topic);
    case KindFilter::Sparkplug: return topic_kind(entry) == TopicKind::Sparkplug;
    case KindFilter::Json: return topic_kind(entry) == TopicKind::Json;
    // Retained is a flag beside the kind, so a retained JSON topic passes both this chip and the
    // Json one.
    case KindFilter::Retained: return entry.retained && !is_sys(entry.topic);
    case KindFilter::Sys: return is_sys(entry.topic);
    }
    return false;
}

// A wildcard text that parse_filter rejects leaves filter_ unset while wildcard_ stays true;
// passes() then refuses every topic instead of falling back to a substring search.
Search::Search(std::string_view typed) : text_(hvx_core::unicode::trim(typed)) {
    wildcard_ = text_.find_first_of("+#") != std::string::npos;
    if (wildcard_) {
        // The vector holds the whole filter as its one element, which filter() and passes() take
        // with front().
        if (const auto parsed = mqtt_core::topic::parse_filter(text_)) filter_ = std::vector{std::string(parsed->filter)};
    } else {
        lowered_ = hvx_core::unicode::lower(text_);
    }
}

bool Search::passes(std::string_view topic) const {
    if (text_.empty()) return true;
    if (wildcard_) return filter_ && mqtt_core::topic::filter_matches(filter_->front(), topic);
    // Most topic names are ASCII: those are lower-cased here, the rest by the Unicode rules.
    if (std::all_of(topic.begin(), topic.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Only the topic's byte is lower-cased, as lowered_ already is: "Cold" typed becomes
        // "cold" and is found in "site/COLD-1" without building a lower-cased copy of the name.
        const auto same = [](char a, char b) { return hvx_core::ascii::to_lower(a) == b; };
        return std::search(topic.begin(), topic.end(), lowered_.begin(), lowered_.end(), same) != topic.end();
    }
    return hvx_core::unicode::lower(topic).find(lowered_) != std::string::npos;
}

VisibleTopics::VisibleTopics(const mqtt_engine::TopicTable& table, KindFilter kind_filter, Search prepared)
    : at(table.begin()), end(table.end()), kind(kind_filter), search(std::move(prepared)) {}

const mqtt_engine::TopicEntry* next_visible_topic(VisibleTopics& walk) {
    while (walk.at != walk.end) {
        // The iterator moves on before the tests, so the next call resumes behind the entry
        // returned here.
        const auto& [name, entry] = *walk.at++;
        if (passes_kind(entry, walk.kind) && walk.search.passes(name)) return &entry;
    }
    return nullptr;
}

std::vector<const mqtt_engine::TopicEntry*> visible_topics(const mqtt_engine::TopicTable& topics, KindFilter kind,
                                                           const Search& search) {
    std::vector<const mqtt_engine::TopicEntry*> out;
    VisibleTopics walk(topics, kind, search);
    while (const mqtt_engine::TopicEntry* entry = next_visible_topic(walk)) out.push_back(entry);
    return out;
}

// The places follow KindFilter's numbers, and each sum must agree with passes_kind. A topic can
// count more than once: a retained JSON topic adds to places 0, 2 and 3, a "$SYS/" topic to place
// 4 alone.
std::array<std::size_t, 5> kind_counts(const mqtt_engine::TopicTable& topics) {
    std::array<std::size_t, 5> counts{};
    for (const auto& [name, entry] : topics) {
        const bool sys = is_sys(name);
        const TopicKind kind = topic_kind(entry);
        counts[0] += !sys;
        counts[1] += kind == TopicKind::Sparkplug;
        counts[2] += kind == TopicKind::Json;
        counts[3] += entry.retained && !sys;
        counts[4] += sys;
    }
    return counts;
}

RateText rate_text(const mqtt_engine::TopicEntry& entry, std::int64_t now_ms) {
    const std::uint64_t arrivals = mqtt_engine::topic_arrivals(entry, now_ms, 30'000);
    if (arrivals == 0) return {"0", false};
    const double rate = double(arrivals) * 1000.0 / 30'000.0;
    // Over the 30 second window 75 arrivals give "2.5" and 30 give "1.0". A single one gives
    // 0.033, shown as "0.03", so a topic with arrivals does not read as zero.
    return {rate < 1 ? fmt::format("{:.2f}", rate) : fmt::format("{:.1f}", rate), true};
}

std::optional<std::size_t> position_of(const std::vector<const mqtt_engine::TopicEntry*>& visible, std::string_view topic) {
    const auto at = std::lower_bound(visible.begin(), visible.end(), topic, [](const auto* e, std::string_view t) { return e->topic < t; });
    // lower_bound stops at the first name not less than the topic, which may be a neighbour, hence
    // the test for equality.
    if (at == visible.end() || (*at)->topic != topic) return std::nullopt;
    return std::size_t(at - visible.begin());
}

// The selection is a name and not a position, so it stays on its topic when others appear before
// it in the list.
std::optional<std::string> settle_selection(const std::vector<const mqtt_engine::TopicEntry*>& visible,
                                            const std::optional<std::string>& selected) {
    if (visible.empty()) return std::nullopt;
    if (selected && position_of(visible, *selected)) return selected;
    const auto cold = std::find_if(visible.begin(), visible.end(), [](const auto* e) {
        return e->topic.ends_with("/cold-room-1") && e->topic.find("/DDATA/") != std::string::npos;
    });
    return (cold != visible.end() ? *cold : visible.front())->topic;
}

std::string csv_text(const std::vector<const mqtt_engine::TopicEntry*>& visible) {
    std::string out = "topic,qos,retained,messages,last_received,last_payload\n";
    for (const mqtt_engine::TopicEntry* e : visible) {
        // Topic and payload may hold commas or line breaks, so both go through the quoting helper;
        // the other fields cannot.
        hvx_core::append_quoted_text_field(out, e->topic);
        out += fmt::format(",{},{},{},", e->last ? e->last->qos : 0, e->retained ? "true" : "false", e->count);
        if (e->last) {
            out += mqtt_core::format_epoch_ms(e->last->time_ms);
            out += ',';
            hvx_core::append_quoted_text_field(out, mqtt_core::describe_payload(e->last->payload, e->topic, 200));
        } else {
            // The comma after the message count is already written. This one parts two empty
            // fields, so a topic without a last message still has six columns, with QoS 0.
            out += ',';
        }
        out += '\n';
    }
    return out;
}

std::filesystem::path export_path(const std::filesystem::path& folder, std::string_view conn, std::int64_t now_ms) {
    std::string id(conn);
    // A separator left in the id would move the file to another folder. Connection "plant/a" at
    // 1700000000500 ms gives "plant-a-topics-1700000000.csv".
    for (char& ch : id)
        if (ch == '/' || ch == '\\' || ch == ':' || ch == '\0') ch = '-';
    if (id.empty() || id == "." || id == "..") id = "connection";
    return folder / fmt::format("{}-topics-{}.csv", id, now_ms / 1000);
}

std::filesystem::path export_folder() {
    if (auto downloads = plugin::download_folder()) return *downloads;
    std::error_code error;
    // The error_code form does not throw; on failure the relative path "." stands in.
    auto working = std::filesystem::current_path(error);
    return error ? std::filesystem::path(".") : working;
}

views::SaveFileAction export_csv(const std::vector<const mqtt_engine::TopicEntry*>& visible, const std::filesystem::path& folder,
                          std::string_view conn, std::int64_t now_ms) {
    views::SaveFileAction save;
    save.title = "Export topics";
    // With an empty folder export_path yields the bare file name; the folder travels in its own
    // field.
    save.file_name = export_path({}, conn, now_ms).string();
    save.folder = folder;
    save.filter = {"CSV", {"csv"}};
    // The text is built now, so the action keeps no pointers into the topic table.
    save.contents = csv_text(visible);
    save.done_title = fmt::format("{} topics exported", visible.size());
    return save;
}

}  // namespace mqtt_ui::topics
