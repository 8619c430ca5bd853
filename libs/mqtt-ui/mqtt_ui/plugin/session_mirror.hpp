// What the MQTT plug-in mirrors of its engine's sessions, and what it tells the engine back: the
// link state of every session, read for all of them at once and kept until the engine's state moves
// on (a frame asks for each row's state, and takes the engine's lock once per change, not once per
// row), and the connections drawn in the frame, whole or as some topics' rows, handed to the engine
// as its wake filter when that changes. The plug-in owns one; the views mark what they draw.
#pragma once

#include <mqtt_engine/shared.hpp>

#include <halvex/records.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace mqtt_ui::plugin {

class SessionMirror {
public:
    using IdSet = std::set<std::string, std::less<>>;

    // The state of the session the engine keeps under `id`: NotConnected without one, Connected
    // whoever's broker it is (the caller knows which connection is the simulator's).
    halvex::LinkState link_state(const mqtt_engine::shared::EngineShared& shared, std::string_view id);

    // The connections drawn whole in this frame; the views and panels add theirs.
    void mark_shown(std::string_view id) {
        shown_.emplace(id);
        whole_.emplace(id);
    }
    // A connection drawn in this frame only as these topics' rows and counts over its topics (a
    // topics list, a topic tree); drawn whole by another view it stays whole.
    template <class Topics>
    void mark_topics(std::string_view id, const Topics& topics) {
        shown_.emplace(id);
        auto& rows = topic_rows_[std::string(id)];
        for (const auto& topic : topics) rows.emplace(topic);
    }
    // Every connection the views marked in this frame, whole or not.
    const IdSet& shown_now() const { return shown_; }
    // The set of connections drawn whole, for a page that marks what it draws itself.
    IdSet& frame_shown() { return whole_; }
    // Hands the frame's set to the engine as its wake filter, only when it changed, and starts the
    // next frame's set empty. While a dialog is open (it may show any connection) every change wakes
    // the window.
    void follow_wake_filter(mqtt_engine::shared::EngineShared* shared, bool dialog_open);

    // A session's inbound rate (`mqtt_engine::topic_rate`), counted at most once per wall-clock
    // second for each session: the status bar and the explorer's row show it in every frame, and
    // counting it walks every topic of the session. A message shows in the figure within a second.
    double inbound_rate(const mqtt_engine::ConnState& conn, std::int64_t now_ms) const;

private:
    struct Rate {
        std::uint64_t generation = 0;
        std::int64_t second = 0;
        double value = 0;
    };
    mutable std::map<std::string, Rate, std::less<>> rates_;  // by connection id
    std::optional<std::uint64_t> link_version_;  // the engine's state version the states are of
    std::map<std::string, halvex::LinkState, std::less<>> link_states_;
    IdSet shown_;   // every connection marked through `mark_shown` and `mark_topics`
    IdSet whole_;   // the connections drawn whole
    std::map<std::string, IdSet, std::less<>> topic_rows_;  // the topics drawn of those drawn only as rows
    std::optional<mqtt_engine::shared::ShownConns> published_;  // the wake filter last handed over
};

}  // namespace mqtt_ui::plugin
