// The MQTT plug-in's part of the offline decoder page: the pasted bytes taken apart by the chosen
// decoder, as a title, the fields in a list and the bytes in a hex view linked to it, or the
// sentence that says where decoding stopped.
#pragma once

#include <mqtt_ui/decoder/breakdown.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mqtt_ui::decoder {

// What the page keeps between frames: the breakdown of the bytes it last saw and the field the user
// picked. New bytes or another decoder start afresh.
struct PageState {
    std::vector<std::uint8_t> bytes;
    std::string decoder;
    std::optional<Breakdown> breakdown;
    std::optional<std::size_t> selected;
};

void show(tessel_ui::Ui& ui, PageState& state, std::span<const std::uint8_t> bytes, std::string_view decoder_id);

}  // namespace mqtt_ui::decoder
