// The pieces of the connection dialog's transport section that other pages and tests reach.
#pragma once

#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/store/connection_store.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::connection_dialog {

// The first other serial connection on `port` (by its stored path or device node), skipping `skip_id`.
const mb_engine::ConnectionProfile* port_user(const std::vector<mb_engine::ConnectionProfile>& connections,
                                              const SerialPortEntry& port, std::string_view skip_id);

// "t3.5 (auto: 2.0 ms at 19200 8E1)", or the fixed text above 19200 baud.
std::string auto_gap_label(std::uint32_t baud, std::string_view framing);
// "5 ms", "1.75 ms".
std::string fixed_gap_label(std::uint32_t us);

// Baud rate and framing, of the port itself or of a converter's RS-485 side.
void line_settings(tessel_ui::Ui& ui, NewConnDialog& dialog, bool converter);
void timeout_choice(tessel_ui::Ui& ui, NewConnDialog& dialog, std::span<const std::uint32_t> presets);
void inter_frame_choice(tessel_ui::Ui& ui, ConnectionForm& form);
// A new connection's first device, or the units a saved one has.
void devices_section(tessel_ui::Ui& ui, const std::map<std::string, store::MapEntry>& maps, NewConnDialog& dialog, bool serial);

}  // namespace mb_ui::connection_dialog
