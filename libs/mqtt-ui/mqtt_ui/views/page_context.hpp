// What a workspace page of an MQTT connection gets for one frame, and what it keeps between frames.
// The page reads the page table's copy of the engine's state (page_copy.hpp), or, for the pages
// that read the topic store, the engine's own under the read lock; it asks for everything else
// through `actions`.
#pragma once

#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/plugin/notation.hpp>
#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/topics/form_hint.hpp>
#include <mqtt_ui/topics/payload_facts.hpp>
#include <mqtt_ui/topics/index.hpp>

#include <mqtt_engine/shared.hpp>

#include <tessel_ui/widgets/edited_text.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace mqtt_ui::views {

struct PageContext {
    const mqtt_engine::shared::State& shared;
    const store::Profile& profile;                                 // this frame's copy
    std::span<const mqtt_engine::CertSummary> certificates;  // the client certificate presented, if any
    std::vector<plugin::MqttAction>& actions;
    const mqtt_engine::ConnState* session = nullptr;        // the connection's entry, if any
    std::int64_t now_ms = 0;                                // one "now" for the whole frame
    plugin::PayloadNotation notation = plugin::PayloadNotation::Decoded;
};

// The subscriptions page's selection. Rows are named by their filter: MQTT 3.1.1 subscriptions, and
// MQTT 5 ones sent without an identifier, have no Subscription Identifier to name them by.
struct SubsViewState {
    std::optional<std::string> selected_filter;
    std::optional<std::uint32_t> selected_id;  // asked for from another page; settled into the filter
};

// A message being prepared in a plain topic's detail before the publish dialog opens with it.
struct PublishForm {
    tessel_ui::widgets::EditedText payload;  // UTF-8
    std::uint8_t qos = 0;
    bool retain = false;
    friend bool operator==(const PublishForm&, const PublishForm&) = default;
};

// The topics page: its search, selection and kind chip (0 All, 1 Sparkplug, 2 JSON, 3 Retained,
// 4 $SYS).
struct TopicsViewState {
    std::string search;
    std::optional<std::string> selected;
    std::uint8_t kind = 0;
    // Per topic, kept while the view lives (switching topics keeps them): the metric charted for a
    // Sparkplug device topic, and the publish form of a plain topic, made on its first showing and
    // never overwritten by later messages.
    std::map<std::string, std::string, std::less<>> chart_metrics;
    std::map<std::string, PublishForm, std::less<>> publish_forms;
    topics::FormHints publish_hints;  // the hints under those forms' payloads
    // The selected topic's last payload as the payload section reads it, worked out once per message.
    topics::PayloadFactsCache payload_facts;
    // The same for the payload previews of the list's rows drawn in the last frame.
    topics::PayloadFactsByTopic preview_facts;
    // The session's topic names, followed as topics arrive and change, which the list is made from.
    topics::TopicIndex index;
    // The topics whose rows or detail the last frame drew: a message on another one (that moves no
    // count) does not wake the window.
    std::vector<std::string> drawn_topics;
    // The last frame's list and chip counts, kept while the engine's state, the search and the
    // chip stay the same: a still table of 100,000 topics is not sorted and counted every frame.
    // The pointers are only used while `version` matches, that is while nothing was written.
    struct Listing {
        std::uint64_t version = 0;
        std::uint64_t generation = 0;
        std::string search;
        std::uint8_t kind = 0;
        std::vector<const mqtt_engine::TopicEntry*> visible;
        std::array<std::size_t, 5> counts{};
        std::int64_t rate_second = -1;  // the second of `now` the rate was counted in
        double rate = 0;                // messages per second over all topics
        bool valid = false;
    } listing{};
};

// The Sparkplug page's selected row, by name or by `sparkplug::row_key` (after a click).
struct SparkplugViewState {
    std::optional<std::string> selected;
};

// A topic-map tab's selected entry and view (the table, or the YAML text saving would write).
struct MapViewState {
    std::size_t selected = 0;
    bool yaml = false;
};

struct NoViewState {};

using TabViewState = std::variant<NoViewState, SubsViewState, TopicsViewState, SparkplugViewState>;

}  // namespace mqtt_ui::views
