// The topics page's index of topic names. See topics_index.hpp.
#include <mqtt_ui/workspace/topics_index.hpp>

#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/wire_field.hpp>

#include <algorithm>
#include <iterator>

namespace mqtt_ui::views::topics {
namespace {

bool by_name(const auto& a, const auto& b) { return a.entry->topic < b.entry->topic; }

}  // namespace

TopicIndex::Item TopicIndex::item_of(const mqtt_engine::TopicEntry& entry) {
    const auto sp = mqtt_core::sparkplug::SparkplugTopic::parse(entry.topic);
    return {&entry, is_sys(entry.topic), sp && sp->as_message(), {}};
}

bool TopicIndex::is_json(const Item& item) {
    const auto& last = item.entry->last;
    if (!last) return false;
    JsonLook& look = item.look;
    if (!look.valid || look.seq != last->seq || look.time_ms != last->time_ms || look.data != last->payload.data() ||
        look.size != last->payload.size())
        look = {last->seq, last->time_ms, last->payload.data(), last->payload.size(), mqtt_core::looks_like_json(last->payload), true};
    return look.json;
}

// As `passes_kind` of the model, with the name's part worked out once.
bool TopicIndex::passes_kind(const Item& item, KindFilter kind) {
    const mqtt_engine::TopicEntry& e = *item.entry;
    const auto json = [&] { return !item.sys && !item.sparkplug && is_json(item); };
    switch (kind) {
    case KindFilter::All: return !item.sys;
    case KindFilter::Sparkplug: return !item.sys && item.sparkplug;
    case KindFilter::Json: return json();
    case KindFilter::Retained: return e.retained && !item.sys;
    case KindFilter::Sys: return item.sys;
    }
    return false;
}

void TopicIndex::follow(const mqtt_engine::ConnState& conn) {
    if (const auto names = follow_.take(conn)) {
        for (const std::string& name : *names) {
            const auto found = conn.topics.find(name);
            if (found == conn.topics.end()) continue;
            tail_.push_back(item_of(found->second));
            tail_sorted_ = false;
        }
        if (tail_.size() > std::max<std::size_t>(1'024, items_.size() / 8)) merge_tail();
    } else {
        rebuild(conn);
    }
    if (size() != conn.topics.size()) rebuild(conn);
}

void TopicIndex::rebuild(const mqtt_engine::ConnState& conn) {
    ++rebuilds_;
    items_.clear();
    tail_.clear();
    tail_sorted_ = true;
    items_.reserve(conn.topics.size());
    for (const auto& [name, entry] : conn.topics) items_.push_back(item_of(entry));
    follow_.restart(conn);
    write_block();
}

void TopicIndex::write_block() {
    ++merges_;
    block_.clear();
    names_.clear();
    for (const Item& item : items_) {
        block_.add(item.entry->topic);
        names_.add(item.entry->topic);
    }
}

void TopicIndex::merge_tail() {
    std::sort(tail_.begin(), tail_.end(), by_name<Item, Item>);
    std::vector<Item> merged;
    merged.reserve(items_.size() + tail_.size());
    std::merge(items_.begin(), items_.end(), tail_.begin(), tail_.end(), std::back_inserter(merged), by_name<Item, Item>);
    items_ = std::move(merged);
    tail_.clear();
    tail_sorted_ = true;
    write_block();
}

std::vector<const mqtt_engine::TopicEntry*> TopicIndex::visible(KindFilter kind, const Search& search) {
    if (!tail_sorted_) {
        std::sort(tail_.begin(), tail_.end(), by_name<Item, Item>);
        tail_sorted_ = true;
    }
    std::vector<const Item*> from_block;
    if (!search.wildcard()) {
        for (const std::uint32_t i : block_.holding(search.lowered())) from_block.push_back(&items_[i]);
    } else if (const std::string* filter = search.filter()) {
        for (const std::uint32_t i : names_.matching(*filter)) from_block.push_back(&items_[i]);
    }
    std::vector<const Item*> from_tail;
    for (const Item& item : tail_)
        if (search.passes(item.entry->topic)) from_tail.push_back(&item);

    std::vector<const mqtt_engine::TopicEntry*> out;
    out.reserve(from_block.size() + from_tail.size());
    auto a = from_block.begin();
    auto b = from_tail.begin();
    while (a != from_block.end() || b != from_tail.end()) {
        const bool take_a = b == from_tail.end() || (a != from_block.end() && (*a)->entry->topic < (*b)->entry->topic);
        const Item* item = take_a ? *a++ : *b++;
        if (passes_kind(*item, kind)) out.push_back(item->entry);
    }
    return out;
}

std::array<std::size_t, 5> TopicIndex::kind_counts() const {
    std::array<std::size_t, 5> counts{};
    for (const auto* list : {&items_, &tail_})
        for (const Item& item : *list)
            for (std::size_t chip = 0; chip < counts.size(); ++chip) counts[chip] += passes_kind(item, KindFilter(chip));
    return counts;
}

}  // namespace mqtt_ui::views::topics
