// The protocol row on top of every section: Modbus, OPC UA and MQTT (kinds 0, 1, 2). A saved
// connection keeps its protocol: then only OPC UA can be clicked and "fixed once saved" follows.
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstdint>

namespace opc_ui::dialogs::new_conn::sections {

inline constexpr std::uint8_t opc_ua_kind = 1;

// `choice` (set to `opc_ua_kind` by the caller) becomes the kind of another enabled segment clicked
// this frame.
void protocol_row(tessel_ui::Ui& ui, bool editing, std::uint8_t& choice);

}  // namespace opc_ui::dialogs::new_conn::sections
