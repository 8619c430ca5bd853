// The Browse section of the side panel for an MQTT connection: the filter field, the topic tree of
// the connection's session with its badges, and each topic's menu. The tree is kept per connection
// and follows the session's new topics (tree.hpp); only the rows in view are listed and drawn. It
// owns the filter and open choices, for every connection alike, and by connection id the topic tree
// and the drawn rows' payloads while the connection has a session.
#pragma once

#include <mqtt_ui/explorer/tree.hpp>
#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/topics/payload_facts.hpp>

#include <mqtt_engine/shared.hpp>

#include <tessel_ui/ui.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::explorer {

// What one drawing of the section reads and fills.
struct BrowseFrame {
    std::string_view conn;
    const std::optional<std::string>& selected;  // the topic the connection's topics tab shows
    bool read_only = false;
    std::vector<plugin::MqttAction>& actions;  // what the rows ask for, applied after the lock
    std::vector<std::string>& drawn;           // the topics of the rows drawn
};

class Browse {
public:
    // Draws the section from the engine's state, under its lock; a connection without a session
    // has its tree and payloads let go.
    void draw(tessel_ui::Ui& ui, const mqtt_engine::shared::State& shared, const BrowseFrame& frame);

    BrowseState& state() { return state_; }

private:
    BrowseState state_;
    std::map<std::string, TopicTree, std::less<>> trees_;
    std::map<std::string, topics::PayloadFactsByTopic, std::less<>> previews_;
};

}  // namespace mqtt_ui::explorer
