// Where the decoder page puts its two halves, the "Bytes" card and the field list. A wide page
// keeps them side by side in the resizable panel the MQTT views share (the field list at the
// right, its width the shared inspector width, a drag handle on the divider); a narrower page has no
// room for two columns of hex and field names, so the list goes under the card instead.
#pragma once

#include <tessel_ui/rect.hpp>

#include <cstddef>

namespace mqtt_ui::decoder {

// Pages wider than this show the list beside the card.
inline constexpr float side_by_side_above = 960;

bool list_beside(float page_width);

struct Stacked {
    tessel_ui::Rect card;
    tessel_ui::Rect list;
};

// The narrow page: the list at the bottom of `area`, as tall as its header and `rows` rows need but
// at most 45 % of the area (in whole points); the card above it takes the rest.
Stacked stacked(const tessel_ui::Rect& area, std::size_t rows);

}  // namespace mqtt_ui::decoder
