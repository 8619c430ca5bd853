// A payload as one coloured line for the topic lists: a Sparkplug B message as its first metrics
// (named and typed from the birth when the message leaves that out), a death as its bdSeq,
// JSON as its first members, other text as its start and bytes that are not UTF-8 as hex.
#pragma once

#include <mqtt_ui/topics/payload_facts.hpp>

#include <mqtt_engine/sparkplug_tracker.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>

#include <cstdint>
#include <span>
#include <string_view>

namespace mqtt_ui::views {

// Every piece in 12 pt monospace. `nodes` may be null (no session): aliases then stay unnamed.
tessel_ui::TextJob payload_preview(const mqtt_engine::SparkplugTracker* nodes, std::string_view topic,
                                   std::span<const std::uint8_t> payload, const tessel_ui::theme::Colours& palette);
// The same with the payload's facts already worked out (see payload_facts.hpp); a Sparkplug
// payload is decoded into them once.
tessel_ui::TextJob payload_preview(const mqtt_engine::SparkplugTracker* nodes, std::string_view topic,
                                   std::span<const std::uint8_t> payload, const tessel_ui::theme::Colours& palette,
                                   topics::PayloadFacts& facts);

}  // namespace mqtt_ui::views
