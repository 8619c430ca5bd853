// What the payload section needs to know of the whole payload (its kind, whether it is UTF-8, its
// JSON document), worked out once per message: a payload of some megabytes must not be walked
// again in every frame while nothing new arrives.
#pragma once

#include <mqtt_ui/views/json_tree.hpp>
#include <mqtt_ui/topics/payload_rows.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <tessel_ui/text.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mqtt_ui::topics {

using views::JsonTree;

struct PayloadFacts {
    PayloadKind kind = PayloadKind::Binary;
    bool utf8 = false;
    std::optional<views::JsonValue> json;  // the document, for a payload on a topic that is not Sparkplug
    std::optional<JsonTree> tree;   // its rows as the tree draws them, made when first shown
    // The text box's layout of the payload, kept while the box's width, colour and fonts stay.
    struct TextLayout {
        float wrap = 0;
        tessel_ui::Colour colour;
        std::uint64_t fonts = 0;
        tessel_ui::GalleyRef galley;
    };
    std::optional<TextLayout> text_layout;
    // The Sparkplug B payload decoded, made when a preview first asks for it (a list draws its
    // visible rows' previews in every frame).
    using Decoded = std::expected<mqtt_core::sparkplug::Payload, mqtt_core::sparkplug::pb::PbError>;
    std::optional<Decoded> sparkplug;
};

PayloadFacts payload_facts(std::string_view topic, std::span<const std::uint8_t> payload);
// The facts' decoded Sparkplug payload: `payload` (the message the facts were made of) decoded on
// the first ask, kept after that.
const PayloadFacts::Decoded& sparkplug_payload(PayloadFacts& facts, std::span<const std::uint8_t> payload);

// The facts of the last message shown, kept until another message (or another topic) is shown.
// A message is told from the one before by its packet-log row and arrival time together with the
// payload's buffer and size: the topic table reuses the buffer for a payload of the same size, so
// the buffer alone does not tell them apart.
class PayloadFactsCache {
public:
    PayloadFacts& facts(std::string_view topic, const mqtt_engine::LastMessage& last);

private:
    struct Key {
        std::string topic;
        std::uint64_t seq = 0;
        std::uint64_t time_ms = 0;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::optional<Key> key_;
    PayloadFacts facts_;
};

// The same per topic, for the rows of a list: kept for the topics asked for since the last
// `end_frame`, so that rows scrolled out of view let go of their payloads' documents.
class PayloadFactsByTopic {
public:
    PayloadFacts& facts(std::string_view topic, const mqtt_engine::LastMessage& last);
    void end_frame();

private:
    struct Entry {
        PayloadFactsCache cache;
        bool used = false;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace mqtt_ui::topics
