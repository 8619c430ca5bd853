// The topics page's index of a session's topic names, kept in step with the session's lists of new
// and changed topics rather than read from the store on every change: the entries in name order
// with what their names tell (a $SYS topic, a Sparkplug message) and the chips each one passes, and
// the names lower-cased end to end in one block of text, so that a search is one scan of memory
// rather than a walk over 100,000 map nodes. The topics that arrived since the block was last
// written wait in a short list beside it and are merged in once that list grows past an eighth of
// the block. An MQTT filter, which tells case apart, is matched against a second block of the names
// as they are. The chip counts are kept and moved by each changed topic; the page's list for one
// chip and search is brought up to date with the topics that came in or changed their chips, not
// made again.
#pragma once

#include <mqtt_ui/topics/text_block.hpp>
#include <mqtt_ui/topics/follow.hpp>
#include <mqtt_ui/topics/model.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::topics {

class TopicIndex {
public:
    using List = std::vector<const mqtt_engine::TopicEntry*>;

    // Takes in the topics the session announced since the last call, new and changed; reads the
    // whole store again for a new session, when it fell further behind than the session's list of
    // new topics reaches, or when the store holds topics the session did not announce; looks at
    // every entry's chips again when it fell further behind than the list of changes reaches.
    void follow(const mqtt_engine::ConnState& conn);

    std::size_t size() const { return items_.size() + tail_.size(); }
    // The entries passing the chip and the search, in name order, as `visible_topics` gives them.
    List visible(KindFilter kind, const Search& search);
    // Brings `list`, which holds what the last call gave (an index keeps one list), up to date for
    // this chip and search: made
    // whole for another chip or search, after the store was read again or every entry looked at
    // again, and when more topics moved than an eighth of the index (at least 64); otherwise only the topics taken
    // in or moved between chips since are put in or taken out.
    void refresh(List& list, KindFilter kind, const Search& search);
    // How many entries each of the five chips passes, as `kind_counts` gives them.
    const std::array<std::size_t, 5>& kind_counts() const { return counts_; }
    // How many times the whole store was read, the block written, every entry's chips looked at
    // again, and a list made whole (for the tests).
    std::uint64_t rebuilds() const { return rebuilds_; }
    std::uint64_t merges() const { return merges_; }
    std::uint64_t recounts() const { return recounts_; }
    std::uint64_t full_lists() const { return full_lists_; }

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
        std::uint8_t chips = 0;  // bit k: chip k passes it, as of the last look at its entry
        mutable JsonLook look;
    };
    // A topic that came in (`before` 0) or moved between chips since the page's list was made.
    struct Moved {
        const mqtt_engine::TopicEntry* entry = nullptr;
        std::uint8_t before = 0;
        std::uint8_t after = 0;
    };
    static Item item_of(const mqtt_engine::TopicEntry& entry);
    static bool is_json(const Item& item);
    static bool passes_kind(const Item& item, KindFilter kind);
    static std::uint8_t chips_of(const Item& item);
    static bool has_chip(std::uint8_t chips, KindFilter kind) { return (chips >> std::uint8_t(kind)) & 1u; }
    void count(std::uint8_t chips, int by);
    void note_moved(const Moved& moved);
    void take_in(Item item);
    void look_again(std::string_view topic);
    void recount();
    Item* find(std::string_view topic);
    void sort_tail();
    void rebuild(const mqtt_engine::ConnState& conn);
    void write_block();
    void merge_tail();
    std::vector<Item> items_;            // in name order, their names written into `block_`
    topics::TextBlock block_;
    topics::TextBlock names_{topics::TextBlock::Case::Kept};  // the same names as they are
    std::vector<Item> tail_;             // newer topics, in name order once `tail_sorted_`
    bool tail_sorted_ = true;
    topics::TopicFollow follow_;
    topics::ChangeFollow changes_;
    std::array<std::size_t, 5> counts_{};
    // The chip and search of the list `refresh` last gave, and the topics moved since; none after a
    // reread or a look at every entry, when the list must be made whole.
    struct Given {
        KindFilter kind = KindFilter::All;
        std::string search;
    };
    std::optional<Given> given_;
    std::vector<Moved> moved_;
    std::uint64_t rebuilds_ = 0;
    std::uint64_t merges_ = 0;
    std::uint64_t recounts_ = 0;
    std::uint64_t full_lists_ = 0;
};

}  // namespace mqtt_ui::topics
