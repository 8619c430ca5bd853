/*
 * Works out what a payload is and keeps the answer in layers. A plain function computes the facts,
 * a cache holds those of one message, and a map holds one such cache per topic. The costlier
 * parts, such as the Sparkplug decode, are filled in later on the same object.
 */
#include <mqtt_ui/topics/payload_facts.hpp>

#include <hvx_core/utf8.hpp>
#include <mqtt_core/text.hpp>

namespace mqtt_ui::topics {

PayloadFacts payload_facts(std::string_view topic, std::span<const std::uint8_t> payload) {
    PayloadFacts facts;
    facts.utf8 = hvx_core::utf8::valid(mqtt_core::text::as_chars(payload));
    facts.kind = payload_kind(topic, payload, facts.utf8);
    if (facts.kind != PayloadKind::Sparkplug) facts.json = views::parse_json(payload);
    return facts;
}

const PayloadFacts::Decoded& sparkplug_payload(PayloadFacts& facts, std::span<const std::uint8_t> payload) {
    // A failed decode fills the optional too, so a bad payload is not decoded again.
    if (!facts.sparkplug) facts.sparkplug = mqtt_core::sparkplug::pb::decode_payload(payload);
    return *facts.sparkplug;
}

PayloadFacts& PayloadFactsCache::facts(std::string_view topic, const mqtt_engine::LastMessage& last) {
    Key key{std::string(topic), last.seq, last.time_ms, last.payload.data(), last.payload.size()};
    if (key_ != key) {
        // Replacing the whole struct also drops the old message's tree, text layout and decoded
        // payload.
        facts_ = payload_facts(topic, last.payload);
        key_ = std::move(key);
    }
    return facts_;
}

PayloadFacts& PayloadFactsByTopic::facts(std::string_view topic, const mqtt_engine::LastMessage& last) {
    auto found = entries_.find(topic);
    if (found == entries_.end()) found = entries_.emplace(std::string(topic), Entry{}).first;
    found->second.used = true;
    return found->second.cache.facts(topic, last);
}

void PayloadFactsByTopic::end_frame() {
    // Erasing has to come before the flags are cleared, or every entry would go.
    std::erase_if(entries_, [](const auto& entry) { return !entry.second.used; });
    for (auto& [topic, entry] : entries_) entry.used = false;
}

}  // namespace mqtt_ui::topics
