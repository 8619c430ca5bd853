// What a connection knows of each topic it has received: the message count, the last message, the
// numeric history, whether the broker holds a retained message, and the arrival times that its rates
// are counted from.
//
// Rates: the list of the last 200 arrival times alone would cap a topic's rate over 30 s at
// 200 / 30 = 6.67 msg/s, so every arrival is also counted in a bucket per wall-clock second. A window
// that the list covers is counted exactly from the list; when more arrivals fell into the window than
// the list holds, the older part comes from the buckets, with the boundary second shared out in
// proportion to the part of it inside the window.
//
// A broker may bring in a million topics, most of which see a message now and then: an entry keeps
// its lists in sliding lists that grow with use (sliding_list.hpp), and the per-second counts, which only a topic with a full list reads, are kept from the moment its list
// fills, taken over from the list itself, which until then holds every arrival.
#pragma once

#include <mqtt_engine/sliding_list.hpp>

#include <mqtt_core/packet.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mqtt_engine {

struct ConnState;

// Arrivals per wall-clock second, for the last minute and a little more. The ring is allocated by
// the first `add`.
struct ArrivalCounts {
    static constexpr std::size_t slots = 64;  // the longest window counted (60 s) plus the seconds at its ends
    static constexpr std::int64_t empty_slot = -1;

    struct Slot {
        std::int64_t second = empty_slot;  // the second the slot counts, or `empty_slot`
        std::uint32_t count = 0;
        friend bool operator==(const Slot&, const Slot&) = default;
    };
    std::vector<Slot> ring;  // empty, or `slots` long

    void add(std::int64_t time_ms);
    // The arrivals counted for second `s` (0 when that second has left the ring).
    std::uint64_t at(std::int64_t s) const;
    bool empty() const { return ring.empty(); }
    friend bool operator==(const ArrivalCounts&, const ArrivalCounts&) = default;
};

// The last message of a topic.
struct LastMessage {
    mqtt_core::Bytes payload;
    mqtt_core::Properties properties;
    std::vector<std::uint32_t> subscription_ids;
    std::uint64_t time_ms = 0;
    std::uint64_t seq = 0;  // its packet-log row
    bool retain = false;
    std::uint8_t qos = 0;
    friend bool operator==(const LastMessage&, const LastMessage&) = default;
};

struct TopicEntry {
    static constexpr std::size_t max_arrivals = 200;
    static constexpr std::int64_t longest_window_ms = 60'000;

    std::string topic;
    SlidingList<std::int64_t> arrivals;                  // wall-clock ms, oldest first, at most `max_arrivals`
    SlidingList<std::pair<std::int64_t, double>> samples;  // (arrival, number), oldest first
    std::size_t max_samples = 180;
    std::optional<LastMessage> last;
    std::uint64_t count = 0;
    bool retained = false;          // the broker holds a retained message for the topic, as far as seen
    bool retained_command = false;  // and that message is a Sparkplug command
    ArrivalCounts per_second;  // kept once `arrivals` is full
    friend bool operator==(const TopicEntry&, const TopicEntry&) = default;
};

using TopicTable = std::map<std::string, TopicEntry, std::less<>>;

// The names of the topics that entered a table, newest last, so that a view can follow a large table
// without walking it every frame: `added` counts every topic ever entered, `recent` holds the last
// `kept` of them. A view that fell further behind than `recent` reaches reads the table again.
struct NewTopics {
    static constexpr std::size_t kept = 16'384;
    std::uint64_t added = 0;
    std::deque<std::string> recent;
    void note(std::string_view topic);
    friend bool operator==(const NewTopics&, const NewTopics&) = default;
};

// The names of the topics whose entries changed, one per change, newest last, so that a view can
// bring just those rows and counts up to date: `noted` counts every change ever noted, `ring` holds
// the names of the last `kept` (change n at n % kept; its strings keep their buffers, so noting a
// change allocates nothing once the ring is full). A view further behind than the ring reaches, a
// burst of more changes than `kept` between two looks, takes every topic as changed: no change is
// lost, it only costs that view a whole pass.
struct ChangedTopics {
    static constexpr std::size_t kept = 16'384;
    std::uint64_t noted = 0;
    std::vector<std::string> ring;
    void note(std::string_view topic);
    // The name of change `n` (counted from 0), one of the last `kept`.
    std::string_view at(std::uint64_t n) const { return ring[static_cast<std::size_t>(n % kept)]; }
    friend bool operator==(const ChangedTopics&, const ChangedTopics&) = default;
};

// One received message as the topic table takes it.
struct Arrival {
    std::string_view topic;
    const mqtt_core::Publish* publish = nullptr;  // its flags, payload and properties
    std::vector<std::uint32_t> subscription_ids;
    std::int64_t time_ms = 0;
    std::uint64_t seq = 0;
    bool retained_command = false;  // a retained Sparkplug NCMD or DCMD with a payload
};

// Enters one message into the table: counts it, notes its time and number, keeps it as the topic's
// last message. A new topic beyond `max_topics` is only counted in `untracked`. True when the message
// entered a topic the table did not hold before.
bool record_arrival(TopicTable& topics, std::uint64_t& untracked, std::size_t max_topics, std::size_t samples_per_topic,
                    const Arrival& arrival);
// The same, giving the topic's entry (none when the message was only counted in `untracked`) and
// whether the topic was new.
std::pair<TopicEntry*, bool> enter_arrival(TopicTable& topics, std::uint64_t& untracked, std::size_t max_topics,
                                           std::size_t samples_per_topic, const Arrival& arrival);

// The topic's arrivals t with now_ms - window_ms < t <= now_ms; `window_ms` at most 60,000.
std::uint64_t topic_arrivals(const TopicEntry& entry, std::int64_t now_ms, std::int64_t window_ms);

// Messages per second over the last 30 s, all topics of the connection together; 0 without topics.
double topic_rate(const ConnState& conn, std::int64_t now_ms);

}  // namespace mqtt_engine
