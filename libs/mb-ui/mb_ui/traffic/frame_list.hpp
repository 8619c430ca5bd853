// The frame list of one connection, newest first, with its header row and the inspector of the
// shown frame; the traffic page draws it for the whole connection with its filters, the device view
// fixed to one unit. Everything it remembers lives in the `TrafficState` the caller passes in.
#pragma once

#include <mb_ui/traffic/list_model.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace mb_ui::plugin {
struct ViewCtx;
struct ViewSink;
}

namespace mb_ui::traffic {

// The byte and text colours of the list, dark or light.
struct ListPalette {
    tessel_ui::Colour text, secondary, muted, number, mbap, function, unit, crc_underline, green, amber, red;
    static ListPalette of(bool dark);
    HexColours hex() const { return {mbap, function, unit, secondary, muted}; }
};

// Draws the list for `connection`; a connection the engine does not know draws nothing.
void frame_list(tessel_ui::Ui& ui, plugin::ViewCtx& view, std::string_view connection, std::optional<std::uint8_t> fixed_unit,
                TrafficState& state);

// Hands the reply the user chose to the offline decoder (with the read's first register when
// known) and clears the request.
void take_hand_over(plugin::ViewSink& sink, TrafficState& state);

}  // namespace mb_ui::traffic
