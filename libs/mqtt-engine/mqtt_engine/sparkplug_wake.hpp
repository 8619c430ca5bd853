// Which topic rows a Sparkplug B message reaches besides its own, for the wake filter. A row of a
// Sparkplug topic draws more than its own last message: its payload's aliases are named through the
// births of its edge node and that node's devices, and the topic's detail reads whether its node or
// device is alive, its device's metric history and whether its node is known at all. A message
// therefore wakes a view that draws only some topics' rows when it changed what the rows of its edge
// node or of its own sender read, and nobody else.
#pragma once

#include <mqtt_core/sparkplug/topic.hpp>

#include <functional>
#include <set>
#include <string>

namespace mqtt_engine::shared {

// The Sparkplug senders of a set of drawn topics: the edge nodes they belong to and the node or
// device each is the message topic of. A topic that is no Sparkplug message topic adds nothing.
struct DrawnSenders {
    std::set<std::string, std::less<>> nodes;    // sender_key(group, edge node)
    std::set<std::string, std::less<>> senders;  // the same, or with the device for a device's topics

    static DrawnSenders of(const std::set<std::string, std::less<>>& topics);
    friend bool operator==(const DrawnSenders&, const DrawnSenders&) = default;
};

// "group/edge node" or "group/edge node/device": the ids are topic levels, so they hold no '/'.
std::string sender_key(const mqtt_core::sparkplug::SparkplugTopic::Message& message, bool with_device);

// Whether a Sparkplug message changed what the rows of these senders draw, its own topic's row apart
// (that one is drawn or not by name):
// - NBIRTH, NDEATH, DBIRTH: the rows of its edge node. Every one of them names metrics through the
//   aliases of the node's and its devices' births, and a node's birth or death ends its devices' too.
// - DDEATH: the rows of its device.
// - NDATA, DDATA, NCMD, DCMD: the rows of its own sender (the node's own topics, or the device's):
//   metric values and history, the last message. The first message of an edge node not known before
//   (`first_of_node`) reaches every row of the node: the node became known to them.
// - STATE: none; the host applications are drawn only by views of the whole connection.
bool sparkplug_reaches(const mqtt_core::sparkplug::SparkplugTopic& message, bool first_of_node, const DrawnSenders& drawn);

}  // namespace mqtt_engine::shared
