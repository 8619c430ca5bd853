// The topics page's index of a session's topic names, kept in step with the session's list of new
// topics rather than read from the store on every change: the entries in name order with what their
// names tell (a $SYS topic, a Sparkplug message), and the names lower-cased end to end in one block
// of text, so that a search is one scan of memory rather than a walk over 100,000 map nodes. The
// topics that arrived since the block was last written wait in a short list beside it and are
// merged in once that list grows past an eighth of the block. An MQTT filter, which tells case
// apart, is matched against a second block of the names as they are.
#pragma once

#include <mqtt_ui/text_block.hpp>
#include <mqtt_ui/topic_follow.hpp>
#include <mqtt_ui/workspace/topics_model.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mqtt_ui::views::topics {

class TopicIndex {
public:
    // Takes in the topics the session announced since the last call; reads the whole store again
    // for a new session, when it fell further behind than the session's list reaches, or when the
    // store holds topics the session did not announce.
    void follow(const mqtt_engine::ConnState& conn);

    std::size_t size() const { return items_.size() + tail_.size(); }
    // The entries passing the chip and the search, in name order, as `visible_topics` gives them.
    std::vector<const mqtt_engine::TopicEntry*> visible(KindFilter kind, const Search& search);
    // How many entries each of the five chips passes, as `kind_counts` gives them.
    std::array<std::size_t, 5> kind_counts() const;
    // How many times the whole store was read, and the block written (for the tests).
    std::uint64_t rebuilds() const { return rebuilds_; }
    std::uint64_t merges() const { return merges_; }

private:
    // Whether a topic's last payload looks like JSON, worked out once per message: the message is
    // told by its packet-log row, arrival time, buffer and size, as the payload facts tell it.
    struct JsonLook {
        std::uint64_t seq = 0;
        std::uint64_t time_ms = 0;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        bool json = false;
        bool valid = false;
    };
    struct Item {
        const mqtt_engine::TopicEntry* entry = nullptr;
        bool sys = false;
        bool sparkplug = false;  // a Sparkplug B message topic
        mutable JsonLook look;
    };
    static Item item_of(const mqtt_engine::TopicEntry& entry);
    static bool is_json(const Item& item);
    static bool passes_kind(const Item& item, KindFilter kind);
    void rebuild(const mqtt_engine::ConnState& conn);
    void write_block();
    void merge_tail();
    std::vector<Item> items_;            // in name order, their names written into `block_`
    proto::TextBlock block_;
    proto::TextBlock names_{proto::TextBlock::Case::Kept};  // the same names as they are
    std::vector<Item> tail_;             // newer topics, in name order once `tail_sorted_`
    bool tail_sorted_ = true;
    proto::TopicFollow follow_;
    std::uint64_t rebuilds_ = 0;
    std::uint64_t merges_ = 0;
};

}  // namespace mqtt_ui::views::topics
