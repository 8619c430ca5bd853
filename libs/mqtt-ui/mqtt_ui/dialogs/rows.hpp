// Rows shared by the MQTT dialogs: a status row (a glyph for one of three kinds, an optional prefix
// and a message), the caption-and-value row of dialog summaries with its "Broker" form, and the text
// of an optional subscription identifier. None keeps state.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mqtt_ui::dialogs {

// Kinds 0 info, 1 warning, 2 error; the glyph is the kind's.
void status_row(tessel_ui::Ui& ui, std::uint8_t kind, tessel_ui::Colour icon_colour, std::string_view prefix,
                std::string_view message);
// An 84-point caption cell, then the value.
void caption_cell_row(tessel_ui::Ui& ui, std::string_view caption, const tessel_ui::TextJob& value);
// The caption cell, the connection's colour swatch, then "name · url · identity".
void broker_row_body(tessel_ui::Ui& ui, std::string_view caption, const store::Profile& profile, std::string_view identity);
// "Anonymous", "User <name>" or "Client certificate".
std::string identity_text(const store::Identity& identity);
// The identifier in decimal; empty when absent.
std::string sub_id_text(std::optional<std::uint32_t> id);

}  // namespace mqtt_ui::dialogs
