/*
 * Describes the three protocols as segments and hands them to the shared row widget, which gets
 * `choice` to update.
 */
#include <opc_ui/dialogs/new_conn/sections/protocol_row.hpp>

#include <tessel_ui/form/protocol_row.hpp>
#include <tessel_ui/icons.hpp>

#include <array>

namespace opc_ui::dialogs::new_conn::sections {

void protocol_row(tessel_ui::Ui& ui, bool editing, std::uint8_t& choice) {
    namespace icons = tessel_ui::icons;
    // `editing` disables Modbus and MQTT, while OPC UA stays enabled as the protocol a saved
    // connection already has.
    const std::array<tessel_ui::form::ProtocolSegment, 3> segments{{
        {.label = "Modbus", .glyph = icons::activity, .kind = 0, .enabled = !editing},
        {.label = "OPC UA", .glyph = icons::share_2, .kind = opc_ua_kind, .enabled = true},
        {.label = "MQTT", .glyph = icons::radio_tower, .kind = 2, .enabled = !editing},
    }};
    tessel_ui::form::protocol_row(ui, segments, choice, editing);
}

}  // namespace opc_ui::dialogs::new_conn::sections
