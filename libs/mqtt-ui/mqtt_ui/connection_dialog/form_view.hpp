// The body of the connection dialog: the section list on the left and the rows of the chosen section
// on the right, with the broker's CONNACK under them once a test connection was answered. It edits
// the form in place and sends nothing.
#pragma once

#include <mqtt_ui/connection_dialog/form.hpp>

#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace mqtt_ui::connection_dialog {

using SiteList = std::span<const std::pair<std::string, std::string>>;  // (site id, site name)

void form(tessel_ui::Ui& ui, const std::array<SectionRow, 8>& table, NewConnForm& form, std::uint8_t& protocol_request,
          SiteList sites);

}  // namespace mqtt_ui::connection_dialog
