// The topics page's index of topic names. See topics_index.hpp.
#include <mqtt_ui/topics/index.hpp>

#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/wire_field.hpp>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace mqtt_ui::topics {
namespace {

// `items_` and the sorted tail both keep this order; the binary search in `find` and the merges
// depend on it.
bool by_name(const auto& a, const auto& b) { return a.entry->topic < b.entry->topic; }

}  // namespace

// The item points at the session's own entry and copies nothing. Its chips stay 0 until `chips_of`
// is run on it.
TopicIndex::Item TopicIndex::item_of(const mqtt_engine::TopicEntry& entry) {
    const auto sp = mqtt_core::sparkplug::SparkplugTopic::parse(entry.topic);
    return {&entry, is_sys(entry.topic), sp && sp->as_message(), 0, {}};
}

bool TopicIndex::is_json(const Item& item) {
    const auto& last = item.entry->last;
    if (!last) return false;
    JsonLook& look = item.look;
    // The kept data pointer is only compared, never read through.
    if (!look.valid || look.seq != last->seq || look.time_ms != last->time_ms || look.data != last->payload.data() ||
        look.size != last->payload.size())
        look = {last->seq, last->time_ms, last->payload.data(), last->payload.size(), mqtt_core::looks_like_json(last->payload), true};
    return look.json;
}

// As `passes_kind` of the model, with the name's part worked out once.
bool TopicIndex::passes_kind(const Item& item, KindFilter kind) {
    const mqtt_engine::TopicEntry& e = *item.entry;
    // A lambda, so that the payload is looked at for the Json chip alone, and only after the two
    // cheap name tests. A $SYS topic passes the Sys chip and no other.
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

std::uint8_t TopicIndex::chips_of(const Item& item) {
    std::uint8_t chips = 0;
    // The 5 has to agree with the size of `counts_` and with `KindFilter` values running from 0 to
    // 4; a further chip needs all of them changed.
    for (std::uint8_t chip = 0; chip < 5; ++chip)
        if (passes_kind(item, KindFilter(chip))) chips |= std::uint8_t(1u << chip);
    return chips;
}

// When taking away, `chips` must be the mask that was counted in before; another one could push a
// count below zero, where it would wrap.
void TopicIndex::count(std::uint8_t chips, int by) {
    for (std::size_t chip = 0; chip < counts_.size(); ++chip)
        if (has_chip(chips, KindFilter(chip))) counts_[chip] = std::size_t(std::ptrdiff_t(counts_[chip]) + by);
}

// Past an eighth of the index the list is made whole rather than moved topic by topic.
void TopicIndex::note_moved(const Moved& moved) {
    // With no list given out there is nothing to bring up to date: the next `refresh` makes one
    // whole.
    if (!given_) return;
    // With 800 topics 100 moves are held and the next one drops the list; up to 519 topics the
    // limit is 64.
    if (moved_.size() >= std::max<std::size_t>(64, size() / 8)) {
        given_.reset();
        moved_.clear();
        return;
    }
    moved_.push_back(moved);
}

// A `before` of 0 says the topic was in no list yet, so `refresh` can only add it.
void TopicIndex::take_in(Item item) {
    item.chips = chips_of(item);
    count(item.chips, +1);
    note_moved({item.entry, 0, item.chips});
    tail_.push_back(item);
    tail_sorted_ = false;
}

// Sorting waits until the order is needed, so a burst of new topics costs one sort. It moves items
// about, so a pointer from `find` does not outlast the next topic taken in.
void TopicIndex::sort_tail() {
    if (tail_sorted_) return;
    std::sort(tail_.begin(), tail_.end(), by_name<Item, Item>);
    tail_sorted_ = true;
}

TopicIndex::Item* TopicIndex::find(std::string_view topic) {
    sort_tail();
    for (auto* list : {&items_, &tail_}) {
        const auto at = std::lower_bound(list->begin(), list->end(), topic, [](const Item& i, std::string_view t) { return i.entry->topic < t; });
        if (at != list->end() && at->entry->topic == topic) return &*at;
    }
    return nullptr;
}

// A changed entry: its payload is looked at again, as its message may have kept the buffer and size
// of the one before.
void TopicIndex::look_again(std::string_view topic) {
    Item* item = find(topic);
    // A change may name a topic the index does not hold; it is passed over.
    if (!item) return;
    item->look.valid = false;
    const std::uint8_t chips = chips_of(*item);
    // With the same chips the counts and the page's list still hold, so no move is noted.
    if (chips == item->chips) return;
    // The old mask is counted out and noted as `before` while the item still has it; it is
    // overwritten last.
    count(item->chips, -1);
    count(chips, +1);
    note_moved({item->entry, item->chips, chips});
    item->chips = chips;
}

void TopicIndex::recount() {
    ++recounts_;
    counts_ = {};
    for (auto* list : {&items_, &tail_})
        for (Item& item : *list) {
            item.chips = chips_of(item);
            count(item.chips, +1);
        }
    // Chips may have changed here without a noted move, so the page's list can no longer be
    // patched.
    given_.reset();
    moved_.clear();
}

void TopicIndex::follow(const mqtt_engine::ConnState& conn) {
    // New names are taken in before the changes are read, so that a change to a topic that has
    // just arrived finds its item.
    if (const auto names = follow_.take(conn)) {
        for (const std::string& name : *names) {
            const auto found = conn.topics.find(name);
            if (found != conn.topics.end()) take_in(item_of(found->second));
        }
        // The tail may reach 1,024 topics, or an eighth of a larger index: beside 80,000 items it
        // is merged once it passes 10,000.
        if (tail_.size() > std::max<std::size_t>(1'024, items_.size() / 8)) merge_tail();
    } else {
        rebuild(conn);
    }
    // A differing count means the announced names did not tell the whole story, so the store is
    // read again. `rebuild` also restarts `changes_`, so the next line then finds no changes and
    // does not recount a second time.
    if (size() != conn.topics.size()) rebuild(conn);
    if (!changes_.take(conn, [&](std::string_view topic) { look_again(topic); })) recount();
}

void TopicIndex::rebuild(const mqtt_engine::ConnState& conn) {
    ++rebuilds_;
    items_.clear();
    tail_.clear();
    tail_sorted_ = true;
    items_.reserve(conn.topics.size());
    // Nothing is sorted here: `items_` takes its name order from the order in which the session's
    // map is walked.
    for (const auto& [name, entry] : conn.topics) items_.push_back(item_of(entry));
    follow_.restart(conn);
    changes_.restart(conn);
    write_block();
    // Fills in the chips of the fresh items, and drops the given list and the moves, which may
    // point at entries of the earlier store.
    recount();
}

// Name number i in both blocks must belong to `items_[i]`, since `visible` turns search hits back
// into items by that number. Any change to the order or content of `items_` has to be followed by
// this.
void TopicIndex::write_block() {
    ++merges_;
    block_.clear();
    names_.clear();
    for (const Item& item : items_) {
        block_.add(item.entry->topic);
        names_.add(item.entry->topic);
    }
}

// The merge needs both lists sorted. The page's list and the noted moves hold entry pointers, not
// items, so they stay valid although the items move.
void TopicIndex::merge_tail() {
    sort_tail();
    std::vector<Item> merged;
    merged.reserve(items_.size() + tail_.size());
    std::merge(items_.begin(), items_.end(), tail_.begin(), tail_.end(), std::back_inserter(merged), by_name<Item, Item>);
    items_ = std::move(merged);
    tail_.clear();
    write_block();
}

TopicIndex::List TopicIndex::visible(KindFilter kind, const Search& search) {
    sort_tail();
    std::vector<const Item*> from_block;
    // A plain search scans the lower-cased block and a wildcard one the block with case kept. A
    // wildcard search that yields no filter takes nothing from either.
    if (!search.wildcard()) {
        for (const std::uint32_t i : block_.holding(search.lowered())) from_block.push_back(&items_[i]);
    } else if (const std::string* filter = search.filter()) {
        for (const std::uint32_t i : names_.matching(*filter)) from_block.push_back(&items_[i]);
    }
    std::vector<const Item*> from_tail;
    for (const Item& item : tail_)
        if (search.passes(item.entry->topic)) from_tail.push_back(&item);

    List out;
    out.reserve(from_block.size() + from_tail.size());
    auto a = from_block.begin();
    auto b = from_tail.begin();
    while (a != from_block.end() || b != from_tail.end()) {
        // Takes from the block's hits while they come first by name or the tail has run out, which
        // keeps the result in name order without sorting it.
        const bool take_a = b == from_tail.end() || (a != from_block.end() && (*a)->entry->topic < (*b)->entry->topic);
        const Item* item = take_a ? *a++ : *b++;
        // Relies on the chips stored at the last look, so `follow` has to run first for the list
        // to be current.
        if (has_chip(item->chips, kind)) out.push_back(item->entry);
    }
    return out;
}

void TopicIndex::refresh(List& list, KindFilter kind, const Search& search) {
    const bool same = given_ && given_->kind == kind && given_->search == search.text();
    if (!same) {
        ++full_lists_;
        list = visible(kind, search);
        given_ = Given{kind, search.text()};
        moved_.clear();
        return;
    }
    if (moved_.empty()) return;
    // A topic moved twice counts once, from where it was before the first move to where the last
    // one put it.
    std::stable_sort(moved_.begin(), moved_.end(), [](const Moved& a, const Moved& b) { return a.entry->topic < b.entry->topic; });
    List added, removed;
    for (std::size_t i = 0; i < moved_.size();) {
        std::size_t last = i;
        while (last + 1 < moved_.size() && moved_[last + 1].entry == moved_[i].entry) ++last;
        // The stable sort keeps one topic's moves in the order they were noted, so `i` holds the
        // oldest `before` and `last` the newest `after`. A topic that left the chip and came back
        // is in neither list.
        const bool passes = search.passes(moved_[i].entry->topic);
        const bool was = passes && has_chip(moved_[i].before, kind);
        const bool is = passes && has_chip(moved_[last].after, kind);
        if (is && !was) added.push_back(moved_[i].entry);
        if (was && !is) removed.push_back(moved_[i].entry);
        i = last + 1;
    }
    moved_.clear();
    if (added.empty() && removed.empty()) return;
    List out;
    out.reserve(list.size() + added.size());
    // `added`, `removed` and `list` are all in name order, so one walk does it: A, C, D with B
    // added and C removed becomes A, B, D.
    auto gone = removed.begin();
    auto fresh = added.begin();
    for (const mqtt_engine::TopicEntry* e : list) {
        while (fresh != added.end() && (*fresh)->topic < e->topic) out.push_back(*fresh++);
        while (gone != removed.end() && (*gone)->topic < e->topic) ++gone;
        if (gone != removed.end() && *gone == e) {
            ++gone;
            continue;
        }
        out.push_back(e);
    }
    // Added topics that sort after the last name in the list are still waiting and go at the end.
    out.insert(out.end(), fresh, added.end());
    list = std::move(out);
}

}  // namespace mqtt_ui::topics
